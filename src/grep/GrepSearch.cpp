/*
 * Runs one search: the walk first fills a queue of slots, one for each file, then one or more
 * workers read the files and store hits in their slots, and Finish moves the slots' results into
 * the object's lists. Workers write to their own slot without a lock; a slot passes to the thread
 * in Run through its `done` flag under a mutex. Finish runs only on that thread and in queue
 * order, which keeps the hit order independent of the thread count. Cancelling and skipping
 * passwords are atomic flags that the workers share.
 */
#include "grep/GrepSearch.h"

#include "platform/vcl/FileNames.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace orrelin::grep {

using namespace win::literals;
using enum TGrepFindOption;

const std::string& NodeNameHitText()
{
    // Built on the first call; the language makes this initialization safe when several reading
    // threads arrive together.
    static const std::string text = "<ノード名>"_sj;
    return text;
}

std::string HitLines(const T_FindItem& hit, int count)
{
    if (count <= 1 || hit.NameHit || !hit.Node)
        return hit.FoundText;
    // Characters of the hit's line shown before the hit, so that it reads in its context.
    constexpr int kLeadChars = 8;
    const std::string_view text = hit.NodeText();
    const size_t at = static_cast<size_t>(std::clamp<int64_t>(hit.SelStart, 0, static_cast<int64_t>(text.size())));
    const size_t lineStart = [&] {
        // The search ends before the hit, so a hit that itself starts with a line break belongs to
        // the line it ends. At position 0, at - 1 would wrap round, hence the separate case. In
        // "ab\ncd" with the hit at 4, the break at 2 gives a line start of 3.
        const size_t brk = text.find_last_of("\r\n", at == 0 ? std::string_view::npos : at - 1);
        return at == 0 || brk == std::string_view::npos ? size_t{0} : brk + 1;
    }();
    // The character starts of the line up to the hit, read from the line's first byte.
    std::vector<size_t> starts;
    // Whether a byte is a lead or a trail byte depends on those before it, so characters cannot be
    // counted backwards from the hit.
    for (size_t p = lineStart; p < at; p += win::IsDBCSLeadByte(text[p]) && p + 1 < text.size() ? 2 : 1)
        starts.push_back(p);
    // With ten characters before the hit, starts[2] is taken and eight of them are shown; with
    // eight or fewer, the line is shown from its beginning.
    size_t from = starts.size() > kLeadChars ? starts[starts.size() - kLeadChars] : lineStart;
    if (from > at)  // the hit begins inside a double-byte character: no context then
        from = at;

    std::string out;
    // `from` may equal the text size: after a final line break one more, empty line follows.
    for (int line = 0; line < count && from <= text.size(); ++line) {
        size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos)
            end = text.size();
        if (line > 0)
            out += '\n';
        for (size_t p = from; p < end; ++p)
            out += text[p] == '\t' ? ' ' : text[p];
        if (end == text.size())
            break;
        // CR LF counts as one break; a lone CR or LF also ends a line.
        from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return out;
}

// One file of the run and what reading it gave.
struct T_GrepSearch::TSlot {
    std::string fileName;
    std::vector<T_FindItem> hits;
    std::optional<T_SkippedFile> skipped;
    bool read = false;
    // Set under the mutex in Run once the reader has finished with the slot; the single-threaded
    // path does not use it.
    bool done = false;
};

// What one reading thread owns: its own matchers, reader and copy of the file data.
struct T_GrepSearch::TWorker {
    // The file data is copied because SearchOne changes its SkipPassword, which would otherwise be
    // a write shared between threads.
    TWorker(const T_GrepRequest& request) : terms(request.Find.Options, request.Fuzzy), file(request.File)
    {
        terms.SetSearchTerms(request.Find.FindStr);
    }
    T_GrepTerms terms;
    R_FileData file;
    T_QonFile reader;
};

T_GrepSearch::T_GrepSearch(T_GrepRequest request, int threads) : request_(std::move(request))
{
    // hardware_concurrency may return 0 when the number is unknown; the clamp then gives one
    // thread.
    if (threads <= 0)
        threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    threads_ = threads;
}

T_GrepSearch::~T_GrepSearch() = default;

