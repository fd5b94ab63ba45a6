#include "editors/EditEx.h"

#include "editors/LinkFinder.h"
#include "editors/RichEditEx.h"
#include "editors/heFountain.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygon>
#include <QStyleHints>

#include <utility>

namespace orrelin {

std::string LinkTextAt(std::string_view line, int position)
{
    int32_t start = 0;
    int32_t length = 0;
    if (position < 0 || !FindLinkAt(line, position, start, length) || start < 0 || length <= 0 ||
        static_cast<size_t>(start) + static_cast<size_t>(length) > line.size())
        return {};
    return std::string(line.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

std::string LinkFileName(std::string_view link, std::string_view notebookFolder)
{
    constexpr size_t kPrefix = 5;
    if (!(link.starts_with("file:") || link.starts_with("open:") || link.starts_with("exec:")))
        return {};
    std::string_view rest = link.substr(kPrefix);
    bool slashes = false;
    while (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
        slashes = true;
    }
    // "\" separates folders in links written elsewhere; a trail byte 0x5C of a double-byte
    // character stays as it is.
    std::string path;
    path.reserve(rest.size() + 1);
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (win::IsDBCSLeadByte(c) && i + 1 < rest.size()) {
            path += c;
            path += rest[++i];
        } else {
            path += c == '\\' ? '/' : c;
        }
    }
    if (path.empty())
        return {};
    if (path.front() == '.') {
        const std::string folder = notebookFolder.empty() ? std::string() : vcl::IncludeTrailingPathDelimiter(notebookFolder);
        return vcl::ExpandFileName(folder + path);
    }
    if (slashes && path.front() != '/')
        path.insert(path.begin(), '/');
    return path;
}

namespace {

// The left bar's cursor while a click there selects rows: the standard arrow mirrored, so that it
// points up and to the right, at the row it selects.
QCursor RowSelectCursor()
{
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    const int tip = kSize - 1;
    const QPolygon arrow({QPoint(tip, 0), QPoint(tip, 16), QPoint(tip - 4, 12), QPoint(tip - 7, 19),
                          QPoint(tip - 9, 18), QPoint(tip - 6, 11), QPoint(tip - 11, 11)});
    painter.drawPolygon(arrow);
    painter.end();
    return QCursor(pixmap, tip, 0);
}

} // namespace

T_EditEx::T_EditEx(QWidget* parent) : T_EditorEx(parent), rowSelectCursor_(RowSelectCursor())
{
    SetVisibleMode(T_eVisibleMode::eVM_CENTER);
    tripleClickTimer_.SetInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    tripleClickTimer_.OnTimer = [this] { tripleClickTimer_.SetEnabled(false); };
}

T_EditEx::~T_EditEx() = default;

std::string T_EditEx::GetLinkAt(QPoint point) const
{
    int row = 0;
    int col = 0;
    PointToRowCol(point, row, col);
    if (row < 0 || row >= RowCount())
        return {};
    int first = row;
    while (first > 0 && RowAttribute(first - 1) == 1)
        --first;
    int64_t position = 0;
    for (int r = first; r < row; ++r)
        position += static_cast<int64_t>(RowText(r).size());
    position += ColToChar(row, col);
    return LinkTextAt(LineText(RowToLine(row)), static_cast<int>(position));
}

std::string T_EditEx::GetLinkAtPos(int64_t position) const
{
    if (LineCount() == 0)
        return {};
    const int line = LineOfPos(position);
    return LinkTextAt(LineText(line), static_cast<int>(position - LineStart(line)));
}

void T_EditEx::OpenLink()
{
    SetSelLength(0);
    const int kind = TokenAtCaret();
    if (kind == TokenKind::Link) {
        const std::string text = vcl::TrimRight(GetLinkAtPos(CaretPos()));
        if (text.starts_with("http")) {
            if (OnNavigate)
                OnNavigate(text);
        } else if (OnLinkClick) {
            OnLinkClick(text, TokenKind::Link);
        }
    } else if (kind == TokenKind::Mail) {
        T_EditorEx::OpenLink();
    }
}

void T_EditEx::mouseMoveEvent(QMouseEvent* event)
{
    T_EditorEx::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    if (IsOverLeftbar(point)) {
        if (Caret().RowSelect)
            viewport()->setCursor(rowSelectCursor_);
        else if (LeftbarClickMarks)
            viewport()->setCursor(Qt::ArrowCursor);
    }
    if (!OnLinkHover)
        return;
    if (!IsOverLeftbar(point) && TokenAtPoint(point) == TokenKind::Link) {
        const std::string text = GetLinkAt(point);
        if (!text.empty() || hoverActive_)
            OnLinkHover(text);
        hoverActive_ = !text.empty();
    } else if (hoverActive_) {
        hoverActive_ = false;
        OnLinkHover(std::string());
    }
}

void T_EditEx::mousePressEvent(QMouseEvent* event)
{
    T_EditorEx::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        clicked_ = true;
}

void T_EditEx::mouseReleaseEvent(QMouseEvent* event)
{
    T_EditorEx::mouseReleaseEvent(event);
    // Qt follows the second press of a double click with the double click and then a release:
    // that release ends the double click and is no click of its own, else the triple-click test
    // would take it for the third click and select the line at once.
    if (event->button() == Qt::LeftButton && std::exchange(clicked_, false))
        AfterClick(event->position().toPoint());
}

void T_EditEx::AfterClick(QPoint point)
{
    if (LeftbarClickMarks && Leftbar().Visible && IsOverLeftbar(point)) {
        int row = 0;
        int col = 0;
        PointToRowCol(point, row, col);
        if (row >= TopRow() && row <= TopRow() + VisibleRows() && row >= 0 && row < RowCount()) {
            const int line = RowToLine(row);
            SetRowMark(line, !IsRowMarked(line));
        }
    }
    if (tripleClickTimer_.Enabled() && point.x() >= dblClickPos_.x() - 2 && point.x() < dblClickPos_.x() + 2 &&
        point.y() >= dblClickPos_.y() - 2 && point.y() < dblClickPos_.y() + 2 && LineCount() > 0) {
        // The line clicked on, where the click put the caret. The engine's own triple click may
        // have selected that line with its line break already, the caret then standing at the
        // start of the next line.
        int row = 0;
        int col = 0;
        PointToRowCol(point, row, col);
        if (row >= 0 && row < RowCount()) {
            const int line = RowToLine(row);
            SetSelection(LineStart(line), static_cast<int64_t>(LineText(line).size()));
        }
    }
}

void T_EditEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        clicked_ = false;
        tripleClickTimer_.Restart();
        dblClickPos_ = event->position().toPoint();
    }
    // A link under the mouse is opened later, at the caret, which the word selection leaves on
    // the word's first character.
    T_EditorEx::mouseDoubleClickEvent(event);
    if (left)
        SelectWordAt(event->position().toPoint());
}

