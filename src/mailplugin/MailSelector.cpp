/*
 * Hands a waiting request to the client in two stages: the start call stores the main window's id,
 * and later foreground reports act only when they match it, so reports before that are ignored.
 */
#include "mailplugin/MailSelector.h"

#include "platform/win/MailBlock.h"

#include <utility>

namespace quirl {

TMailSelector::TMailSelector(TBeckyAPI& api, std::string blockName)
    : api_(api), blockName_(std::move(blockName))
{
}

void TMailSelector::OnStart()
{
    if (!api_.Bound())
        return;
    WindowId main = 0, tree = 0, list = 0, view = 0;
    api_.GetWindowHandles(&main, &tree, &list, &view);
    mainWindow_.store(main);
}

void TMailSelector::OnForeground(WindowId window)
{
    const WindowId main = mainWindow_.load();
    if (main != 0 && window == main)
        ShowRequestedMail();
}

void TMailSelector::ShowRequestedMail()
{
    if (!api_.Bound())
        return;
    win::TMailBlockReader block(blockName_);
    const std::optional<std::string> request = block.Request();
    if (!request)
        return;
    try {
        api_.SetCurrentMail(request->c_str());
        const char* current = api_.GetCurrentMail();
        // The selection is checked by reading the current mail back. On a null or different answer
        // the folder is cut out up to and including the last backslash, so "a\b\1" gives "a\b\".
        if (current == nullptr || *request != current) {
            const size_t folderEnd = request->rfind('\\');
            const std::string folder = folderEnd == std::string::npos ? std::string() : request->substr(0, folderEnd + 1);
            api_.SetCurrentFolder(folder.c_str());
        }
    } catch (...) {
        // The host's failures stay in the host; the request is still taken.
    }
    block.Clear();
}

} // namespace quirl