void T_GrepSearch::Prepare()
{
    // Stored only after the terms were accepted, so a malformed expression leaves prepared_ as it
    // was. The object serves as proof that the terms compile; each worker builds its own.
    auto terms = std::make_unique<T_GrepTerms>(request_.Find.Options, request_.Fuzzy);
    terms->SetSearchTerms(request_.Find.FindStr);
    prepared_ = std::move(terms);
}

void T_GrepSearch::SearchOne(TWorker& worker, TSlot& slot)
{
    const TGrepFindOptions options = request_.Find.Options;
    const bool onePerNode = options.Contains(eFIND_NODE) || options.Contains(eFIND_PAGE);
    const bool onePerFile = options.Contains(eFIND_FILE);
    std::shared_ptr<const T_HitFile> hitFile;
    std::shared_ptr<const T_HitNode> hitNode;
    std::string_view text;  // the node's text, in the node or, once it has a hit, in its record

    auto addHit = [&](R_NodeItem& node, int64_t pos, int64_t len, bool nameHit) {
        T_FindItem hit;
        hit.SelStart = pos;
        hit.NameHit = nameHit;
        if (nameHit) {
            hit.FoundText = NodeNameHitText();
        } else {
            hit.SelLength = len;
            hit.FoundText = text.substr(static_cast<size_t>(pos), static_cast<size_t>(len));
        }
        // The records are created with the first hit, so nodes and files without hits cost
        // nothing, and later hits in the node share them.
        if (!hitNode) {
            if (!hitFile)
                hitFile = std::make_shared<const T_HitFile>(T_HitFile{slot.fileName, vcl::ExtractFileName(slot.fileName)});
            // The reader hands over a new text with the next node: this one is taken, not copied.
            hitNode = std::make_shared<const T_HitNode>(T_HitNode{hitFile, node.Path, node.Title, std::move(node.Text)});
            // The text has just moved out of the node, so the view must be set to the record's
            // copy before the search goes on.
            text = hitNode->Text;
        }
        hit.Node = hitNode;
        slot.hits.push_back(std::move(hit));
    };

    worker.reader.OnNode = [&](T_QonFile&, R_NodeItem& node, bool& stop) {
        if (cancel_.load(std::memory_order_relaxed)) {
            stop = true;
            return;
        }
        hitNode.reset();
        text = node.Text;
        int64_t len = 0;
        // The name is searched once from its start, so it gives at most one hit however often the
        // terms occur in it.
        const int64_t nameAt = worker.terms.FindTerms(node.Title, -1, len);
        if (nameAt >= 0) {
            addHit(node, nameAt, 0, true);
            if (onePerFile) {
                stop = true;
                return;
            }
            if (onePerNode)
                return;
        }
        if (options.Contains(eFIND_TITLE))
            return;
        int64_t from = -1;
        for (;;) {
            const int64_t at = worker.terms.FindTerms(text, from, len);
            if (at < 0)
                return;
            addHit(node, at, len, false);
            if (onePerFile) {
                stop = true;
                return;
            }
            // This also ends the search when all terms are negated: FindTerms would then report 0
            // with length 0 on every call. Negated terms exist only with eFIND_PAGE, which sets
            // onePerNode.
            if (onePerNode || cancel_.load(std::memory_order_relaxed))
                return;
            // FindTerms searches after the given position, so the hit's last byte is passed: a hit
            // at 10 of length 3 gives 12, and the search goes on at 13. An empty hit passes its
            // own position, which still moves the search forward.
            from = len > 0 ? at + len - 1 : at;
        }
    };
    worker.reader.OnPassword = [this](T_QonFile& sender, const std::string& fileName, bool& skipAll,
                                      std::string& password, const std::string& hint) {
        // Static, so the questions of several T_GrepSearch objects also wait for each other.
        static std::mutex asking;
        const std::lock_guard lock(asking);
        // Tested with the lock held, since another thread's question may have been answered with
        // "skip all" while this one waited.
        if (skipAllPasswords_.load() || cancel_.load() || !OnPassword)
            return;
        OnPassword(sender, fileName, skipAll, password, hint);
        if (skipAll)
            skipAllPasswords_.store(true);
    };

    if (OnFile)
        OnFile(slot.fileName);
    // Takes over a choice made in another worker; once set, it stays set for this worker's later
    // files.
    worker.file.SkipPassword = worker.file.SkipPassword || skipAllPasswords_.load();
    worker.reader.SearchFile(slot.fileName, worker.file);
    if (worker.file.SkipPassword)
        skipAllPasswords_.store(true);
    using TOutcome = T_QonFile::TOutcome;
    const TOutcome outcome = worker.reader.Outcome();
    slot.read = outcome == TOutcome::Read;
    if (outcome == TOutcome::PasswordSkipped || outcome == TOutcome::Failed)
        slot.skipped = T_SkippedFile{slot.fileName, worker.reader.Message()};
    // The handlers refer to local variables of this call and must not outlive it.
    worker.reader.OnNode = nullptr;
    worker.reader.OnPassword = nullptr;
}