void T_EditEx::SelectWordAt(QPoint point)
{
    if (IsOverLeftbar(point))
        return;
    const int64_t position = PosFromPoint(point);
    if (position < 0)
        return;
    const int line = LineOfPos(position);
    const int64_t lineStart = LineStart(line);
    const auto [from, to] = CharKindRun(LineText(line), static_cast<size_t>(position - lineStart));
    if (to > from)
        SetSelection(lineStart + static_cast<int64_t>(from), static_cast<int64_t>(to - from));
}

void T_EditEx::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // The engine's own Ctrl+L would cut the line; here it only centres the caret row.
    if (event->key() == Qt::Key_L && mods == Qt::ControlModifier) {
        ShowRow(Row(), T_eVisibleMode::eVM_FORCE);
        event->accept();
        return;
    }
    T_EditorEx::keyPressEvent(event);
}

void T_EditEx::focusOutEvent(QFocusEvent* event)
{
    if (killFocusLock_ > 0) {
        event->accept();
        return;
    }
    T_EditorEx::focusOutEvent(event);
}

bool T_EditEx::ShellPopup(QPoint point, QPoint globalPos)
{
    if (SelLength() != 0)
        return false;
    const int64_t position = PosFromPoint(point);
    if (position < 0)
        return false;
    SetSelStart(position);
    const std::string fileName = LinkFileName(GetLinkAt(point), NotebookFolder ? NotebookFolder() : std::string());
    if (fileName.empty() || !win::FileExists(fileName) || !OnShellMenu)
        return false;
    return OnShellMenu(fileName, globalPos);
}

void T_EditEx::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint point = event->pos();  // viewport coordinates, as for the mouse events
    if (ShellPopup(point, event->globalPos())) {
        event->accept();
        return;
    }
    if (popupMenu_) {
        popupMenu_->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
        popupMenu_->popup(event->globalPos());
        event->accept();
        return;
    }
    T_EditorEx::contextMenuEvent(event);
}

} // namespace orrelin
