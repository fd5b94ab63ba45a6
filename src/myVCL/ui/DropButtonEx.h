#pragma once
// Small flat push buttons that light up under the mouse, optionally paired with a partner button
// that lights up (and shows pressed) together with them, and a drop button whose left press opens
// a drop-down window (a month calendar, a colour picker) that stays open until the user clicks
// outside it, presses Alt, another window is activated, or the drop-down closes itself.
//
// While a drop-down is open the button watches the application's input: key presses are handed
// to the button's own key handlers (not to the focused widget), so a derived button can steer
// its drop-down from the keyboard; a press outside the drop-down closes it and still reaches its
// target.

#include "myVCL/ui/ButtonGlyph.h"
#include "myVCL/ui/DropSession.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace orrelin {

// A release at `pos` counts as a click on a button of `size`: 0 <= x < width and 0 <= y <= height
// (the bottom edge counts as inside, the right edge does not).
bool PointInButton(QPoint pos, QSize size);

class T_CustomDropButton : public QWidget {
    Q_OBJECT

public:
    enum : uint8_t { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

    explicit T_CustomDropButton(QWidget* parent = nullptr);
    ~T_CustomDropButton() override;

    QWidget* GetPartner() const { return partner_; }
    void SetPartner(QWidget* partner) { partner_ = partner; }
    bool GetPressPartner() const noexcept { return pressPartner_; }
    void SetPressPartner(bool value) noexcept { pressPartner_ = value; }
    // The glyph drawn beside the caption; setting it repaints the button.
    const QPixmap& GetGlyph() const noexcept { return glyph_.Glyph(); }
    void SetGlyph(const QPixmap& glyph);

    uint8_t State() const noexcept { return state_; }
    // Stores the state without repainting; callers update().
    void SetState(uint8_t value) noexcept { state_ = value; }
    bool Flat() const noexcept { return flat_; }
    void SetFlat(bool value);
    bool MouseInControl() const noexcept { return mouseInControl_; }
    bool Dragging() const noexcept { return dragging_; }
    // Code page 932.
    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(const std::string& caption);
    // The caption's colour; invalid: the palette's button text.
    void SetCaptionColor(const QColor& color);
    QColor CaptionColor() const { return captionColor_; }
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;   // pixels between edge and glyph; -1 shares out the room left (see CalcButtonLayout)
    int Spacing = 4;   // pixels between glyph and caption; -1 likewise
    bool Transparent = true;

    void RepaintNow();
    // Ends a press that will see no release (a menu popped up over it took the mouse).
    void ResetPress();
    // Resets the hot look to where the mouse really is.
    virtual void UpdateTracking();
    // The hover transitions; `forwarded` marks a notice passed on by the partner, which is not
    // passed back.
    virtual void MouseEnter(bool forwarded);
    virtual void MouseLeave(bool forwarded);

    std::function<void(T_CustomDropButton*)> OnClick;
    // After a press of any mouse button over the button (its own handling done).
    std::function<void(T_CustomDropButton*, Qt::MouseButton button)> OnMouseDown;
    // After a release of any mouse button over the button (its own handling done).
    std::function<void(T_CustomDropButton*, Qt::MouseButton button, QPoint pos)> OnMouseUp;

protected:
    int ForwardCount() const noexcept { return forwardCount_; }
    // A press that opened a drop-down raises no click on its release.
    void ClearDragging() noexcept { dragging_ = false; }
    virtual void Click();
    // Shows the partner pressed (down) or up again.
    void PressPartnerState(bool down);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

    bool destroying_ = false;

private:
    QPointer<QWidget> partner_;
    bool pressPartner_ = false;
    bool flat_ = true;
    bool mouseInControl_ = false;
    bool dragging_ = false;
    int forwardCount_ = 0;
    uint8_t state_ = bsUp;
    T_ButtonGlyph glyph_;
    std::string caption_;
    int captionShortcut_ = 0;  // the caption's accelerator (Alt and the letter after "&"); 0: none
    QColor captionColor_;

    friend class T_DropSession;
};

class T_DropButton : public T_CustomDropButton, private T_DropSessionOwner {
    Q_OBJECT

public:
    explicit T_DropButton(QWidget* parent = nullptr);
    ~T_DropButton() override;

    QWidget* DropControl() const { return session_.DropControl(); }
    bool Dropping() const noexcept { return session_.Dropping(); }
    bool DroppedDown() const noexcept { return session_.DroppedDown(); }

    // Opens the drop-down unless one is being opened already or DoCreateDropDown cancels.
    // `post` true: opens from the event loop and returns at once; false: returns only after the
    // drop-down has closed again.
    virtual void DropDown(bool post);
    // Ends the drop-down; it is taken down once the event at hand has been delivered.
    virtual void CloseUp();

    // Supplies the drop-down window into `dropControl`; true cancels.
    std::function<void(T_DropButton*, QWidget*& dropControl, bool& cancel)> OnCreateDropDown;
    std::function<void(T_DropButton*)> OnCloseDropDown;

    // The drop button whose drop-down is open, if any (one at a time).
    static T_DropButton* Running();

protected:
    // Fires OnCreateDropDown and answers its cancel; a derived class calls it first and, unless
    // it cancelled, makes its window, hands it to MakeDropWindow and stores it in `dropControl`.
    bool DoCreateDropDown(QWidget*& dropControl) override;
    // Fires OnCloseDropDown; a derived class calls it first, then frees its window.
    void DoCloseDropDown() override;
    // A mouse press while open: closes unless it lands in the drop-down window.
    void DropMouseMessage(QWidget* target, QEvent* event) override;
    // Turns `window` into a floating window above the program that takes no activation.
    static void MakeDropWindow(QWidget& window);
    // Hands a key event to `target` (the drop-down) past the watch on the keyboard.
    void ForwardKey(QWidget* target, QKeyEvent* event) { session_.ForwardKey(target, event); }

    void mousePressEvent(QMouseEvent* event) override;

private:
    T_DropSession session_;
};

} // namespace orrelin
