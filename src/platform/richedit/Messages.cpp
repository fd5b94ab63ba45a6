#include "platform/richedit/Messages.h"

#include <utility>

namespace richedit {
namespace {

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

// The numbers that stand for a request.
struct Numbers {
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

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
    std::string bytes;
    if (Code > 0xFF)
        bytes += static_cast<char>(Code >> 8 & 0xFF);
    bytes += static_cast<char>(Code & 0xFF);
    return bytes;
}

TMessage::TMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
    : Msg(msg), WParam(wParam), LParam(lParam), Request(RequestOf(msg, wParam))
{
}

TMessage::TMessage(TEditRequest request) : Request(std::move(request))
{
    const Numbers numbers = NumbersOf(Request);
    Msg = numbers.msg;
    WParam = numbers.wParam;
    LParam = numbers.lParam;
}

} // namespace richedit
