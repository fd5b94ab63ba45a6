#pragma once
// The mail-selection block: a request from the notebook program to its plug-in inside the mail
// client, "select this mail". It is a POSIX shared-memory object of 1,024 bytes named per user
// ("/QuirlBecky-<uid>", mode 0600) holding one zero-terminated code page 932 text: the mail's
// folder relative to the client's data folder (ending with "\"), "?", and the mail's index.
// A first byte of 0 means "no request".
//
// The notebook program writes whole requests (TMailBlockWriter) and removes the object when it
// ends; the plug-in opens it without creating it (TMailBlockReader), reads the text and clears
// the first byte. Neither side trusts the other: both check that the object belongs to this
// user, and the reader never reads past the block, terminator or not.
//
// This file is free of Qt and of the rest of the platform layer: the plug-in library compiles it
// on its own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win {

inline constexpr size_t kMailBlockSize = 1024;

// "/QuirlBecky-<effective uid>".
std::string MailBlockName();

// The writing side. The object is created on the first Write and removed by the destructor, so
// it exists while its owner lives.
class TMailBlockWriter {
public:
    explicit TMailBlockWriter(std::string name = MailBlockName());
    ~TMailBlockWriter();
    TMailBlockWriter(const TMailBlockWriter&) = delete;
    TMailBlockWriter& operator=(const TMailBlockWriter&) = delete;

    // Writes `text` and its terminator. Returns false, writing nothing, when the text does not
    // fit (kMailBlockSize - 1 bytes at most), holds a zero byte, or the object cannot be made
    // or belongs to another user.
    bool Write(std::string_view text);
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    bool created_ = false;
};

// The reading side: one open and mapping of an existing object for one request.
class TMailBlockReader {
public:
    explicit TMailBlockReader(const std::string& name = MailBlockName());
    ~TMailBlockReader();
    TMailBlockReader(const TMailBlockReader&) = delete;
    TMailBlockReader& operator=(const TMailBlockReader&) = delete;

    // False when there is no block of this user (nobody wrote a request since it was removed).
    bool IsOpen() const { return data_ != nullptr; }
    // The request, or nothing when the block is missing or its first byte is 0. A text without
    // a terminator ends at the end of the block.
    std::optional<std::string> Request() const;
    // Marks the request as handled (first byte 0).
    void Clear();

private:
    int fd_ = -1;
    char* data_ = nullptr;
};

} // namespace win
