#include "storage/NodeBody.h"

#include "platform/win/Codepage932.h"

#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <system_error>

namespace orrelin {

using namespace win::literals;

namespace {

// The size and the time of the last write of the open file `fd`, or nullopt.
std::optional<std::pair<int64_t, int64_t>> StateOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return std::pair<int64_t, int64_t>{st.st_size, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

} // namespace

T_BodyStore::T_BodyStore(win::ReadOnlyFile file) : file_(std::move(file))
{
    if (const auto state = StateOf(file_->Descriptor()))
        std::tie(loadedSize_, loadedWriteNs_) = *state;
}

bool T_BodyStore::Unchanged() const
{
    const auto state = StateOf(file_->Descriptor());
    return state && state->first == loadedSize_ && state->second == loadedWriteNs_;
}

T_BodyStore::~T_BodyStore()
{
    // The reader thread stops between two bodies; the slots it leaves are nobody's any more.
    reader_.request_stop();
    if (reader_.joinable())
        reader_.join();
}

uint32_t T_BodyStore::Add(int64_t offset, std::string_view bytes)
{
    places_.push_back(Place{offset, static_cast<uint32_t>(bytes.size()), win::Sha256(bytes)});
    return static_cast<uint32_t>(places_.size() - 1);
}

void T_BodyStore::Start(FinishedHandler finished)
{
    finished_ = std::move(finished);
    states_ = std::make_unique<std::atomic<uint8_t>[]>(places_.size());
    for (size_t k = 0; k < places_.size(); ++k)
        states_[k].store(kPending, std::memory_order_relaxed);
    texts_.resize(places_.size());
    if (places_.empty()) {
        file_.reset();
        return;
    }
    try {
        reader_ = std::jthread([this](std::stop_token stop) { ReadAll(stop); });
    } catch (const std::system_error&) {
        // Every body is then read by Take, and the file stays open as long as the store.
    }
}

std::optional<std::string> T_BodyStore::Read(uint32_t slot)
{
    // Once the file is known to have changed, what it holds is nobody's body.
    if (failed_.load(std::memory_order_acquire))
        return std::nullopt;
    const Place place = places_[slot];
    std::string text(place.length, '\0');
    std::string failure;
    try {
        // Checked after the read: another program that cut the file short or wrote it in place
        // meanwhile would have given this node a piece of its file. The digest holds where the
        // file's size and time cannot tell, as for a rewrite of the same size within the grain of
        // the file system's time stamps.
        if (file_->ReadAt(place.offset, place.length, text.data()) && Unchanged() && win::Sha256(text) == place.digest)
            return text;
        failure = "読み込みの後でファイルが他のプログラムによって書き換えられました。"_sj;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const std::lock_guard lock(problemMutex_);
    if (problem_.empty())
        problem_ = std::move(failure);
    failed_.store(true, std::memory_order_release);
    return std::nullopt;
}

std::string T_BodyStore::Problem()
{
    const std::lock_guard lock(problemMutex_);
    return problem_;
}

void T_BodyStore::ReadAll(std::stop_token stop)
{
    for (uint32_t slot = 0; slot < places_.size(); ++slot) {
        if (stop.stop_requested())
            return;
        uint8_t pending = kPending;
        if (!states_[slot].compare_exchange_strong(pending, kReading, std::memory_order_acquire))
            continue;
        texts_[slot] = Read(slot);
        states_[slot].store(kReady, std::memory_order_release);
        states_[slot].notify_all();
    }
    // Every slot is read or taken: nobody reads the file any more, and a save that replaced it
    // should not leave the old file's space held.
    {
        const std::lock_guard lock(fileMutex_);
        file_.reset();
    }
    if (finished_) {
        std::string problem;
        {
            const std::lock_guard lock(problemMutex_);
            problem = problem_;
        }
        finished_(problem);
    }
}

std::optional<std::string> T_BodyStore::Take(uint32_t slot)
{
    if (!states_) {
        // Not started: the load is still filling the slots.
        if (!file_)
            return std::nullopt;
        return Read(slot);
    }
    std::atomic<uint8_t>& state = states_[slot];
    {
        // Under the file's lock: a slot still pending means the reader thread has not passed it,
        // so the file is open.
        const std::lock_guard lock(fileMutex_);
        uint8_t pending = kPending;
        if (state.compare_exchange_strong(pending, kTaken, std::memory_order_acquire))
            return Read(slot);
    }
    for (uint8_t now = state.load(std::memory_order_acquire); now == kReading; now = state.load(std::memory_order_acquire))
        state.wait(kReading, std::memory_order_acquire);
    if (state.exchange(kTaken, std::memory_order_acquire) != kReady)
        return std::nullopt;  // taken before: a body belongs to one node
    return std::move(texts_[slot]);
}

// -------------------------------------------------------------------------------------------------

T_NodeBody& T_NodeBody::operator=(const T_NodeBody& other)
{
    if (this != &other) {
        *this = std::string(other.Text());
        KeepLoss(other);
    }
    return *this;
}

T_NodeBody& T_NodeBody::operator=(std::string text)
{
    text_ = std::move(text);
    store_.reset();
    slot_ = 0;
    return *this;
}

const std::string& T_NodeBody::Text() const
{
    if (InFile()) {
        if (std::optional<std::string> taken = store_->Take(slot_)) {
            text_ = std::move(*taken);
            store_.reset();
        } else {
            text_.clear();
            slot_ = kLost;
        }
    }
    return text_;
}

bool T_NodeBody::Hold(std::string& problem) const
{
    Text();
    if (slot_ != kLost || !store_)
        return true;
    problem = store_->Problem();
    return false;
}

void T_NodeBody::Append(std::string_view more)
{
    Text();
    text_.append(more);
}

std::ostream& operator<<(std::ostream& out, const T_NodeBody& body)
{
    return out << body.Text();
}

} // namespace orrelin
