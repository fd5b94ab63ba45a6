#pragma once
// "ツールバー設定": puts buttons for any command on the main window's tool bars, removes them, adds
// separators and reorders them. It works on the live bars: every change happens at once, and the
// dialog has only a close button. Buttons come from a tree of the commands that have an image
// (by category, and all of them); the chosen bar's buttons are listed in order, followed by an
// end entry where an insertion appends.

#include "dialogs/ModalForm.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Timer.h"

#include <QPoint>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vcl {
class TAction;
class TToolBar;
class TTreeNode;
class TTreeView;
} // namespace vcl

namespace orrelin {

class T_CommandTree;
class T_ToolButtonEx;

class TfrmToolCust : public T_ModalForm {
public:
    explicit TfrmToolCust(QWidget* owner = nullptr);
    ~TfrmToolCust() override;

    // Customises `bars`, starting with bar `index`; the registry gives the button styles and the
    // action manager. When anything changed, each bar lays itself out again afterwards.
    int Execute(T_ToolButtonEx& registry, int index, const std::vector<vcl::TToolBar*>& bars, bool includeLinked);

    // Index 1: the box that hides the buttons already on a bar. Other indexes: false, nothing.
    bool GetValue(int index) const;
    void SetValue(int index, bool value);
    bool Modified() const { return modified_; }

    void Prepare() override;

    void BuildCommandTree();
    void SelectToolBar(int index);
    void UpdateButtons();
    // At the selected list position, with the selected tree entry.
    void AddButton();
    // The selected list entry.
    void RemoveButton();
    // A move past the last button goes to the end of the bar.
    void MoveButton(int from, int to);

    // The bar shown (nullptr before the first) and its end entry's list row.
    vcl::TToolBar* ShownBar() const;
    int EndRow() const;

    // The drag protocol of the list: a drag from the tree or the list may drop at `row` (an entry
    // other than the dragged one); dropping adds a tree entry there or moves the list entry.
    bool ListDragOver(QObject* source, int row);
    void ListDragDrop(QObject* source, int row);
    // A drag of list entry `row` starts (when it may be removed).
    bool BeginListDrag(int row);
    // A list entry dragged out of every target is removed.
    void ListDragEndOutside();
    void EndDrag();

    QLabel* lblTree;
    vcl::TTreeView* TreeView1;
    QLabel* lblBar;
    QComboBox* ComboBox1;
    QListWidget* ListBox1;
    QToolButton* spbRight;
    QToolButton* spbLeft;
    QToolButton* spbUp;
    QToolButton* spbDown;
    QFrame* Image1;
    QCheckBox* chkAutoHide;
    QPushButton* btnOk;
    vcl::TTimer Timer1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildImages();
    void FillList();
    std::string EntryText(int row) const;
    bool OnAnyBar(const vcl::TAction* action) const;
    void StartDrag(QObject* source);
    bool DragMoveOverList(QObject* source, QPoint pos);

    std::unique_ptr<T_CommandTree> commands_;
    T_ToolButtonEx* registry_ = nullptr;
    std::vector<vcl::TToolBar*> bars_;
    int barIndex_ = -1;
    bool includeLinked_ = false;
    bool modified_ = false;
    vcl::TCustomImageList images_;
    // Where a drag may start: the press point and the list row (-1, -1 when none).
    QPoint pressPoint_{-1, -1};
    int pressRow_ = -1;
    QObject* pressSource_ = nullptr;
    int dragRow_ = -1;     // the list row dragged
    int scrollStep_ = 0;   // what the scroll timer scrolls per tick
};

} // namespace orrelin
