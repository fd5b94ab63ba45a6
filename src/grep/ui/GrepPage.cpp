/*
 * Shows the hits of a search as a list above a preview of the selected hit's text, and runs the
 * search that fills them. RunSearch() executes the dialog, empties the old results and lets the
 * progress window add hits to one vector, which the list model reads by reference and follows
 * through Sync(). Selecting a row fills the preview and marks the hit there, while a double click
 * or Enter asks the owner to open it. The settings object is shared with the owner, and a preview
 * height set early waits until the page is visible.
 */
#include "grep/ui/GrepPage.h"

#include "automation/bmRegExp.h"
#include "grep/GrepSettings.h"
#include "grep/HandOver.h"
#include "grep/ui/GrepDialog.h"
#include "grep/ui/GrepProgress.h"
#include "grep/ui/Utf8Text.h"
#include "myVCL/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/RowChange.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace orrelin::grep {

using namespace win::literals;

namespace {

// Text for the preview: one line break per CR LF, as the text box holds them.
QString PreviewText(std::string_view sjis)
{
    // ShowSelected() also measures text with this function, so its result must match the
    // characters the text box counts: "ab\r\ncd" is 6 bytes but 5 positions.
    QString text = win::SjisToQString(sjis);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

// The hits as rows: file, node, found text.
class THitModel : public QAbstractTableModel {
public:
    THitModel(const std::vector<T_FindItem>& hits, const T_GrepIniFile& settings, QObject* parent)
        : QAbstractTableModel(parent), hits_(hits), settings_(settings)
    {
    }

    // Reports the rows already announced to the view, not the size of the vector, which may be
    // ahead until Sync() runs. A valid parent is a row, and rows have no children in this flat
    // list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const names[] = {"ファイル", "ノード", "検出文字列"};
        return section >= 0 && section < 3 ? Q(names[section]) : QVariant();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The bound is shown_, not the vector's size, so whoever shortens the vector must call
        // Sync() before the view asks for data again.
        if (!index.isValid() || index.row() >= shown_ || role != Qt::DisplayRole)
            return {};
        const T_FindItem& hit = hits_[static_cast<size_t>(index.row())];
        // Read afresh for each cell, so a changed option takes effect with the next repaint and
        // the hits need no new search.
        const TGrepSysOptions o = settings_.SysOpts;
        switch (index.column()) {
        case 0:
            return win::SjisToQString(o.Contains(TGrepSysOption::eSYS_FULLPATH) ? hit.FileName() : hit.ShortFileName());
        case 1:
            return win::SjisToQString(o.Contains(TGrepSysOption::eSYS_FULLNODE) ? hit.NodePath() + "\\" + hit.NodeTitle()
                                                                              : hit.NodeTitle());
        default:
            if (lines_ > 1)
                return PreviewText(HitLines(hit, lines_));
            // A hit that spans lines is joined to fit a row of one line: "a\r\nb" becomes "a\nb"
            // and then "a b".
            return PreviewText(hit.FoundText).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
    }

    int LineCount() const { return lines_; }
    // Rows change their content and height: the view lays them out again, keeping the selection.
    void SetLineCount(int lines)
    {
        if (lines == lines_)
            return;
        emit layoutAboutToBeChanged();
        lines_ = lines;
        emit layoutChanged();
    }

    // The list shows as many rows as there are hits now.
    void Sync()
    {
        const int count = static_cast<int>(hits_.size());
        // New hits are appended, so growth is announced as an insertion at the end, which keeps
        // the selection and the scroll position. From 4 to 5 hits this inserts row 4 alone. A
        // shorter vector means other contents, and the reset drops whatever the view held. An
        // equal count announces nothing.
        if (count > shown_) {
            beginInsertRows({}, shown_, count - 1);
            shown_ = count;
            endInsertRows();
        } else if (count < shown_) {
            beginResetModel();
            shown_ = count;
            endResetModel();
        }
    }
    void Repaint()
    {
        // Without rows, index(-1, 2) would be invalid, so an empty list sends no signal.
        if (shown_ > 0)
            emit dataChanged(index(0, 0), index(shown_ - 1, 2));
    }

private:
    const std::vector<T_FindItem>& hits_;
    const T_GrepIniFile& settings_;
    int shown_ = 0;
    int lines_ = 1;
};

// Rows as tall as the lines the list shows per hit.
class THitDelegate : public QStyledItemDelegate {
public:
    THitDelegate(const THitModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // For several lines the height follows from the font and the line count: 3 lines at a spacing
    // of 15 need 3 * 15 + 2 * 2 = 49 pixels. The base height wins when it is larger, and a single
    // line keeps it unchanged.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int lines = model_.LineCount();
        if (lines > 1)
            size.setHeight(std::max(size.height(), option.fontMetrics.lineSpacing() * lines + 2 * kRowPadding));
        return size;
    }

private:
    static constexpr int kRowPadding = 2;
    const THitModel& model_;
};

TfraPage::TfraPage(T_GrepIniFile& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splView = new QSplitter(Qt::Vertical, this);
    lvwList = new QTreeView(splView);
    model_ = new THitModel(hits_, settings_, this);
    lvwList->setModel(model_);
    lvwList->setItemDelegate(new THitDelegate(*model_, lvwList));
    lvwList->setRootIsDecorated(false);
    // The view measures one row and uses its height for all of them, which saves work on long
    // lists but requires that the delegate does not give rows different heights.
    lvwList->setUniformRowHeights(true);
    lvwList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwList->setTextElideMode(Qt::ElideMiddle);
    lvwList->header()->setSectionsClickable(false);
    lvwList->setColumnWidth(0, 120);
    lvwList->setColumnWidth(1, 120);
    lvwList->setColumnWidth(2, 100);
    // Sends the list's key presses through eventFilter() before the list itself handles them.
    lvwList->installEventFilter(this);
    richView = new QTextEdit(splView);
    richView->setReadOnly(true);
    richView->setFrameShape(QFrame::NoFrame);
    splView->addWidget(lvwList);
    splView->addWidget(richView);
    splView->setStretchFactor(0, 1);
    layout->addWidget(splView);
    // Qt sends splitterMoved when the handle is dragged, not for setSizes(), so the correction
    // made in KeepViewInFrame() does not call itself again.
    connect(splView, &QSplitter::splitterMoved, this, vcl::GuardedSlot([this] { KeepViewInFrame(); }));
    vcl::OnRowChange(lvwList, this, [this] { ShowSelected(); });
    connect(lvwList, &QTreeView::doubleClicked, this, vcl::GuardedSlot([this] {
        if (SelectedIndex() >= 0 && OnOpen)
            OnOpen();
    }));
}

TfraPage::~TfraPage() = default;

bool TfraPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvwList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (SelectedIndex() >= 0 && OnOpen)
                OnOpen();
            // Enter is consumed even without a selected row, so the list's own handling of the key
            // never runs.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The current row alone is not enough, since it can be current without being selected; callers get
// -1 then, just as for an empty list.
int TfraPage::SelectedIndex() const
{
    const QModelIndex index = lvwList->currentIndex();
    return index.isValid() && lvwList->selectionModel()->isSelected(index) ? index.row() : -1;
}

void TfraPage::ShowSelected()
{
    const int row = SelectedIndex();
    if (row < 0 || row >= static_cast<int>(hits_.size())) {
        // Only a selection lost clears the status: the list taking the focus makes a row
        // current without selecting it, and the status then still says what the run found.
        if (!hitShown_)
            return;
        hitShown_ = false;
        richView->clear();
        if (OnStatus)
            OnStatus({});
        return;
    }
    const T_FindItem& hit = hits_[static_cast<size_t>(row)];
    hitShown_ = true;
    const std::string_view text = hit.NodeText();
    richView->setPlainText(PreviewText(text));
    // A hit in the name has no place in the text, so the preview stays at its start with nothing
    // marked.
    if (!hit.NameHit) {
        // The hit's bytes counted as the characters the text box holds.
        const auto start = static_cast<size_t>(std::min<int64_t>(hit.SelStart, static_cast<int64_t>(text.size())));
        // Clamped because substr() throws when its start lies past the end. In a text of 10 bytes,
        // a hit at 8 with length 5 would end at 13 and is cut to 10.
        const auto end = static_cast<size_t>(std::min<int64_t>(hit.SelStart + hit.SelLength, static_cast<int64_t>(text.size())));
        // Converts the text before the hit and takes its length, since byte offsets differ from
        // positions at double-byte characters and line breaks. In "ab\r\ncd" a hit at byte 4 with
        // length 2 gives from 3 and to 5, which marks "cd".
        const int from = static_cast<int>(PreviewText(text.substr(0, start)).size());
        const int to = static_cast<int>(PreviewText(text.substr(0, end)).size());
        QTextCursor cursor(richView->document());
        // The first call puts the anchor at the start of the hit; the second moves only the
        // cursor, which makes the selection.
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        richView->setTextCursor(cursor);
        richView->ensureCursorVisible();
    }
    if (OnStatus)
        OnStatus(win::SjisToQString(hit.FileName()));
}

// Creates the dialog on first use and keeps it, so size and position are set once and later
// searches reopen it where it was left.
TfrmGrep* TfraPage::SearchDialog()
{
    if (!dialog_) {
        dialog_ = std::make_unique<TfrmGrep>(settings_, window());
        // Only the size is taken from the stored bounds, raised to the dialog's minimum where
        // needed. A right edge below 1 counts as nothing stored.
        if (settings_.GrepBounds.Right >= 1) {
            const vcl::TRect& r = settings_.GrepBounds;
            dialog_->resize(std::max(r.Width(), dialog_->minimumWidth()), std::max(r.Height(), dialog_->minimumHeight()));
        }
        // Centred over the main window, kept on the screen.
        const QRect frame = window()->frameGeometry();
        const vcl::TPoint at = CalcCenteredPos(vcl::TRect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
                                               dialog_->width(), dialog_->height());
        dialog_->move(at.X, at.Y);
    }
    return dialog_.get();
}

// Returns the dialog's result, not the outcome of the run: a search that finds nothing or fails on
// its expression still returns Accepted. On cancel the old hits remain untouched.
int TfraPage::RunSearch()
{
    TfrmGrep* dialog = SearchDialog();
    const int result = dialog->Execute();
    const QRect frame = dialog->geometry();
    // Stored before the result is looked at, so a dialog resized and then cancelled keeps its size
    // as well.
    settings_.GrepBounds = {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
    if (result != QDialog::Accepted)
        return result;
    if (OnSearchAccepted)
        OnSearchAccepted();
    // Cleared while the rows still exist, because this tells the listeners that the selection is
    // gone; the model reset in Sync() clears it without a signal.
    lvwList->clearSelection();
    hits_.clear();
    skipped_.clear();
    model_->Sync();
    richView->clear();
    hitShown_ = false;
    if (OnStatus)
        OnStatus({});

    T_GrepRequest request{settings_.FindData, settings_.FileData, settings_.FuzzyData};
    TfrmProgress progress(window());
    progress.OnHit = [this](const T_FindItem& hit) {
        hits_.push_back(hit);
        // Called for each hit, so the list grows during the run.
        model_->Sync();
    };
    try {
        progress.Execute(request, Threads);
    } catch (const ERegExpParser& e) {
        // The expression could not be parsed. The list stays as it is, and neither the skipped
        // files nor OnSearchDone are reported.
        vcl::MessageDlg(RegExpErrorMessage(e), vcl::mtError, {vcl::mbOK});
        return result;
    }
    skipped_ = progress.Skipped();
    // Of the run's file data only this choice is taken back into the settings, where the next
    // dialog finds it.
    settings_.FileData.SkipPassword = progress.FileData().SkipPassword;
    // Before OnSearchDone, so the message has been closed by the time the owner brings its window
    // forward.
    ReportSkipped();
    if (OnSearchDone)
        OnSearchDone();
    // The focused hit's file; without one, what the run found.
    if (OnStatus)
        OnStatus(SelectedIndex() >= 0 ? win::SjisToQString(hits_[static_cast<size_t>(SelectedIndex())].FileName())
                 : hits_.empty()      ? Q("見つかりませんでした")
                                      : QString::number(hits_.size()) + Q(" 件"));
    return result;
}

void TfraPage::ReportSkipped()
{
    if (skipped_.empty())
        return;
    std::string text = std::to_string(skipped_.size()) + " 個のファイルを検索できませんでした。"_sj;
    // Keeps the message box to a usable height: with 23 skipped files the first line gives the
    // full count, 20 are listed and "..." follows; with exactly 20 there are no dots.
    constexpr size_t kListed = 20;
    for (size_t i = 0; i < skipped_.size() && i < kListed; ++i)
        text += "\n" + skipped_[i].FileName + ": " + skipped_[i].Message;
    if (skipped_.size() > kListed)
        text += "\n...";
    vcl::MessageDlg(text, vcl::mtWarning, {vcl::mbOK});
}

// True only when the start of the notebook program succeeded, which the main window relies on
// before closing itself. No selection returns false silently, a missing program after a message.
bool TfraPage::OpenHitInNotebook()
{
    const int row = SelectedIndex();
    if (row < 0)
        return false;
    const std::string ownFolder = win::SjisPath(QFile::encodeName(QCoreApplication::applicationDirPath()));
    const std::string program = NotebookProgramPath(settings_.NotebookProgram, ownFolder);
    if (!win::FileExists(program)) {
        vcl::MessageDlg(NotebookProgramMissingMessage(), vcl::mtError, {vcl::mbOK});
        return false;
    }
    return StartNotebookProgram(program, hits_[static_cast<size_t>(row)]);
}

// The counterpart of SetColumnWidths(): the initial widths give "120,120,100".
std::string TfraPage::ColumnWidthsText() const
{
    vcl::TStringList items;
    for (int c = 0; c < 3; ++c)
        items.Add(std::to_string(lvwList->columnWidth(c)));
    return items.CommaText();
}

// A text without exactly three entries is ignored as a whole, whereas a bad entry costs only its
// own column: "150,x,90" sets the first and third and leaves the second.
void TfraPage::SetColumnWidths(const std::string& text)
{
    vcl::TStringList items;
    items.SetCommaText(text);
    if (items.Count() != 3)
        return;
    for (int c = 0; c < 3; ++c) {
        const int width = vcl::StrToIntDef(items.Strings(c), -1);
        if (width > 0)
            lvwList->setColumnWidth(c, width);
    }
}

// A hidden page has no meaningful layout, so the remembered height is returned; closing the tool
// before it was shown then saves the same value again.
int TfraPage::ViewHeight() const { return isVisible() ? richView->height() : viewHeight_; }

void TfraPage::SetViewHeight(int height)
{
    if (height < kViewMinHeight)
        return;
    viewHeight_ = height;
    if (!isVisible()) {
        // The splitter shares out its height anew when it first shows.
        viewHeightPending_ = true;
        return;
    }
    // With a splitter of 400, a handle of 5 and a height of 120, the list gets 395 - 120 = 275.
    // The maximum keeps the list's share from going negative when the splitter is lower than the
    // height asked for.
    const int total = std::max(splView->height() - splView->handleWidth(), height);
    splView->setSizes({total - height, height});
    KeepViewInFrame();
}

// Can be negative on a very low page, so the caller raises it to 0.
int TfraPage::ViewLimit() const { return height() - kListMinHeight; }

// Applies a waiting height first and limits it afterwards, so a height stored from a taller window
// cannot push the list below its minimum. The waiting height is used once; after that the user's
// own splitter position counts.
void TfraPage::KeepViewInFrame()
{
    if (viewHeightPending_ && isVisible()) {
        viewHeightPending_ = false;
        const int total = splView->height() - splView->handleWidth();
        splView->setSizes({std::max(total - viewHeight_, 0), viewHeight_});
    }
    const int limit = std::max(ViewLimit(), 0);
    if (richView->height() > limit) {
        const int total = splView->height() - splView->handleWidth();
        splView->setSizes({std::max(total - limit, 0), limit});
    }
    // A taller preview can cover the current row, so it is scrolled back into sight.
    if (lvwList->currentIndex().isValid())
        lvwList->scrollTo(lvwList->currentIndex());
}

void TfraPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // After the splitter has laid out its panes in the new size.
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { KeepViewInFrame(); }), Qt::QueuedConnection);
}

void TfraPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Queued as in resizeEvent, because the waiting height would otherwise be lost when the
    // splitter first lays out its panes.
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { KeepViewInFrame(); }), Qt::QueuedConnection);
}

// Values other than 3 count as 1, the same rule by which the main window ticks its menu.
void TfraPage::SetViewLineCount(int lines) { model_->SetLineCount(lines == 3 ? 3 : 1); }

void TfraPage::Refresh() { model_->Repaint(); }

} // namespace orrelin::grep
