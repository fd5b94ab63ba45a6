#pragma once
// The clipboard as the program's pastes read it. What the program itself put there is read at
// once. What another program holds is asked of that program through the window system, and a
// program that is busy, ending or gone quiet would hold a read of the toolkit's for seconds; so on
// X11 such a read goes through win::TSelectionReader, which gives the program kClipboardBound to
// answer each request: a silent program costs the paste, which says so through the handler the
// main window binds, never the window. Commands that are enabled only when the clipboard holds something ask ClipboardFormats,
// which never waits: it knows what a read in the background last learnt.

#include <QByteArray>
#include <QClipboard>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMimeData;

namespace vcl {

// The longest a paste waits for the program that holds the clipboard to answer a request (or to
// send the next piece of a large transfer); a transfer that keeps coming ends at the limit.
inline constexpr std::chrono::milliseconds kClipboardBound{500};
inline constexpr std::chrono::milliseconds kClipboardLimit{10000};

// What a paste found on the clipboard.
class TClipboardContents {
public:
    TClipboardContents();
    TClipboardContents(TClipboardContents&&) noexcept;
    TClipboardContents& operator=(TClipboardContents&&) noexcept;
    ~TClipboardContents();

    // False when the program holding the clipboard did not answer in time: nothing was read.
    bool Read() const { return read_; }
    // The types on offer, with the data of those asked for (empty when nothing was read).
    const QMimeData& Mime() const { return *mime_; }
    const QMimeData* operator->() const { return mime_; }
    // True when the data is a copy of what another program handed over; false when it is the
    // toolkit's own clipboard, which a paste of the toolkit's reads at once as well.
    bool Copied() const { return copied_; }
    // The data as an object of its own, for the clipboard to take; what is left is empty.
    std::unique_ptr<QMimeData> TakeCopy();

private:
    friend TClipboardContents ReadClipboard(const QStringList&, QClipboard::Mode);
    friend TClipboardContents ReadWholeClipboard();
    friend class TClipboardHold;

    bool read_ = true;
    bool copied_ = false;
    std::unique_ptr<QMimeData> own_;
    const QMimeData* mime_ = nullptr;
};

// The clipboard (`mode`: the clipboard or the X primary selection) for a paste: every type on
// offer, and the data of the `wanted` MIME types ("text/plain", "text/html", "text/rtf", ...).
TClipboardContents ReadClipboard(const QStringList& wanted, QClipboard::Mode mode = QClipboard::Clipboard);

// One read of the clipboard for as long as it lives: ReadClipboard of the same mode meanwhile
// gives what this read found, whatever it asks for, and asks nobody again. A paste that passes
// through hooks, each of which looks at the clipboard, so reads once and waits once at most.
class TClipboardHold {
public:
    explicit TClipboardHold(const QStringList& wanted, QClipboard::Mode mode = QClipboard::Clipboard);
    ~TClipboardHold();
    TClipboardHold(const TClipboardHold&) = delete;
    TClipboardHold& operator=(const TClipboardHold&) = delete;

    const TClipboardContents& Contents() const { return contents_; }

private:
    friend TClipboardContents ReadClipboard(const QStringList&, QClipboard::Mode);

    TClipboardContents contents_;
    QClipboard::Mode mode_;
    TClipboardHold* outer_;
};
// Every type on offer with its data, for keeping the clipboard aside and putting it back.
TClipboardContents ReadWholeClipboard();

// The types the clipboard offers, known without waiting for the program that holds it; nullopt
// while that is not known yet (a read in the background has not come back, or found the program
// silent). Where the text is known (the program's own clipboard), an empty one is no text/plain.
std::optional<QStringList> ClipboardFormats();

// Told (code page 932) when a paste could not read the clipboard. The program's main window shows
// it in its status bar; the handler lives as long as the returned object.
class TClipboardUnreadHandler {
public:
    explicit TClipboardUnreadHandler(std::function<void(const std::string& message)> handler);
    ~TClipboardUnreadHandler();
    TClipboardUnreadHandler(const TClipboardUnreadHandler&) = delete;
    TClipboardUnreadHandler& operator=(const TClipboardUnreadHandler&) = delete;
};

// The text a paste that could not read the clipboard gives (code page 932).
std::string ClipboardUnreadText();

} // namespace vcl
