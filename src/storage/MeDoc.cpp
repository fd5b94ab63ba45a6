#include "storage/MeDoc.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr char kIndexHead[] = "#!Medoc index ";
constexpr size_t kMaxDistance = 2047;
constexpr uint16_t kNone = std::numeric_limits<uint16_t>::max();

[[noreturn]] void FailBroken()
{
    throw vcl::Exception("DOC 文書の内容が壊れています。"_sj);
}

uint8_t Byte(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

uint32_t Read16(std::string_view bytes, size_t at) { return uint32_t{Byte(bytes, at)} << 8 | Byte(bytes, at + 1); }

uint32_t Read32(std::string_view bytes, size_t at) { return Read16(bytes, at) << 16 | Read16(bytes, at + 2); }

void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

// CR LF and a lone CR become LF.
std::string LfOnly(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string CrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Positions of one block that share their first `Width` bytes (for four, a hash of them), each
// linked to the next such position, in ascending order.
template <size_t Width>
class ByteChain {
public:
    static uint16_t Key(const char* at)
    {
        const auto b = [at](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(at[i])); };
        if constexpr (Width == 2)
            return static_cast<uint16_t>(b(0) << 8 | b(1));
        else
            return static_cast<uint16_t>(((b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3)) * 2654435761u) >> 16);
    }

    ByteChain() { cursor_.fill(kNone); }

    void Prepare(std::string_view block)
    {
        // Only the keys of the last block are set: putting them back is cheaper than clearing
        // the whole table.
        for (size_t p = 0; p < count_; ++p)
            cursor_[keys_[p]] = kNone;
        count_ = block.size() >= Width ? block.size() - Width + 1 : 0;
        for (size_t p = count_; p-- > 0;) {
            const uint16_t key = Key(block.data() + p);
            keys_[p] = key;
            next_[p] = cursor_[key];
            cursor_[key] = static_cast<uint16_t>(p);
        }
    }

    // The first position of the chain of `key` at or after `from`; the chain's cursor keeps the
    // first position at or after `windowStart`, which only grows within a block.
    uint16_t First(uint16_t key, size_t from, size_t windowStart)
    {
        uint16_t& cursor = cursor_[key];
        while (cursor < windowStart)
            cursor = next_[cursor];
        uint16_t p = cursor;
        while (p < from)
            p = next_[p];
        return p;
    }
    uint16_t Next(uint16_t p) const { return next_[p]; }

private:
    std::array<uint16_t, T_MeDoc::kRecordSize> next_{};
    std::array<uint16_t, T_MeDoc::kRecordSize> keys_{};
    std::array<uint16_t, 65536> cursor_{};
    size_t count_ = 0;
};

// Finds, for the compressor, the first earlier place of a run of bytes in one block. Runs of two
// bytes or more are looked up along the chain of their first two or four bytes, so that
// the search compares only places that begin alike.
class BlockMatcher {
public:
    void Prepare(std::string_view block)
    {
        block_ = block;
        pairs_.Prepare(block);
        quads_.Prepare(block);
    }

    // The first position p in [from, at] at which the `length` bytes at `at` occur (`at` at worst).
    // `windowStart` is where the window of the current position begins; no match lies between it
    // and `from`.
    size_t Find(size_t at, size_t length, size_t from, size_t windowStart)
    {
        if (length == 1) {
            const void* hit = std::memchr(block_.data() + from, block_[at], at - from + 1);
            return static_cast<size_t>(static_cast<const char*>(hit) - block_.data());
        }
        if (length < 4)
            return Walk(pairs_, at, length, from, windowStart);
        return Walk(quads_, at, length, from, windowStart);
    }

private:
    template <class Chain>
    size_t Walk(Chain& chain, size_t at, size_t length, size_t from, size_t windowStart)
    {
        const char* run = block_.data() + at;
        for (uint16_t p = chain.First(Chain::Key(run), from, windowStart); p < at; p = chain.Next(p)) {
            // Equal keys may still differ (hashes); the last byte tells most misses apart at once.
            const char* candidate = block_.data() + p;
            if (candidate[length - 1] == run[length - 1] && std::memcmp(candidate, run, length) == 0)
                return p;
        }
        return at;
    }

