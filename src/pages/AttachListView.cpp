/*
 * Shows attachments as wrapping icon-and-name rows and lets the selected ones be dragged out as
 * files. Fill builds the rows in the array's order and UpdateColors finds them again by index, so
 * both need the same order. Mouse presses and moves are fed to drag_, whose callbacks, wired in
 * the constructor, pass on to the owner's optional hooks. QueryDrop settles there whether a drop
 * goes ahead.
 */
#include "pages/AttachListView.h"

#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileIconProvider>
#include <QHash>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace orrelin {

T_AttachListView::T_AttachListView(QWidget* parent) : QListWidget(parent), drag_(this)
{
    setObjectName(QStringLiteral("attachList"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setUniformItemSizes(false);
    // Pressing a selected row keeps the other selected rows, so that several can be dragged;
    // the drag itself is this list's own (startDrag is never reached, see mouseMoveEvent).
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);

    drag_.OkEffects = Qt::MoveAction;
    drag_.OnQueryDrop = [this](T_Drag*, Qt::DropAction effect, bool& cancel) { QueryDrop(effect, cancel); };
    drag_.OnGetFiles = [this](T_Drag*, vcl::TStringList& files) {
        if (OnGetFiles)
            OnGetFiles(this, files);
    };
    drag_.OnEndDrag = [this](T_Drag*) {
        if (OnEndDrag)
            OnEndDrag(this);
    };
    // widgetAt gives null where no widget of this application lies under the cursor, which counts
    // as outside.
    OverProgram = [] { return QApplication::widgetAt(QCursor::pos()) != nullptr; };
}

QIcon T_AttachListView::IconOf(const std::string& fileName)
{
    if (fileName.empty())
        return {};
    static QHash<QString, QIcon> cache;
    const QString name = win::SjisToQString(fileName);
    const int dot = name.lastIndexOf(u'.');
    // "Plan.TXT" gives "txt"; names without a dot share the empty key.
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (const auto it = cache.constFind(ext); it != cache.cend())
        return *it;
    static const QMimeDatabase mimes;
    // MatchExtension goes by the name alone, so no file has to exist on disk.
    const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    cache.insert(ext, icon);
    return icon;
}

void T_AttachListView::Fill(const T_AttachDynArray& attachments)
{
    clear();
    for (const R_Attach& attach : attachments) {
        // Passing the list as parent appends the item and gives the list ownership; clear()
        // deletes the earlier ones.
        auto* item = new QListWidgetItem(IconOf(attach.FileName), win::SjisToQString(attach.FileName), this);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    UpdateColors(attachments);
}

void T_AttachListView::UpdateColors(const T_AttachDynArray& attachments)
{
    // The smaller count keeps both indexes in range if rows and attachments differ in number.
    const int rows = std::min(count(), static_cast<int>(attachments.size()));
    for (int i = 0; i < rows; ++i) {
        const R_Attach& attach = attachments[static_cast<size_t>(i)];
        QListWidgetItem* row = item(i);
        // Without an edit copy the empty QVariant removes an earlier colour, so the row falls back
        // to the palette's text colour.
        if (attach.EditFile.empty())
            row->setData(Qt::ForegroundRole, QVariant());
        else
            row->setForeground(attach.Flag ? QColor(Qt::red) : QColor(Qt::blue));
    }
}

// Walks the rows from the top, so the result is ascending whatever order they were selected in.
std::vector<int> T_AttachListView::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

int T_AttachListView::FocusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int T_AttachListView::ItemsHeight()
{
    // Lays the rows out now, since the rectangles read below depend on a finished layout.
    doItemsLayout();
    int top = 0, bottom = 0;
    for (int i = 0; i < count(); ++i) {
        const QRect r = visualItemRect(item(i)).translated(0, verticalScrollBar()->value());
        top = i == 0 ? r.top() : std::min(top, r.top());
        // QRect::bottom() is the last pixel inside, hence the + 1: unscrolled lines at 0..19 and
        // 20..39 give 40, plus the frame twice. An empty list yields the frame alone.
        bottom = std::max(bottom, r.bottom() + 1);
    }
    return bottom - top + 2 * frameWidth();
}

void T_AttachListView::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the selection is up to date before drag_ learns of the press.
    QListWidget::mousePressEvent(event);
    if (DragEnabled)
        drag_.TrackMouseDown(event->button(), event->position().toPoint());
}

void T_AttachListView::mouseMoveEvent(QMouseEvent* event)
{
    if (DragEnabled && drag_.StartPoint() != QPoint(-1, -1)) {
        // The list's own handling would select the rows swept over instead.
        try {
            // Qt does not support exceptions leaving an event handler, so one thrown during the
            // drag ends here.
            drag_.TrackMouseMove(event->buttons(), event->position().toPoint());
        } catch (...) {
        }
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void T_AttachListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

void T_AttachListView::contextMenuEvent(QContextMenuEvent* event)
{
    if (PopupMenu)
        PopupMenu->popup(event->globalPos());
    // Accepted even without a menu, so the event does not travel on to the parent widget.
    event->accept();
}

void T_AttachListView::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    // Read at show time because the top-level window can change when the list is put into another
    // parent.
    drag_.Handle = window();
}

void T_AttachListView::QueryDrop(Qt::DropAction effect, bool& cancel)
{
    cancel = false;
    if (OverProgram && OverProgram())
        return;
    if (OnDropOutside) {
        // Starts as true, so a handler that leaves it untouched lets the drop proceed.
        bool accept = true;
        OnDropOutside(this, effect, accept);
        cancel = !accept;
    }
}

} // namespace orrelin
