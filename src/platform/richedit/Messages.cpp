/*
 * Translates between message numbers and typed requests, in both directions. RequestOf serves a
 * message built from numbers, and NumbersOf serves one built from a request. TMessage asks
 * NumbersOf again at each query, so a request changed by a hook shows its new numbers at once. The
 * numbers stored at construction answer for messages that carry no request.
 */
#include "platform/richedit/Messages.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace richedit {
namespace {

// Messages that NeedsData lists also end as monostate here; the constructor tells them from plain
// messages and throws.
TEditRequest RequestOf(uint32_t msg, uintptr_t wParam)
{
    switch (msg) {
    case WM_KEYDOWN: return TKeyDown{static_cast<uint16_t>(wParam)};
    case WM_KEYUP: return TKeyUp{static_cast<uint16_t>(wParam)};
    case WM_CHAR: return TCharInput{static_cast<uint8_t>(wParam & 0xFF)};
    case WM_IME_CHAR: return TImeChar{static_cast<uint16_t>(wParam & 0xFFFF)};
    case WM_IME_STARTCOMPOSITION: return TImeStart{};
    case WM_IME_ENDCOMPOSITION: return TImeEnd{};
    case WM_CUT: return TCut{};
    case WM_CLEAR: return TClear{};
    // Dropped data cannot be named by a number: WM_PASTE pastes the clipboard.
    case WM_PASTE: return TPaste{};
    default: return std::monostate{};
    }
}

// Messages whose data no number can carry: text, a format, a stream, a composition string, a
// notification record.
bool NeedsData(uint32_t msg)
{
    switch (msg) {
    case EM_REPLACESEL:
    case WM_SETTEXT:
    case EM_SETCHARFORMAT:
    case EM_SETPARAFORMAT:
    case EM_STREAMIN:
    case EM_STREAMOUT:
    case WM_IME_COMPOSITION:
    case WM_NOTIFY:
    case CN_NOTIFY: return true;
    default: return false;
    }
}

// The numbers that stand for a request.
struct Numbers {
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// TPaste and TDrop share WM_PASTE, so the way back from numbers is not exact: RequestOf turns
// WM_PASTE into TPaste. A new kind of request needs a handler here, or the visit does not compile.
Numbers NumbersOf(const TEditRequest& request)
{
    return std::visit(
        Overloaded{
            [](std::monostate) { return Numbers{}; },
            [](const TKeyDown& r) { return Numbers{WM_KEYDOWN, r.Key}; },
            [](const TKeyUp& r) { return Numbers{WM_KEYUP, r.Key}; },
            [](const TCharInput& r) { return Numbers{WM_CHAR, r.Code}; },
            [](const TImeChar& r) { return Numbers{WM_IME_CHAR, r.Code}; },
            [](const TImeStart&) { return Numbers{WM_IME_STARTCOMPOSITION}; },
            [](const TImeEnd&) { return Numbers{WM_IME_ENDCOMPOSITION}; },
            [](const TImeResult&) { return Numbers{WM_IME_COMPOSITION, 0, GCS_RESULTSTR}; },
            [](const TReplaceSel&) { return Numbers{EM_REPLACESEL}; },
            [](const TSetText&) { return Numbers{WM_SETTEXT}; },
            [](const TCut&) { return Numbers{WM_CUT}; },
            [](const TClear&) { return Numbers{WM_CLEAR}; },
            [](const TPaste&) { return Numbers{WM_PASTE}; },
            [](const TDrop&) { return Numbers{WM_PASTE}; },
            [](const TSetCharFormat& r) { return Numbers{EM_SETCHARFORMAT, r.Scope}; },
            [](const TSetParaFormat&) { return Numbers{EM_SETPARAFORMAT}; },
            [](const TStreamIn& r) { return Numbers{EM_STREAMIN, r.Format}; },
            [](const TStreamOut& r) { return Numbers{EM_STREAMOUT, r.Format}; },
            [](const TProtectedChange&) { return Numbers{CN_NOTIFY, EN_PROTECTED}; },
        },
        request);
}

} // namespace

std::string TImeChar::Bytes() const
{
    // 0x82A0 gives the two bytes 82 A0, lead byte first, and 0x41 gives the single byte 41. Code 0
    // gives one NUL byte, not an empty string.
    std::string bytes;
    if (Code > 0xFF)
        bytes += static_cast<char>(Code >> 8 & 0xFF);
    bytes += static_cast<char>(Code & 0xFF);
    return bytes;
}

TMessage::TMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
    : Request(RequestOf(msg, wParam)), msg_(msg), wParam_(wParam), lParam_(lParam)
{
    // Without the throw, a WM_SETTEXT made from numbers would travel on as a message without a
    // request, its text lost.
    if (NeedsData(msg))
        throw std::logic_error("rich edit message " + std::to_string(msg) + " needs data that numbers cannot carry");
}

TMessage::TMessage(TEditRequest request) : Request(std::move(request))
{
    // Read from the member: the parameter of nearly the same name has been moved from.
    const Numbers numbers = NumbersOf(Request);
    msg_ = numbers.msg;
    wParam_ = numbers.wParam;
    lParam_ = numbers.lParam;
}

uint32_t TMessage::Msg() const
{
    // If a hook sets Request to monostate, the numbers from construction show again.
    return std::holds_alternative<std::monostate>(Request) ? msg_ : NumbersOf(Request).msg;
}

uintptr_t TMessage::WParam() const
{
    return std::holds_alternative<std::monostate>(Request) ? wParam_ : NumbersOf(Request).wParam;
}

intptr_t TMessage::LParam() const
{
    // NumbersOf gives an lParam for TImeResult alone, so other requests read 0 here, whatever
    // lParam they were built with.
    return std::holds_alternative<std::monostate>(Request) ? lParam_ : NumbersOf(Request).lParam;
}

} // namespace richedit
