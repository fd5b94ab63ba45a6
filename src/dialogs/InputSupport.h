#pragma once
// The input-assist list ("入力支援"): a borderless popup list that offers template documents at
// the caret of the shown editor. The main window fills it and inserts the picked entry when it
// closes; the node tab places it at the caret and shows it. Enter or a double click on an item
// picks that item; Esc, or the focus going elsewhere, closes it with nothing picked.

#include "dialogs/PopupForm.h"

#include <functional>

class QListWidget;

namespace orrelin {

class TfrmInputSupport : public T_PopupForm {
public:
    explicit TfrmInputSupport(QWidget* parent = nullptr);

    // Fits the window to the list's items (at most kVisibleRows rows), before it is placed.
    void FitToItems();
    // Picked index := -1; shown without waiting.
    void Popup();
    // The list's row picked before the last close; -1 when nothing was picked.
    int PickedIndex() const noexcept { return pickedIndex_; }

    // Raised once each time the list closes, however it closes.
    std::function<void(TfrmInputSupport* sender)> OnClose;

    QListWidget* ListBox1;

    static constexpr int kItemHeight = 16;
    static constexpr int kVisibleRows = 12;
    static constexpr int kWidth = 240;

protected:
    void PopupClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pick(int index);

    int pickedIndex_ = -1;
};

} // namespace orrelin