    std::string_view block_;
    ByteChain<2> pairs_;
    ByteChain<4> quads_;

public:
    std::string codes;  // the first pass's output, kept for its capacity
};

// The first pass's output: literals, blank-and-character bytes and back-references.
class CodeWriter {
public:
    explicit CodeWriter(std::string& buffer) : out(buffer) { out.clear(); }

    std::string& out;

    void Literal(uint8_t c)
    {
        if (blankPending_) {
            blankPending_ = false;
            if (c >= 0x40 && c <= 0x7F) {
                out += static_cast<char>(c + 0x80);
                return;
            }
            out += ' ';
        } else if (c == ' ') {
            blankPending_ = true;
            return;
        }
        if ((c >= 0x01 && c <= 0x08) || c >= 0x80)
            out += '\x01';
        out += static_cast<char>(c);
    }
    void Reference(size_t distance, size_t length)
    {
        FlushBlank();
        Put16(out, static_cast<uint32_t>(0x8000 + distance * 8 + (length - 3)));
    }
    void FlushBlank()
    {
        if (blankPending_)
            out += ' ';
        blankPending_ = false;
    }

private:
    bool blankPending_ = false;
};

// Escaped single bytes (0x01 and the byte) next to each other merge into runs of up to 8.
std::string MergeLiteralRuns(std::string_view codes)
{
    std::string out;
    out.reserve(codes.size());
    size_t i = 0;
    while (i < codes.size()) {
        const uint8_t c = Byte(codes, i);
        if (c >= 0x80 && c <= 0xBF && i + 1 < codes.size()) {
            out.append(codes.substr(i, 2));
            i += 2;
        } else if (c == 0x01 && i + 1 < codes.size()) {
            const size_t countAt = out.size();
            out += '\x01';
            out += codes[i + 1];
            i += 2;
            while (out[countAt] < 8 && i + 1 < codes.size() && codes[i] == '\x01') {
                out += codes[i + 1];
                ++out[countAt];
                i += 2;
            }
        } else {
            out += codes[i];
            ++i;
        }
    }
    return out;
}

// The chains take about a megabyte: one set per thread, on the heap.
BlockMatcher& Matcher()
{
    thread_local const std::unique_ptr<BlockMatcher> matcher = std::make_unique<BlockMatcher>();
    return *matcher;
}

} // namespace

std::vector<std::string> T_MeDoc::CompressRecords(std::string_view text, size_t records)
{
    // Records are compressed apart from one another (each thread has its own matcher), so a
    // large book takes every core; small ones stay on the calling thread.
    std::vector<std::string> compressed(records);
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, (records + 15) / 16});
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            for (size_t k = next++; k < records; k = next++)
                compressed[k] = CompressRecord(text.substr(k * kRecordSize, kRecordSize));
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next = records;
        }
    };
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    helpers.clear();  // joins
    if (failure)
        std::rethrow_exception(failure);
    return compressed;
}

bool T_MeDoc::IsPalmDoc(std::string_view file)
{
    return file.size() >= kHeaderSize && file.substr(60, 4) == "TEXt" && file.substr(64, 4) == "REAd";
}

