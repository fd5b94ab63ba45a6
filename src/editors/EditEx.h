#pragma once
// The plain-text editor of a node tab (T_EditEx): T_EditorEx plus opening of links through the
// link finder (web addresses by the system's navigation, every other link handed to the node tab),
// the link under the mouse reported as it moves, the file of a file link offered to a shell menu,
// row marks toggled by clicks on the left bar (which shows the row-select cursor while a click
// there selects rows), a whole line selected by a triple click, Ctrl+L to centre the caret row,
// and a lock that holds back the loss of focus.

#include "editors/EditorEx.h"
#include "platform/vcl/Timer.h"

#include <QCursor>
#include <QPoint>

#include <functional>
#include <string>
#include <string_view>

class QMenu;

namespace orrelin {

// The text of the link that FindLinkAt finds at the byte `position` of `line`, or empty.
std::string LinkTextAt(std::string_view line, int position);

// The file named by a "file:", "open:" or "exec:" link, or empty for any other link. Slashes right
// after the prefix are skipped (one "/" is kept in front of what follows, an absolute path here);
// "\" becomes "/"; a path starting with "." is expanded against `notebookFolder` (against the
// current folder when that is empty).
std::string LinkFileName(std::string_view link, std::string_view notebookFolder);

class T_EditEx : public T_EditorEx {
    Q_OBJECT

public:
    explicit T_EditEx(QWidget* parent = nullptr);
    ~T_EditEx() override;

    // A click on the left bar toggles the row mark of that row's line.
    bool LeftbarClickMarks = true;
    // The owner's context menu (not owned); without one the engine's own menu shows. Its
    // "PopupComponent" property names this editor while it is up.
    QMenu* PopupMenu() const noexcept { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) noexcept { popupMenu_ = menu; }
    // The folder of the notebook file that holds this editor, against which link paths starting
    // with "." resolve. Asked whenever a link is resolved, so that it follows the notebook file
    // wherever it is saved; the owner sets it once. Without it, or while it answers empty, the
    // current folder.
    std::function<std::string()> NotebookFolder;

    void LockKillFocus() { ++killFocusLock_; }
    void UnlockKillFocus()
    {
        if (killFocusLock_ > 0)
            --killFocusLock_;
    }
    int KillFocusLock() const noexcept { return killFocusLock_; }
    bool HoverActive() const noexcept { return hoverActive_; }
    const vcl::TTimer& TripleClickTimer() const noexcept { return tripleClickTimer_; }

    // The link text under a viewport point, or empty.
    std::string GetLinkAt(QPoint point) const;
    // The link text at a byte position of the text, or empty.
    std::string GetLinkAtPos(int64_t position) const;

    // The link under the mouse as it moves; empty once when the mouse leaves a link.
    std::function<void(const std::string& link)> OnLinkHover;
    // Opens a web address (unbound: nothing); the node tab hands it on as a clicked link.
    std::function<void(const std::string& url)> OnNavigate;
    // Shows the shell menu of an existing file at a screen position; true when it was shown. No
    // desktop shell menu exists here, so without it the ordinary popup follows.
    std::function<bool(const std::string& fileName, QPoint globalPos)> OnShellMenu;

    // The link at the caret: web addresses go to OnNavigate, other links to OnLinkClick (kind
    // 21), mail addresses as in T_EditorEx.
    void OpenLink() override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Left-bar mark toggling and the triple click, after a left click at `point`.
    void AfterClick(QPoint point);
    // Selects the run of one character class under `point` (as the rich editor does), in place
    // of the engine's word.
    void SelectWordAt(QPoint point);
    // The shell menu of a file link at `point`; true when shown.
    bool ShellPopup(QPoint point, QPoint globalPos);

    QMenu* popupMenu_ = nullptr;
    int killFocusLock_ = 0;
    bool hoverActive_ = false;
    // A left press is under way that its release completes as a click; the release that ends a
    // double click completes none.
    bool clicked_ = false;
    QPoint dblClickPos_;
    vcl::TTimer tripleClickTimer_;
    QCursor rowSelectCursor_;
};

} // namespace orrelin
