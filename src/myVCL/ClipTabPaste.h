#pragma once
// Types a tab-separated text into the window below the program's own, field by field: the window
// is brought to the front, and for each field the field goes on the clipboard, the paste key is
// pressed, and TAB moves on to the next input field of that window. The user's clipboard (every
// format it holds) is saved before and put back afterwards, also when typing failed.

#include "platform/win/ForeignWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// How a paste ended.
enum class TPasteOutcome {
    Done,           // every field typed (or nothing to type)
    Busy,           // a paste was running already
    NoWindowBelow,  // no window lies below the program's own
    NotActive,      // the target never became the active window: no key went out
    LostKeyboard,   // the target was active and lost the keyboard while the fields were typed: no more keys went out
    Failed,         // a key could not be sent
    Unavailable,    // this desktop lets no program type into another's window
    ClipboardUnread,  // the program holding the clipboard did not hand it over to be kept: no key went out
};

class T_ClipTabPaste {
public:
    explicit T_ClipTabPaste(std::unique_ptr<win::TForeignWindow> window);
    ~T_ClipTabPaste();
    T_ClipTabPaste(const T_ClipTabPaste&) = delete;
    T_ClipTabPaste& operator=(const T_ClipTabPaste&) = delete;

    // Pause in milliseconds after the target window was brought to the front.
    int Delay = 100;
    // Above 0 while a paste runs.
    int BusyCount() const noexcept { return busyCount_; }
    // Waits `milliseconds` while the application's events are processed (the target asks for the
    // clipboard's text through them). Tests replace it.
    std::function<void(int milliseconds)> Pause;

    // Types `text` (code page 932) into the window below the top-level window `ownWindow`. An
    // empty text, a call while a paste runs, or no window below: nothing happens. TABs and line
    // breaks separate fields; an empty field gets no paste, only its TAB; a TAB at the very end
    // is typed after the last field. Every key goes out only once the target is checked to be
    // the active window; when it is not, the paste stops there.
    TPasteOutcome Paste(std::string_view text, uintptr_t ownWindow);

    // The fields of `text` in order: every TAB and line break ends one.
    static std::vector<std::string> Fields(std::string_view text);

private:
    TPasteOutcome TypeFields(std::string_view text);

    std::unique_ptr<win::TForeignWindow> window_;
    int busyCount_ = 0;
};

} // namespace orrelin