std::string T_MeDoc::CompressRecord(std::string_view block)
{
    BlockMatcher& matcher = Matcher();
    matcher.Prepare(block);
    CodeWriter codes(matcher.codes);
    codes.out.reserve(2 * kRecordSize);
    const size_t n = block.size();
    size_t i = 0;
    size_t j = 1;
    size_t w = 0;
    while (i < n) {
        const size_t windowStart = i > kMaxDistance ? i - kMaxDistance : 0;
        if (w < windowStart)
            w = windowStart;
        const size_t p = matcher.Find(i, j - i, w, windowStart);
        if (p != i && j - i <= 10 && j != n) {
            w = p;
            ++j;
            continue;
        }
        if (j - i < 4) {
            codes.Literal(Byte(block, i));
            ++i;
        } else {
            codes.Reference(i - w, j - i - 1);
            i = j - 1;
        }
        w = 0;
        if (j < n)
            ++j;
    }
    codes.FlushBlank();
    if (codes.out.size() > kMaxCompressed)
        throw vcl::Exception("DOC 文書のレコードを圧縮できません。"_sj);
    return MergeLiteralRuns(codes.out);
}

std::string T_MeDoc::DecompressRecord(std::string_view record)
{
    std::string out;
    out.reserve(kRecordSize);
    size_t i = 0;
    while (i < record.size()) {
        const uint8_t c = Byte(record, i++);
        if (c >= 0x01 && c <= 0x08) {
            if (c > record.size() - i)
                FailBroken();
            out.append(record.substr(i, c));
            i += c;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0xC0) {
            if (i >= record.size())
                FailBroken();
            const uint32_t code = uint32_t{c} << 8 | Byte(record, i++);
            const size_t distance = (code & 0x3FFF) >> 3;
            const size_t length = (code & 7) + 3;
            if (distance == 0 || distance > out.size())
                FailBroken();
            // Byte by byte: the copy may overlap the bytes it writes.
            for (size_t k = 0; k < length; ++k)
                out += out[out.size() - distance];
        } else {
            out += ' ';
            out += static_cast<char>(c ^ 0x80);
        }
        if (out.size() > kMaxRecordText)
            FailBroken();
    }
    return out;
}

std::string T_MeDoc::SaveToPdb(std::string_view name, std::string_view text)
{
    const std::string lf = LfOnly(text);
    const size_t records = (lf.size() + kRecordSize - 1) / kRecordSize;
    if (records + 1 > 0xFFFF || lf.size() > std::numeric_limits<uint32_t>::max())
        throw vcl::Exception("DOC 文書に書き出すには文書が大きすぎます。"_sj);

    std::string out;
    char dbName[33];
    std::snprintf(dbName, sizeof dbName, "%-*.*s", 31, 31, std::string(name).c_str());
    out.append(dbName, 31);
    out += '\0';
    out.append(4, '\0');                   // attributes, version
    out += "\x06\xD1\x44\xAE\x06\xD1\x44\xAE";  // creation and modification dates
    out.append(16, '\0');                  // backup date, modification number, app and sort info
    out += "TEXtREAd";
    out.append(8, '\0');  // unique-ID seed, next record list
    Put16(out, static_cast<uint32_t>(records + 1));

    const std::vector<std::string> compressed = CompressRecords(lf, records);

    uint32_t offset = static_cast<uint32_t>(80 + 8 * (records + 1));
    for (size_t k = 0; k <= records; ++k) {
        Put32(out, offset);
        Put32(out, static_cast<uint32_t>(0x406F8000 + k));
        offset += static_cast<uint32_t>(k == 0 ? 16 : compressed[k - 1].size());
    }
    out.append(2, '\0');
    Put16(out, 2);
    Put16(out, 0);
    Put32(out, static_cast<uint32_t>(lf.size()));
    Put16(out, static_cast<uint32_t>(records));
    Put16(out, kRecordSize);
    Put32(out, 0);
    for (const std::string& record : compressed)
        out += record;
    return out;
}

