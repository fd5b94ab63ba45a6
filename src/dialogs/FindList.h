#pragma once
// The search result list (TfrmFindList): a modeless window listing every hit of a search in one
// notebook, one row per hit in a node's text and one per node whose title matches. It never
// touches the editors: the file-tab control goes to a hit through OnJump.

#include "automation/FindItems.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace vcl {
class TTreeNodes;
}

namespace orrelin {

class TfrmFindList : public QWidget {
public:
    explicit TfrmFindList(QWidget* owner = nullptr);
    ~TfrmFindList() override;

    void SetAutoSelect(bool value);
    bool AutoSelect() const { return autoSelect_; }
    void SetStayOnTop(bool value);
    bool StayOnTop() const;
    // Fills the list; the row of the start node's first hit (row 0 when it has none) is selected.
    void ListAll(const std::string& pattern, TFindOptions options, T_TreeNode* startNode, const std::string& fileName);
    void DoJump();
    // Esc held (the probe): Aborted is set.
    bool CheckEscape();
    void CopyToClipboard();

    const T_FindItemList& Items() const { return items_; }
    const std::string& Pattern() const { return pattern_; }
    const std::string& FileName() const { return fileName_; }
    // The tree of the last listing's start node (nullptr before one).
    const vcl::TTreeNodes* Tree() const { return tree_; }
    bool Aborted = false;
    // Whether Esc is held; unbound, the application's Esc key through a probe.
    T_EscapeProbe Escape;
    std::function<void(TfrmFindList*, const T_FindItem& item)> OnJump;
    // The hits of a listing were replaced or their nodes went away: the list empties.
    void ClearItems();
    // The row shown as selected, -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);

    QLabel* Label1;
    QLabel* lblCur;
    QTableView* ListView1;
    QLabel* lblMsg;
    QCheckBox* chkStayOnTop;
    QToolButton* spbCopy;
    QPushButton* btnJump;
    QPushButton* btnClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    void RowSelected();

    T_FindItemList items_;
    std::unique_ptr<Model> model_;
    std::string pattern_;
    std::string fileName_;
    const vcl::TTreeNodes* tree_ = nullptr;
    bool autoSelect_ = false;
    T_EscapeProbe probe_;
};

} // namespace orrelin