void T_GrepSearch::Finish(TSlot& slot)
{
    if (slot.read)
        ++filesRead_;
    if (slot.skipped)
        skipped_.push_back(std::move(*slot.skipped));
    for (T_FindItem& hit : slot.hits) {
        hits_.push_back(std::move(hit));
        // The reference points into hits_ and is valid only until the next hit is added, so a
        // handler that keeps the hit must copy it.
        if (OnHit)
            OnHit(hits_.back());
    }
    slot.hits.clear();
}

bool T_GrepSearch::Run()
{
    // Checks the terms on the calling thread, where the exception can be caught; one that escaped
    // from a reading thread would end the program.
    if (!prepared_)
        Prepare();
    // Results start afresh, but cancel_ is not reset: a Cancel before Run still counts.
    hits_.clear();
    skipped_.clear();
    filesRead_ = 0;
    std::vector<TWalkFailure> failures;
    // Filled completely before any reading starts, so the vector no longer grows and references to
    // its slots stay valid.
    std::vector<TSlot> queue;
    WalkFolder(request_.Find.Folder, request_.Find.Options.Contains(eFIND_SUBDIR), SplitMasks(request_.Find.FileMask),
               cancel_, [&](const std::string& path) {
                   queue.emplace_back();
                   queue.back().fileName = path;
                   return true;
               },
               failures);
    for (TWalkFailure& failure : failures)
        skipped_.push_back({std::move(failure.path), std::move(failure.message)});

    // Never more threads than files: 8 threads and 3 files give 3. An empty queue gives 1 and
    // takes the simple path.
    const int threads = std::min<int>(threads_, static_cast<int>(std::max<size_t>(queue.size(), 1)));
    if (threads <= 1) {
        TWorker worker(request_);
        for (TSlot& slot : queue) {
            if (cancel_.load())
                break;
            SearchOne(worker, slot);
            Finish(slot);
        }
    } else {
        std::mutex mutex;
        std::condition_variable changed;
        std::atomic<size_t> next{0};
        int running = threads;
        std::vector<std::thread> pool;
        pool.reserve(static_cast<size_t>(threads));
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&] {
                TWorker worker(request_);
                for (;;) {
                    // Each index is handed out once, so no two workers share a slot.
                    const size_t index = next.fetch_add(1);
                    if (index >= queue.size() || cancel_.load())
                        break;
                    SearchOne(worker, queue[index]);
                    {
                        const std::lock_guard lock(mutex);
                        queue[index].done = true;
                    }
                    changed.notify_all();
                }
                {
                    const std::lock_guard lock(mutex);
                    // Lets the waiting thread leave after a cancel, when some slots will never be
                    // done.
                    --running;
                }
                changed.notify_all();
            });
        }
        size_t finished = 0;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                // Only the next slot in order is taken: if file 2 is ready before file 0, its hits
                // wait until 0 and 1 are finished.
                while (finished < queue.size() && queue[finished].done) {
                    // Finish calls OnHit, which may take long; without the unlock the readers
                    // could not report their files meanwhile.
                    lock.unlock();
                    Finish(queue[finished++]);
                    lock.lock();
                }
                if (finished >= queue.size() || running == 0)
                    break;
                changed.wait(lock);
            }
        }
        // After the joins no other thread touches the slots, so the loop below reads `done`
        // without the lock.
        for (std::thread& thread : pool)
            thread.join();
        // After a cancel, files that were read before it still give their hits.
        for (; finished < queue.size(); ++finished)
            if (queue[finished].done)
                Finish(queue[finished]);
    }
    if (skipAllPasswords_.load())
        request_.File.SkipPassword = true;
    return !cancel_.load();
}

} // namespace orrelin::grep
