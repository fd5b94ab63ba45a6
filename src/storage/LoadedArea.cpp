/*
 * Keeps one SHA-256 digest per block of the attachment area and uses them to check later reads of
 * the file. Add cuts the incoming bytes into blocks and Finish closes the last one; both change
 * the members without a lock, so they must be done before other threads read. ReadAt, and the walk
 * that Attachment makes once, then go through ReadBlock, which compares a block with its digest
 * before a byte of it is used. ReadBack runs the whole sequence over a file on disk.
 */
#include "storage/LoadedArea.h"

#include "storage/FilesDetail.h"

#include <algorithm>
#include <cstring>

namespace orrelin {

T_LoadedArea::T_LoadedArea(win::ReadOnlyFile file, int64_t start) : file_(std::move(file)), start_(start), end_(start) {}

// Defined here because the header only forward-declares AttachmentIndex, and unique_ptr needs the
// complete type to delete it.
T_LoadedArea::~T_LoadedArea() = default;

// Pieces may be of any size; blocks count from start_, not from the beginning of the file. After
// 40000 bytes there are two digests and 7232 bytes pending.
void T_LoadedArea::Add(std::string_view bytes)
{
    end_ += static_cast<int64_t>(bytes.size());
    while (!bytes.empty()) {
        const size_t take = std::min(bytes.size(), static_cast<size_t>(kBlock) - pending_.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (pending_.size() == static_cast<size_t>(kBlock)) {
            digests_.push_back(win::Sha256(pending_));
            pending_.clear();
        }
    }
}

void T_LoadedArea::Finish()
{
    // The last block may be short and gets a digest over just its own bytes; until then ReadBlock
    // refuses it.
    if (!pending_.empty())
        digests_.push_back(win::Sha256(pending_));
    pending_ = std::string();
}

bool T_LoadedArea::ReadBlock(int64_t block, std::string& out) const
{
    const int64_t from = start_ + block * kBlock;
    const int64_t length = std::min(kBlock, end_ - from);
    if (block < 0 || static_cast<size_t>(block) >= digests_.size() || length <= 0)
        return false;
    out.resize(static_cast<size_t>(length));
    bool same = false;
    try {
        same = file_.ReadAt(from, out.size(), out.data()) && win::Sha256(out) == digests_[static_cast<size_t>(block)];
    } catch (const std::exception&) {
        // A read error or no digest to be had: the bytes cannot be shown to be the loaded ones.
        return false;
    }
    // A thrown error returned above without setting this flag; only a read that reports false or a
    // differing digest sets it.
    if (!same)
        rewritten_.store(true, std::memory_order_release);
    return same;
}

bool T_LoadedArea::ReadAt(int64_t offset, size_t count, char* out) const
{
    // Subtracting from end_ avoids the overflow that offset + count could run into.
    if (offset < start_ || offset > end_ || static_cast<uint64_t>(end_ - offset) < count)
        return false;
    std::string block;
    while (count > 0) {
        const int64_t number = (offset - start_) / kBlock;
        if (!ReadBlock(number, block))
            return false;
        // With start_ 1000, offset 20000 and count 15000, block 1 gives 13768 bytes from position
        // 2616, then block 2 gives 1232 from its start. If a later block fails, `out` already
        // holds the earlier ones.
        const size_t within = static_cast<size_t>(offset - start_ - number * kBlock);
        const size_t take = std::min(count, block.size() - within);
        std::memcpy(out, block.data() + within, take);
        out += take;
        offset += static_cast<int64_t>(take);
        count -= take;
    }
    return true;
}

std::optional<R_FilePart> T_LoadedArea::Attachment(int32_t number) const
{
    std::call_once(indexed_, [this] {
        // The walk reads header after header, mostly within one block: the block last checked is
        // kept for the next read.
        struct Cache {
            int64_t block = -1;
            std::string bytes;
        };
        auto cache = std::make_shared<Cache>();
        files::ByteSource source;
        source.size = end_;
        source.read = [this, cache](int64_t offset, size_t count, char* out) {
            if (offset < start_ || offset > end_ || static_cast<uint64_t>(end_ - offset) < count)
                return false;
            while (count > 0) {
                const int64_t number = (offset - start_) / kBlock;
                if (cache->block != number) {
                    // ReadBlock overwrites the bytes even when it fails, so the old number must
                    // not stay paired with them.
                    cache->block = -1;
                    if (!ReadBlock(number, cache->bytes))
                        return false;
                    cache->block = number;
                }
                const size_t within = static_cast<size_t>(offset - start_ - number * kBlock);
                const size_t take = std::min(count, cache->bytes.size() - within);
                std::memcpy(out, cache->bytes.data() + within, take);
                out += take;
                offset += static_cast<int64_t>(take);
                count -= take;
            }
            return true;
        };
        // The area starts after the zero word at start_.
        index_ = std::make_unique<files::AttachmentIndex>(source, start_ + 4);
    });
    const files::AttachmentRecord* record = index_->Find(number);
    if (!record || !record->complete)
        return std::nullopt;
    return R_FilePart{record->dataOffset, static_cast<int64_t>(record->dataLength)};
}

std::shared_ptr<T_LoadedArea> T_LoadedArea::ReadBack(const std::string& fileName, std::string& digest)
{
    digest.clear();
    try {
        const win::ReadOnlyFile file(fileName);
        const int64_t area = files::FindAttachmentArea(files::ByteSource::Of(file));
        std::shared_ptr<T_LoadedArea> loaded = area >= 4 ? std::make_shared<T_LoadedArea>(file.Duplicate(), area - 4) : nullptr;
        win::Sha256Stream whole;
        std::string piece(size_t{1} << 20, '\0');
        int64_t offset = 0;
        while (const size_t got = file.ReadUpTo(offset, piece.size(), piece.data())) {
            const std::string_view bytes(piece.data(), got);
            whole.Add(bytes);
            // With Start() at 1500000, the first 1 MiB piece is skipped and the second is added
            // from its byte 451424 on.
            if (loaded && offset + static_cast<int64_t>(got) > loaded->Start())
                loaded->Add(bytes.substr(static_cast<size_t>(std::max<int64_t>(0, loaded->Start() - offset))));
            offset += static_cast<int64_t>(got);
        }
        const std::optional<win::Sha256Digest> finished = whole.Finish();
        if (!finished)
            return nullptr;
        if (loaded)
            loaded->Finish();
        // Set last, so a null result with a digest means no attachment area, and one without means
        // failure.
        digest = win::HexDigest(*finished);
        return loaded;
    } catch (const std::exception&) {
        return nullptr;  // not opened, no regular file, or a read error
    }
}

} // namespace orrelin
