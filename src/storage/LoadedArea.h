#pragma once
// The attachment area of a notebook file as a load read it.
//
// Attachments are not copied into memory: they stay in the file, and a page, a film or a copy
// takes them from there when it needs them, often long after the load. Another program may
// write the file meanwhile, in place or by putting another file under its name, without
// changing its size or the time the file system keeps. What is read of an attachment later
// must still be what the load read, the bytes whose digest the trust record compares: a script
// another program wrote must never run as a trusted notebook's.
//
// So the load keeps the file open (another file put under its name leaves the loaded one to this
// descriptor) and takes the SHA-256 of each block of the area as it reads it. A part read later
// is taken only when every block it touches still has the digest the load took; one written in
// place since is refused, and the area then counts as rewritten.

#include "platform/win/Digest.h"
#include "platform/win/FileDescriptors.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

namespace files {
class AttachmentIndex;
}

// Where an attachment's data lies in the file.
struct R_FilePart {
    int64_t Offset = 0;
    int64_t Length = 0;
};

class T_LoadedArea {
public:
    static constexpr int64_t kBlock = 16 * 1024;

    // `file`: a descriptor of the file the load reads, of the area's own; `start`: the offset in
    // the file of the first byte Add is given (the zero word that ends the node records).
    T_LoadedArea(win::ReadOnlyFile file, int64_t start);
    ~T_LoadedArea();
    T_LoadedArea(const T_LoadedArea&) = delete;
    T_LoadedArea& operator=(const T_LoadedArea&) = delete;

    // The load hands over the bytes of the area in file order, then Finish.
    void Add(std::string_view bytes);
    void Finish();

    int64_t Start() const { return start_; }
    int64_t End() const { return end_; }

    // Reads exactly `count` bytes at `offset` into `out` when they all lie in the area and every
    // block they touch holds what the load read; false otherwise (the file cut short, written in
    // place, or failing to read). Safe on any thread.
    bool ReadAt(int64_t offset, size_t count, char* out) const;
    // A read refused since the load because the file no longer held what the load read.
    bool Rewritten() const { return rewritten_.load(std::memory_order_acquire); }

    // Where the data of attachment `number` lies, found as T_AttachmentArea finds it but in the
    // loaded bytes; nothing when it is not there whole. The area's records are walked at the
    // first call.
    std::optional<R_FilePart> Attachment(int32_t number) const;

    // Reads the notebook `fileName` once, as a load would take it: its SHA-256 (hexadecimal) into
    // `digest` and its attachment area, nullptr when it has none. For the file the program has
    // just written. `digest` is empty when the file cannot be read.
    static std::shared_ptr<T_LoadedArea> ReadBack(const std::string& fileName, std::string& digest);

private:
    // Reads block `block` whole into `out` and checks it.
    bool ReadBlock(int64_t block, std::string& out) const;

    win::ReadOnlyFile file_;
    int64_t start_;
    int64_t end_;
    std::string pending_;  // the bytes of the block being added
    std::vector<win::Sha256Digest> digests_;
    mutable std::atomic<bool> rewritten_{false};
    mutable std::once_flag indexed_;
    mutable std::unique_ptr<files::AttachmentIndex> index_;
};

} // namespace orrelin
