#pragma once
// Composite drop buttons: a speed button that shares hover and press with a partner and reports
// the mouse entering and leaving it, and a panel holding a main button and a narrow arrow button
// side by side whose arrow (or, without a click handler of its own, the whole button) pops up a
// menu under the main button.

#include "myVCL/ui/DropButtonEx.h"

#include <QWidget>

#include <functional>
#include <string>

class QMenu;

namespace orrelin::dropbutton {

using orrelin::T_CustomDropButton;

class T_SpeedButton : public T_CustomDropButton {
    Q_OBJECT

public:
    explicit T_SpeedButton(QWidget* parent = nullptr);

    // Not fired for the notice that comes back from the partner.
    std::function<void(T_SpeedButton*)> OnMouseEnter;
    std::function<void(T_SpeedButton*)> OnMouseLeave;

    void MouseEnter(bool forwarded) override;
    void MouseLeave(bool forwarded) override;
};

class T_DropButton : public QWidget {
    Q_OBJECT

public:
    using PartFactory = std::function<T_CustomDropButton*(QWidget* parent)>;

    // Both parts plain speed buttons.
    explicit T_DropButton(QWidget* parent = nullptr);
    // The arrow and the main part made by the factories (empty: a T_SpeedButton each).
    T_DropButton(QWidget* parent, const PartFactory& arrowClass, const PartFactory& mainClass);
    ~T_DropButton() override;

    T_CustomDropButton* MainButton() const noexcept { return mainButton_; }
    T_CustomDropButton* ArrowButton() const noexcept { return arrowButton_; }
    const QPixmap& GetGlyph() const { return mainButton_->GetGlyph(); }
    // Code page 932.
    void SetButtonCaption(const std::string& text);
    void SetButtonHeight(int value);
    void SetButtonMargin(int value);
    void SetButtonWidth(int value);

    // The menu the arrow shows (not owned).
    QMenu* DropDownMenu = nullptr;
    int LockCount() const noexcept { return lockCount_; }

    // With a handler the main part clicks and only the arrow shows the menu; without one the
    // whole button shows the menu.
    void SetOnButtonClick(std::function<void(T_DropButton*)> handler);
    std::function<void(T_DropButton*)> OnDropDown;

    // The arrow's glyph: a small black triangle pointing down.
    static QPixmap ArrowGlyph();

protected:
    virtual void PartMouseUp(T_CustomDropButton* sender, Qt::MouseButton button);
    virtual void DoDropDown();
    virtual void DoButtonClick();

private:
    void WMEnable();
    void BindMainPart();

    T_CustomDropButton* mainButton_ = nullptr;
    T_CustomDropButton* arrowButton_ = nullptr;
    int lockCount_ = 0;
    std::function<void(T_DropButton*)> onButtonClick_;
};

} // namespace orrelin::dropbutton
