#pragma once
// A node's body, and the bodies a notebook load leaves in its file.
//
// Copying every body of a large notebook into memory is most of what opening it costs. A load
// may therefore leave the bodies in the file (T_BodyStore): the tree and the first node show at
// once, a reader thread fetches the other bodies in file order meanwhile, and a body asked for
// before the thread reached it is read on the spot. Either way a body is read once, by whoever
// comes first, and belongs to its node from then on. The load keeps the SHA-256 of each body it
// passed, and a body read later is taken only when it has that digest: another program may write
// the file at any time, without changing its size or the time the file system keeps, and what it
// wrote must never become a node's text.

#include "platform/win/Digest.h"
#include "platform/win/FileDescriptors.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orrelin {

// The bodies of one notebook file that its load left there. Slots are added while the file is
// read; `Start` then hands them to the reader thread. Take and Length are for the thread that
// owns the nodes; the reader thread only fills slots.
class T_BodyStore {
public:
    // Called on the reader thread once every slot is read or taken, and the file is closed:
    // `problem` says what could not be read (the file was cut short or written since the load),
    // or is empty. A store without slots reads nothing and calls nothing.
    using FinishedHandler = std::function<void(const std::string& problem)>;

    explicit T_BodyStore(win::ReadOnlyFile file);
    ~T_BodyStore();  // stops the reader thread
    T_BodyStore(const T_BodyStore&) = delete;
    T_BodyStore& operator=(const T_BodyStore&) = delete;

    // The file, for the load that fills the slots; only before Start.
    const win::ReadOnlyFile& File() const { return *file_; }
    // The body `bytes`, which the load read at `offset`; its slot number. Only before Start.
    uint32_t Add(int64_t offset, std::string_view bytes);
    // Hands the slots to the reader thread; without slots there is nothing to read, and the file
    // is closed at once. Without a thread (the system gives none) each body is read when taken.
    void Start(FinishedHandler finished);

    uint32_t Length(uint32_t slot) const { return places_[slot].length; }
    // The body of `slot`, once: read by the reader thread already, or read now. Nothing for a body
    // the file no longer holds, or holds no longer as loaded (other bytes, or a file of another
    // size or time), and for a slot taken before; the finished handler reports it.
    std::optional<std::string> Take(uint32_t slot);
    // What could not be read, once a read failed; empty while every read succeeded.
    std::string Problem();

private:
    enum : uint8_t { kPending, kReading, kReady, kTaken };
    struct Place {
        int64_t offset;
        uint32_t length;
        win::Sha256Digest digest;  // of the bytes the load read there
    };

    std::optional<std::string> Read(uint32_t slot);
    // Whether the file is still as it was loaded: its size and the time of its last write.
    bool Unchanged() const;
    void ReadAll(std::stop_token stop);

    std::optional<win::ReadOnlyFile> file_;  // closed once the reader thread is through
    int64_t loadedSize_ = 0;
    int64_t loadedWriteNs_ = 0;
    std::mutex fileMutex_;                   // guards closing against reads by Take
    std::vector<Place> places_;
    std::unique_ptr<std::atomic<uint8_t>[]> states_;
    std::vector<std::optional<std::string>> texts_;  // slot k is the reader thread's while it is kReading
    std::mutex problemMutex_;
    std::string problem_;
    std::atomic<bool> failed_{false};  // a read failed: no later read is taken
    FinishedHandler finished_;
    std::jthread reader_;
};

// RTF when the node's DocType is rich text, plain text otherwise. A body may still lie in a
// T_BodyStore; it is read the first time its text is asked for, on the thread that owns the
// nodes. Copies copy the text. A body its file could not give reads as empty and stays lost
// (Hold) until the node is given a text.
class T_NodeBody {
public:
    T_NodeBody() = default;
    explicit T_NodeBody(std::string text) : text_(std::move(text)) {}
    T_NodeBody(std::shared_ptr<T_BodyStore> store, uint32_t slot) : store_(std::move(store)), slot_(slot) {}
    T_NodeBody(const T_NodeBody& other) : text_(other.Text()) { KeepLoss(other); }
    T_NodeBody(T_NodeBody&&) noexcept = default;
    T_NodeBody& operator=(const T_NodeBody& other);
    T_NodeBody& operator=(T_NodeBody&&) noexcept = default;
    T_NodeBody& operator=(std::string text);

    const std::string& Text() const;
    // The size in bytes, without reading a body that is still in its file.
    size_t Size() const { return InFile() ? store_->Length(slot_) : text_.size(); }
    bool Empty() const { return Size() == 0; }
    bool InFile() const { return store_ != nullptr && slot_ != kLost; }
    // Reads the body into memory when it is still in its file. False when its file could not
    // give it, now or before; `problem` then says why.
    bool Hold(std::string& problem) const;
    void Append(std::string_view more);
    void Clear() { *this = std::string(); }

    friend bool operator==(const T_NodeBody& body, std::string_view text) { return body.Text() == text; }
    friend std::ostream& operator<<(std::ostream& out, const T_NodeBody& body);

private:
    static constexpr uint32_t kLost = UINT32_MAX;
    // A copy of a lost body is lost too.
    void KeepLoss(const T_NodeBody& other)
    {
        if (other.slot_ == kLost) {
            store_ = other.store_;
            slot_ = kLost;
        }
    }

    mutable std::string text_;
    // While the body is in its file; kept for a lost body (slot kLost), which the store explains.
    mutable std::shared_ptr<T_BodyStore> store_;
    mutable uint32_t slot_ = 0;
};

} // namespace orrelin