void T_MeDoc::LoadFromPdb(std::string_view file, std::string& name, std::string& text)
{
    if (file.size() < kHeaderSize)
        throw vcl::Exception("DOC 文書ヘッダが存在しません。"_sj);
    if (!IsPalmDoc(file))
        throw vcl::Exception("DOC 文書を認識できません。"_sj);
    const std::string_view head = file.substr(0, 32);
    name = std::string(head.substr(0, std::min(head.find('\0'), head.size())));

    const size_t count = Read16(file, 76);
    if (count == 0 || kHeaderSize + 8 * count > file.size())
        FailBroken();
    std::vector<size_t> offsets(count);
    for (size_t k = 0; k < count; ++k) {
        offsets[k] = Read32(file, kHeaderSize + 8 * k);
        if (offsets[k] > file.size())
            FailBroken();
    }
    auto record = [&](size_t k) {
        const size_t end = k + 1 < count ? offsets[k + 1] : file.size();
        if (end < offsets[k])
            FailBroken();
        return file.substr(offsets[k], end - offsets[k]);
    };
    const std::string_view first = record(0);
    if (first.size() < 2)
        FailBroken();
    const bool compressed = Read16(first, 0) == 2;

    std::string raw;
    for (size_t k = 1; k < count; ++k) {
        const std::string_view bytes = record(k);
        if (compressed)
            raw += DecompressRecord(bytes);
        else
            raw.append(bytes);
    }
    text = CrLf(raw);
}

std::string T_MeDoc::LoadFromPdb(std::string_view file)
{
    std::string name;
    std::string text;
    LoadFromPdb(file, name, text);
    return text;
}

void T_MeDoc::WritePdbIndex(std::vector<std::string>& lines, char marker, std::string_view prefix)
{
    std::string heading(prefix);
    heading += marker;
    std::vector<size_t> headings;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(heading))
            headings.push_back(i);
    }
    std::vector<std::string> out;
    out.reserve(lines.size() + headings.size() + 1);
    out.push_back(kIndexHead + std::to_string(headings.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(heading))
            continue;
        const size_t titleAt = lines[i].find_first_not_of(marker, prefix.size());
        lines[i].erase(0, titleAt == std::string::npos ? lines[i].size() : titleAt);
        out.push_back(std::to_string(headings.size() + i + 2) + ":" + lines[i]);
    }
    for (std::string& line : lines)
        out.push_back(std::move(line));
    lines = std::move(out);
}

void T_MeDoc::ReadPdbIndex(std::vector<std::string>& lines, char marker, std::string_view prefix)
{
    if (lines.empty() || !lines.front().starts_with(kIndexHead))
        return;
    const std::string& head = lines.front();
    size_t at = head.find_first_not_of(' ', sizeof kIndexHead - 1);
    size_t entries = 0;
    for (; at < head.size() && head[at] >= '0' && head[at] <= '9'; ++at) {
        entries = entries * 10 + static_cast<size_t>(head[at] - '0');
        if (entries >= lines.size())
            return;  // more entries than lines: not an index of this file
    }
    if (entries == 0)
        return;

    std::vector<size_t> targets;
    targets.reserve(entries);
    for (size_t k = 1; k <= entries; ++k) {
        const std::string& line = lines[k];
        // An index line that does not begin with its line number is not one this system can
        // place: the index is left as text.
        if (line.empty() || line[0] < '0' || line[0] > '9')
            return;
        size_t number = 0;
        for (size_t c = 0; c < line.size() && line[c] >= '0' && line[c] <= '9' && number <= lines.size(); ++c)
            number = number * 10 + static_cast<size_t>(line[c] - '0');
        targets.push_back(number);
    }
    if (prefix.empty()) {
        for (size_t i = entries + 1; i < lines.size(); ++i) {
            if (!lines[i].empty() && lines[i][0] == marker)
                lines[i].insert(0, 1, ' ');
        }
    }
    std::string heading(prefix);
    heading += marker;
    for (size_t target : targets) {
        // Line numbers count from 1; the last line can be a heading too.
        if (target == 0 || target > lines.size())
            return;
        lines[target - 1].insert(0, heading);
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(entries + 1));
}

} // namespace orrelin
