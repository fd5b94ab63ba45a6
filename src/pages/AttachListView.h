#pragma once
// The list of a node's attachments at the bottom of a node tab (T_AttachListView): one small
// icon and the display name per attachment, several selectable, drawn blue while an edit copy
// is out and red once that copy changed. The selected attachments can be dragged out of the
// program as files; the page writes them when the drop lands outside the program.

#include "myVCL/ui/Drag.h"
#include "storage/TreeNode.h"

#include <QListWidget>

#include <functional>
#include <vector>

class QMenu;

namespace orrelin {

class T_AttachListView : public QListWidget {
    Q_OBJECT

public:
    explicit T_AttachListView(QWidget* parent = nullptr);

    // Rows in the node's order (by display name), one per attachment.
    void Fill(const T_AttachDynArray& attachments);
    // The colours again from the attachments' edit copies (same rows as at Fill).
    void UpdateColors(const T_AttachDynArray& attachments);
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;
    // The height its rows take, from the top of the first to the bottom of the last, with the
    // frame.
    int ItemsHeight();

    bool DragEnabled = true;
    T_Drag& Drag() { return drag_; }
    QMenu* PopupMenu = nullptr;

    // Whether the mouse is over a window of this program now; the default looks at the screen.
    std::function<bool()> OverProgram;
    // The drop would land outside the program: accept := whether it may (the files are written
    // then). Unbound: the drop happens.
    std::function<void(T_AttachListView*, Qt::DropAction effect, bool& accept)> OnDropOutside;
    std::function<void(T_AttachListView*, vcl::TStringList& files)> OnGetFiles;
    std::function<void(T_AttachListView*)> OnEndDrag;
    std::function<void(T_AttachListView*)> OnDblClick;

    // The icon of a file name's extension, cached for the program's life; none for "".
    static QIcon IconOf(const std::string& fileName);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void startDrag(Qt::DropActions) override {}

private:
    void QueryDrop(Qt::DropAction effect, bool& cancel);

    T_Drag drag_;
};

} // namespace orrelin
