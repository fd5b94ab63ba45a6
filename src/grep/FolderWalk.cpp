/*
 * Turns a mask text into separate patterns and walks a folder tree depth first, handing the path
 * of each matching file to a callback. WalkFolder creates a Walker for one call, and its set of
 * visited folders lives just as long. The walk writes failures to the caller's list and carries
 * on, so a false result means a cancel or a refusal by the callback, not an unreadable folder.
 */
#include "grep/FolderWalk.h"

#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/FolderEntries.h"

#include <fnmatch.h>
#include <set>
#include <utility>

namespace orrelin::grep {

using namespace win::literals;

std::vector<std::string> SplitMasks(std::string_view maskText)
{
    std::string text(maskText);
    for (char& c : text)
        if (c == ';')
            c = ',';
    vcl::TStringList items;
    items.SetCommaText(text);
    std::vector<std::string> masks;
    // Empty items are dropped: "*.qon;;" becomes "*.qon,," and leaves one mask.
    for (int i = 0; i < items.Count(); ++i)
        if (!items.Strings(i).empty())
            masks.push_back(items.Strings(i));
    return masks;
}

bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks)
{
    if (masks.empty())
        return true;
    // fnmatch needs a terminated string, which a string_view does not promise.
    const std::string subject(name);
    // FNM_PERIOD keeps a wildcard from matching a leading ".", so "*" does not match ".a" while
    // ".*" does.
    for (const std::string& mask : masks)
        if (::fnmatch(mask.c_str(), subject.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            return true;
    return false;
}

namespace {

class Walker {
public:
    Walker(bool subFolders, const std::vector<std::string>& masks, const std::atomic<bool>& cancel,
           const std::function<bool(const std::string&)>& onFile, std::vector<TWalkFailure>& failures)
        : subFolders_(subFolders), masks_(masks), cancel_(cancel), onFile_(onFile), failures_(failures)
    {
    }

    // Depth first on a stack of our own: no nesting of folders can exhaust the call stack.
    bool Run(const std::string& root)
    {
        uint64_t device = 0;
        uint64_t inode = 0;
        // A missing root is a failure entry, not a cancelled walk, hence true.
        if (!win::FolderIdentity(root, device, inode)) {
            failures_.push_back({root, "フォルダが見つかりません。"_sj});
            return true;
        }
        // The root counts as visited from the start, so a link back to it is not followed.
        seen_.insert({device, inode});
        std::vector<std::string> pending{root};
        while (!pending.empty()) {
            const std::string folder = std::move(pending.back());
            pending.pop_back();
            std::vector<win::FolderEntry> entries;
            try {
                entries = win::ListFolder(folder);
            } catch (const std::exception& e) {
                failures_.push_back({folder, e.what()});
                continue;
            }
            // The separator is added only where needed: "/data" gives "/data/", while "/" stays as
            // it is.
            const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
            // Collected in listing order and pushed in reverse, because the stack is popped at its
            // end: a, b are pushed as b, a, and a is visited first.
            std::vector<std::string> subFolders;
            for (const win::FolderEntry& entry : entries) {
                if (cancel_.load(std::memory_order_relaxed))
                    return false;
                if (entry.kind == win::FolderEntry::kFolder) {
                    // The identity is recorded when the folder is queued, not when it is listed,
                    // so two links to one folder queue it once. The hidden test below applies to
                    // files alone.
                    if (subFolders_ && seen_.insert({entry.device, entry.inode}).second)
                        subFolders.push_back(prefix + entry.name);
                    continue;
                }
                if (entry.kind != win::FolderEntry::kFile || entry.hidden || !MatchesAnyMask(entry.name, masks_))
                    continue;
                if (!onFile_(prefix + entry.name))
                    return false;
            }
            // The sub-folders of a folder follow it in name order.
            for (auto it = subFolders.rbegin(); it != subFolders.rend(); ++it)
                pending.push_back(std::move(*it));
        }
        // Catches a cancel that came after the last entry was checked.
        return !cancel_.load(std::memory_order_relaxed);
    }

private:
    bool subFolders_;
    // The references point to the caller's objects, which must outlive the walk.
    const std::vector<std::string>& masks_;
    const std::atomic<bool>& cancel_;
    const std::function<bool(const std::string&)>& onFile_;
    std::vector<TWalkFailure>& failures_;
    std::set<std::pair<uint64_t, uint64_t>> seen_;
};

} // namespace

bool WalkFolder(const std::string& folder, bool subFolders, const std::vector<std::string>& masks,
                const std::atomic<bool>& cancel, const std::function<bool(const std::string&)>& onFile,
                std::vector<TWalkFailure>& failures)
{
    return Walker(subFolders, masks, cancel, onFile, failures).Run(folder);
}

} // namespace orrelin::grep
