#pragma once
// Every question to the user goes through one prompter: the system's message box, the class
// library's message dialog and any modal dialog the caller has prepared. The program installs the
// prompter that shows real boxes (vcl::TQtPrompter); a test installs a scripted one, so no test
// ever waits on a modal dialog. Without an installed prompter every question raises
// std::logic_error: a question nobody can answer is a fault of the caller.
//
// Texts are code page 932. Callers use the free functions below; only prompters implement
// TPrompter.

#include "platform/vcl/Geometry.h"
#include "platform/vcl/Sets.h"
#include "platform/win/MessageBoxFlags.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

// Modal results, as the class library numbers them. OK, Cancel, Abort, Retry, Ignore, Yes and No
// have the values of the system message box's IDOK .. IDNO as well.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;

// The kind of a message dialog: its icon and its caption ("警告", "エラー", "情報", "確認"; the
// program's name for mtCustom).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons of a message dialog; a set shows them in this order. Help has no help file to
// show here and is left out.
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = Set<TMsgDlgBtn, 16>;

inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};

// The buttons a box shows, as the results they give, in the order shown; the default button's
// result; and the result of Esc or of closing the box (0 when it cannot be closed so).
struct TMessageButtons {
    std::vector<int> Results;
    int Default = 0;
    int Escape = 0;
};
// The system box: its results are win::ID... values; no buttons for an unknown button type. The
// default is the one MB_DEFBUTTONn names, the first when there is no such button. Esc gives
// Cancel where there is one, OK in a box with OK alone.
TMessageButtons ButtonsOf(unsigned flags);
// The message dialog: its results are mr... values; OK alone when the set names no button. The
// default is OK, else Yes, else Retry; Esc gives Cancel, else No, else OK, where shown.
TMessageButtons ButtonsOf(TMsgDlgButtons buttons);

// A dialog the caller has prepared (texts set, fields filled) and hands to RunModal.
class TModalDialog {
public:
    virtual ~TModalDialog() = default;
    // Brings the dialog into the state it opens in (its buttons matching its fields, nothing left
    // of an earlier showing). RunModal calls it before any prompter sees the dialog, so a scripted
    // answer meets the dialog as a user would.
    virtual void Prepare() {}
    // The dialog's own modal loop; its modal result. Only a prompter calls it.
    virtual int ShowModal() = 0;
    // The window caption; a scripted prompter records it as the question asked.
    virtual std::string Caption() const = 0;
};

// Where a message dialog opens, and where the user left it. The rules of the screen (centring,
// keeping a box inside the visible area) belong to the caller, which hands them in as Place; the
// prompter knows only the size of its box.
struct TDlgPlacement {
    // The frame of the window the box is centred over; none: the active window (the screen when
    // there is none).
    std::optional<TRect> Over;
    // In: the top-left corner where the box opened last, to open it there again; none: centred.
    // Out: the corner where the box was when it closed.
    std::optional<TPoint> Position;
    // The top-left corner for a box of that size, given the frame it is centred over (Over, or
    // the active window's; none: the screen) and the remembered Position. Without it the box is
    // centred over the active window as every other box.
    std::function<TPoint(const std::optional<TRect>& over, const std::optional<TPoint>& position, int width,
                         int height)>
        Place;
};

class TPrompter {
public:
    virtual ~TPrompter() = default;
    // `flags` name known buttons (vcl::MessageBox checks that); the caption is as given.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // `placement` (may be null: centred over the active window) is updated with where the box
    // closed.
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           TDlgPlacement* placement) = 0;
    virtual int RunModal(TModalDialog& dialog) = 0;
};

// The installed prompter.
TPrompter& Prompter();
// Installs `prompter` (nullptr: none) and returns the one installed before.
TPrompter* SetPrompter(TPrompter* prompter);

// Installs a prompter while it lives, then puts back the one installed before.
class TPrompterScope {
public:
    explicit TPrompterScope(TPrompter& prompter) : previous_(SetPrompter(&prompter)) {}
    ~TPrompterScope() { SetPrompter(previous_); }
    TPrompterScope(const TPrompterScope&) = delete;
    TPrompterScope& operator=(const TPrompterScope&) = delete;

private:
    TPrompter* previous_;
};

// The system message box (the class library's Application.MessageBox): the win::ID... of the
// button pressed. An empty caption shows the program's name. Flags that name no known buttons
// give 0 and ask nothing, as the system does.
int MessageBox(const std::string& text, const std::string& caption = {}, unsigned flags = win::MB_OK);
// The class library's message dialog, centred over the active window: the mr... result.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
// The same placed as `placement` asks; its Position then holds where the box closed.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, TDlgPlacement& placement);
// An error box with only an OK button.
inline void ShowError(const std::string& text) { MessageDlg(text, mtError, {mbOK}); }
// Prepares `dialog` and shows it modally: its modal result. Call this, never the dialog's ShowModal.
// A dialog is shown once at a time: asked for again while it is open (by a timer, a posted call
// or a page's event, which its modal loop goes on running), it is neither prepared nor shown
// again, and the second call answers Cancel.
int RunModal(TModalDialog& dialog);
// Whether RunModal is showing `dialog` now. A caller that fills a dialog it keeps before running
// it asks first, so as not to change the one the user is working in.
bool IsShowing(const TModalDialog& dialog);

// Tells the user of an exception that ended a command, as the class library's application shows
// one that no handler caught: an error box with its message. An exception without a message is
// a silent stop and shows nothing.
void ShowException(const std::exception& e);

} // namespace vcl
