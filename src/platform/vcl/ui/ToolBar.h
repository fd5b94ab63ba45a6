#pragma once
// The class library's tool bar: an ordered list of tool buttons shown by a QToolBar. The buttons
// are the truth; the bar's view follows every change of the list at once.
//
// A button bound to an action shows that action (caption, image, state, shortcuts) and executes
// it when pressed; a check button shows the action's check mark as its pressed state; a drop-down
// button opens its popup menu from the arrow beside it; separators and dividers are gaps.

#include "platform/vcl/ui/Actions.h"

#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

class QRect;
class QToolButton;

namespace vcl {

class TPopupMenu;
class TToolBar;

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TObject, private TActionObserver {
public:
    ~TToolButton() override;
    TToolButton(const TToolButton&) = delete;
    TToolButton& operator=(const TToolButton&) = delete;

    std::string Name;
    int Tag = 0;
    TNotifyEvent OnClick;  // sender: this button; for buttons without an action

    TToolBar* ToolBar() const { return bar_; }
    int Index() const;

    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    bool IsSeparator() const
    {
        return style_ == TToolButtonStyle::tbsSeparator || style_ == TToolButtonStyle::tbsDivider;
    }
    TAction* Action() const { return action_; }
    void SetAction(TAction* action);
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* menu);
    // The action's caption and image while bound to one, else the button's own.
    std::string Caption() const;
    void SetCaption(std::string caption);
    int ImageIndex() const;
    void SetImageIndex(int index);
    std::string Hint() const { return action_ ? action_->Hint() : hint_; }
    void SetHint(std::string hint);
    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    // The pressed state of a check button without an action.
    bool Down() const { return action_ ? action_->Checked() : down_; }
    void SetDown(bool down);
    bool Enabled() const { return action_ ? action_->Enabled() : enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_ && (!action_ || action_->Visible()); }
    void SetVisible(bool visible);

    // What pressing the button does: the action's Execute, or (while enabled) OnClick.
    void Click();

    // What the bar shows for the button, and the button widget the bar made for it (nullptr
    // while hidden or for a gap).
    QAction* ViewAction();
    QToolButton* Widget() const;

private:
    friend class TToolBar;
    explicit TToolButton(TToolBar* bar) : bar_(bar) {}
    void ActionDestroyed(TAction* action) override;
    void RefreshOwnAction();
    void Changed();

    TToolBar* bar_;
    TToolButtonStyle style_ = TToolButtonStyle::tbsButton;
    TAction* action_ = nullptr;
    TPopupMenu* dropdownMenu_ = nullptr;
    std::string caption_;
    std::string hint_;
    int imageIndex_ = -1;
    int width_ = 23;
    bool down_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    std::unique_ptr<QAction> ownAction_;
};

class TToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit TToolBar(QWidget* parent = nullptr);
    ~TToolBar() override;

    std::string Name;
    // The caption with its hot key ("(&R)"); the bar's window title shows it without.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int index) const;
    int IndexOf(const TToolButton* button) const;
    TToolButton* AddButton() { return InsertButton(ButtonCount()); }
    TToolButton* InsertButton(int index);  // a new plain button at `index`
    void DeleteButton(int index);         // takes it off the bar and frees it
    void MoveButton(int curIndex, int newIndex);

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);

    // The view from the buttons now (done after every change by the buttons themselves).
    void RefreshButtons();

private:
    friend class TToolButton;
    void CheckIndex(int index, int count) const;

    std::string caption_;
    TCustomImageList* images_ = nullptr;
    std::vector<std::unique_ptr<TToolButton>> buttons_;
    bool destroying_ = false;
};

// Floats `bar`, a tool bar of a main window, in a window of its own whose frame is `frame`, as a
// drag off the tool-bar area leaves it: a frameless tool window of the main window. Its place in
// the tool-bar area stays, so that a drag by its handle docks it again. It shows when it was
// shown and stays hidden when it was hidden. While it floats it keeps the size its contents ask
// for and stays over its main window.
void FloatToolBar(QToolBar& bar, const QRect& frame);

} // namespace vcl
