/*
 * Lets the user pick a colour format and edit its words, brackets, comment marks and fonts.
 * ShowFormat loads one entry of work_ into the controls, the font members and brackets_;
 * StoreFormat writes them back to the entry that index_ names. StoreFormat therefore has to run
 * before index_ moves, before the name editor opens and before the copy goes to the caller.
 * filling_ keeps the combo box's signals from starting that round while code fills it. The rows of
 * the bracket list are empty and drawn from brackets_, so rows and vector must keep the same count
 * and order.
 */
#include "dialogs/ColorFmt.h"

#include "dialogs/Bracket.h"
#include "dialogs/ColorFmtTitle.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

// Each bracket in its own font: the opening string at the left edge, the closing one from the
// middle; the entry is as high as "Wg" in that font plus 2.
class BracketDelegate : public QStyledItemDelegate {
public:
    BracketDelegate(const T_BracketList& brackets, QObject* parent) : QStyledItemDelegate(parent), brackets_(brackets) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A negative row turns into a huge size_t, so this one comparison rejects both an invalid
        // index and a row beyond the vector.
        const size_t row = static_cast<size_t>(index.row());
        if (row >= brackets_.size())
            return;
        const T_Bracket& bracket = brackets_[row];
        QStyleOptionViewItem base = option;
        base.text.clear();
        // The rows carry no text, so the base class contributes only the background, the selection
        // and the focus mark; the two strings are drawn over it.
        QStyledItemDelegate::paint(painter, base, index);
        painter->save();
        painter->setFont(ToQFont(bracket.Font));
        const bool selected = option.state & QStyle::State_Selected;
        const QColor color = vcl::ToQColor(bracket.Font.Color);
        // A selected row gives up the bracket's own colour, which might not stand out against the
        // highlight. An invalid colour falls back to the palette's text colour.
        if (selected)
            painter->setPen(option.palette.color(QPalette::HighlightedText));
        else
            painter->setPen(color.isValid() ? color : option.palette.color(QPalette::Text));
        QRect left = option.rect;
        left.setWidth(option.rect.width() / 2);
        QRect right = option.rect;
        // The halves meet without a gap at an odd width too: 201 pixels give a left part of 100
        // and a right part that starts at offset 100 and keeps 101.
        right.setLeft(option.rect.left() + option.rect.width() / 2);
        painter->drawText(left, Qt::AlignLeft | Qt::AlignVCenter, Q(bracket.LeftStr));
        painter->drawText(right, Qt::AlignLeft | Qt::AlignVCenter, Q(bracket.RightStr));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const size_t row = static_cast<size_t>(index.row());
        if (row >= brackets_.size())
            return QStyledItemDelegate::sizeHint(option, index);
        T_Font font = brackets_[row].Font;
        // The height is measured with the style cleared, so bold or italic does not change it. A
        // text height of 15 gives a row of 17.
        font.Style = {};
        return {option.rect.width(), QFontMetrics(ToQFont(font)).size(0, QStringLiteral("Wg")).height() + 2};
    }

private:

    // A reference to the form's vector, not a copy: an edit shows at the next repaint, without a
    // new delegate. Only the vector object must stay in place; its elements may move.
    const T_BracketList& brackets_;
};

// Lines ended by CR LF as the memo shows them.
QString MemoText(const std::string& lines)
{
    // Used for text going into the memo only. On the way back toPlainText gives lines separated by
    // LF alone, and they are passed on like that.
    QString text = Q(lines);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

// Builds the controls, connects them and then shows "no format", so that the handlers find every
// control in place and the form is consistent before Execute brings a list.
TfrmColorFmt::TfrmColorFmt(QWidget* owner) : T_ModalForm(owner, "定型色付け編集 for RichEdit"_sj, owner)
{
    lblTitle = new vcl::TLabel(Q("設定名(&N)："_sj), this);
    cmbTitle = new QComboBox(this);
    lblTitle->setBuddy(cmbTitle);
    spbTitleEdit = MakeToolButton("spbTitleEdit", "編集..."_sj);

    pnlClient = new QWidget(this);
    pnlClient->setAutoFillBackground(true);
    lblNone = new vcl::TLabel(Q("未登録"_sj), pnlClient);
    lblNone->setAlignment(Qt::AlignCenter);
    PageControl1 = new QTabWidget(pnlClient);

    // The page is created without a parent; addTab below hands it to the tab control, which then
    // owns it. The other two pages work the same way.
    auto* strong = new QWidget;
    memoStrong = new QPlainTextEdit(strong);
    memoStrong->setLineWrapMode(QPlainTextEdit::NoWrap);
    spbStrong = MakeToolButton("spbStrong", "フォント(&F).."_sj, strong);
    spbStrongSort = MakeToolButton("spbStrongSort", "ソート(&S)"_sj, strong);
    chkStrongCase = new QCheckBox(Q("大小文字を区別する(&C)"_sj), strong);
    auto* strongButtons = new QHBoxLayout;
    strongButtons->addWidget(spbStrong);
    strongButtons->addWidget(spbStrongSort);
    strongButtons->addWidget(chkStrongCase);
    strongButtons->addStretch();
    auto* strongLayout = new QVBoxLayout(strong);
    strongLayout->addWidget(memoStrong, 1);
    strongLayout->addLayout(strongButtons);
    PageControl1->addTab(strong, Q("強調文字列"_sj));

    auto* brackets = new QWidget;
    lstBracket = new QListWidget(brackets);
    // The view does not take ownership of a delegate, so the list is also made its parent and
    // deletes it.
    lstBracket->setItemDelegate(new BracketDelegate(brackets_, lstBracket));
    spbBracketAdd = MakeToolButton("spbBracketAdd", "追加(&A)..."_sj, brackets);
    spbBracketEdit = MakeToolButton("spbBracketEdit", "編集(&R)..."_sj, brackets);
    spbBracketDel = MakeToolButton("spbBracketDel", "削除(&D)"_sj, brackets);
    pnlBracketFont = new vcl::TLabel(brackets);
    auto* bracketButtons = new QHBoxLayout;
    for (QToolButton* b : {spbBracketAdd, spbBracketEdit, spbBracketDel})
        bracketButtons->addWidget(b);
    bracketButtons->addWidget(pnlBracketFont, 1);
    auto* bracketLayout = new QVBoxLayout(brackets);
    bracketLayout->addWidget(lstBracket, 1);
    bracketLayout->addLayout(bracketButtons);
    PageControl1->addTab(brackets, Q("囲み文字列"_sj));

    auto* other = new QWidget;
    edtLineCmt1 = new QLineEdit(QStringLiteral("//"), other);
    edtLineCmt2 = new QLineEdit(other);
    lblUrl = new vcl::TLabel(QStringLiteral("http://www.example.com/"), other);
    spbUrl = MakeToolButton("spbUrl", "フォント(&U).."_sj, other);
    spbLineCmt1 = MakeToolButton("spbLineCmt1", "フォント(&1).."_sj, other);
    spbLineCmt2 = MakeToolButton("spbLineCmt2", "フォント(&2).."_sj, other);
    auto* cmt1Label = new vcl::TLabel(Q("行コメント１(&L)："_sj), other);
    // The label's access key moves the focus to its buddy, the edit field.
    cmt1Label->setBuddy(edtLineCmt1);
    auto* cmt2Label = new vcl::TLabel(Q("行コメント２(&M)："_sj), other);
    cmt2Label->setBuddy(edtLineCmt2);
    auto* grid = new QGridLayout(other);
    grid->addWidget(new vcl::TLabel(Q("URL："_sj), other), 0, 0);
    grid->addWidget(lblUrl, 0, 1);
    grid->addWidget(spbUrl, 0, 2);
    grid->addWidget(cmt1Label, 1, 0);
    grid->addWidget(edtLineCmt1, 1, 1);
    grid->addWidget(spbLineCmt1, 1, 2);
    grid->addWidget(cmt2Label, 2, 0);
    grid->addWidget(edtLineCmt2, 2, 1);
    grid->addWidget(spbLineCmt2, 2, 2);
    grid->setRowStretch(3, 1);
    PageControl1->addTab(other, Q("コメント・他"_sj));

    auto* clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    // The label and the pages share this area; ShowFormat makes exactly one of them visible.
    clientLayout->addWidget(lblNone, 1);
    clientLayout->addWidget(PageControl1, 1);

    // Only a choice by the user may store and switch. While filling_ is set, index_ and the combo
    // box do not belong together yet.
    connect(cmbTitle, &QComboBox::currentIndexChanged, this, vcl::GuardedSlot([this] {
        if (!filling_)
            cmbTitleChange();
    }));
    connect(spbTitleEdit, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbTitleEditClick(); }));
    connect(spbStrongSort, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbStrongSortClick(); }));
    // Each font button ties one font member to the control that previews it. ChooseFont changes
    // that member, and StoreFormat later copies it into the format.
    connect(spbStrong, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ChooseFont(strongFont_, *memoStrong); }));
    connect(spbUrl, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ChooseFont(urlFont_, *lblUrl); }));
    connect(spbLineCmt1, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { ChooseFont(cmt1Font_, *edtLineCmt1); }));
    connect(spbLineCmt2, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { ChooseFont(cmt2Font_, *edtLineCmt2); }));
    connect(spbBracketAdd, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbBracketAddClick(); }));
    connect(spbBracketEdit, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbBracketEditClick(); }));
    connect(spbBracketDel, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbBracketDelClick(); }));
    connect(lstBracket, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { UpdateBracketButtons(); }));

    auto* top = new QHBoxLayout;
    top->addWidget(lblTitle);
    top->addWidget(cmbTitle, 1);
    top->addWidget(spbTitleEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pnlClient, 1);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    resize(420, 340);
    ShowFormat(-1);
}

int TfrmColorFmt::Execute(T_ColorFmtList& list, int index)
{
    PageControl1->setCurrentIndex(0);
    // From here on the dialog touches only work_, so leaving without OK needs no undo. index_ is
    // reset because the controls may still hold a format from an earlier run.
    work_.Assign(list);
    index_ = -1;
    FillTitles();
    // An index out of range falls back to the first format: 5 in a list of three shows 0, and an
    // empty list gives -1.
    const int shown = index >= 0 && index < work_.Count() ? index : (work_.Count() > 0 ? 0 : -1);
    filling_ = true;
    cmbTitle->setCurrentIndex(shown);
    filling_ = false;
    ShowFormat(shown);
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk) {
        // The format on display exists only in the controls until now; without this call its
        // latest edits would be missing from the list handed back.
        StoreFormat();
        list.Assign(work_);
    }
    return result;
}

void TfrmColorFmt::FillTitles()
{
    // clear() and the first addItem both change the current index and so emit the signal. The flag
    // stops them from storing the controls into a format.
    filling_ = true;
    cmbTitle->clear();
    for (int i = 0; i < work_.Count(); ++i)
        cmbTitle->addItem(Q(work_.GetItem(i).Title));
    filling_ = false;
}

void TfrmColorFmt::cmbTitleChange()
{
    // index_ still names the format being left while the combo box already names the new one, so
    // storing has to come first.
    StoreFormat();
    ShowFormat(cmbTitle->currentIndex());
}

void TfrmColorFmt::ShowFormat(int index)
{
    // Everything outside the list becomes -1, which the rest of the form takes as "nothing on
    // display".
    index_ = index >= 0 && index < work_.Count() ? index : -1;
    const bool any = index_ >= 0;
    PageControl1->setVisible(any);
    lblNone->setVisible(!any);
    pnlClient->setBackgroundRole(any ? QPalette::Button : QPalette::Dark);
    // The other controls and fonts keep their old contents here: the pages are hidden, and
    // StoreFormat returns while index_ is -1.
    if (!any) {
        brackets_.clear();
        FillBrackets();
        return;
    }
    const T_ColorFmt& f = work_.GetItem(index_);
    // brackets_ is replaced before the rows are rebuilt, because FillBrackets takes the row count
    // from it.
    brackets_ = f.Brackets;
    FillBrackets();
    cmt1Font_ = f.LineCmt1Font;
    cmt2Font_ = f.LineCmt2Font;
    ShowInFont(*edtLineCmt1, cmt1Font_);
    ShowInFont(*edtLineCmt2, cmt2Font_);
    edtLineCmt1->setText(Q(f.LineCmt1));
    edtLineCmt2->setText(Q(f.LineCmt2));
    strongFont_ = f.StrongFont;
    ShowInFont(*memoStrong, strongFont_);
    memoStrong->setPlainText(MemoText(f.StrongsText()));
    chkStrongCase->setChecked(f.Strongs.CaseSensitive());
    urlFont_ = f.UrlFont;
    ShowInFont(*lblUrl, urlFont_);
}

void TfrmColorFmt::StoreFormat()
{
    if (index_ < 0 || index_ >= work_.Count())
        return;
    // A reference into work_, so the assignments below change the working copy itself. The
    // caller's list is not involved.
    T_ColorFmt& f = work_.GetItem(index_);
    f.LineCmt1Font = cmt1Font_;
    f.LineCmt1 = win::QStringToSjis(edtLineCmt1->text());
    f.LineCmt2Font = cmt2Font_;
    f.LineCmt2 = win::QStringToSjis(edtLineCmt2->text());
    f.StrongFont = strongFont_;
    // The case setting is in place before the words are handed over.
    f.Strongs.SetCaseSensitive(chkStrongCase->isChecked());
    // Trim works on the whole text: blank lines at the start and the end disappear, those between
    // words stay.
    f.SetStrongsText(vcl::Trim(win::QStringToSjis(memoStrong->toPlainText())));
    f.UrlFont = urlFont_;
    f.Brackets = brackets_;
}

void TfrmColorFmt::spbTitleEditClick()
{
    // The name editor works on work_ directly and can save a format to a file, so the edits on
    // display must be in there first.
    StoreFormat();
    // The position may change in the name editor, the Id does not. If the format with Id 7 moves
    // from index 2 to 1, IndexOfId(7) finds it at 1.
    const int32_t id = index_ >= 0 ? work_.GetItem(index_).Id : -1;
    TfrmColorFmtTitle titles(this);
    // Any result but mrOk means the list was left as it was, so the titles and the display still
    // fit.
    if (titles.Execute(work_, index_) != vcl::mrOk)
        return;
    FillTitles();
    int again = work_.IndexOfId(id);
    // The format shown before was deleted, or there was none: the first one takes its place, if
    // there is one.
    if (again < 0)
        again = work_.Count() > 0 ? 0 : -1;
    filling_ = true;
    cmbTitle->setCurrentIndex(again);
    filling_ = false;
    // The old index may name another format now: it is not stored again.
    ShowFormat(again);
}

void TfrmColorFmt::spbStrongSortClick()
{
    vcl::TStringList lines;
    // These settings act while lines are added, so they come before the first Add. With the case
    // box clear, "If" and "if" count as the same word and the one added first stays.
    lines.SetCaseSensitive(chkStrongCase->isChecked());
    lines.SetSorted(true);
    lines.SetDuplicates(vcl::TDuplicates::dupIgnore);
    vcl::TStringList text;
    text.SetText(vcl::Trim(win::QStringToSjis(memoStrong->toPlainText())));
    for (int i = 0; i < text.Count(); ++i)
        lines.Add(text[i]);
    // Blank lines are duplicates of each other, so at most one is left, and it sorts to the front.
    // The lines "b", "", "a", "b" become "", "a", "b" and then "a", "b". The result goes to the
    // memo only; the format gets it with the next StoreFormat.
    if (lines.Count() > 0 && lines[0].empty())
        lines.Delete(0);
    memoStrong->setPlainText(MemoText(lines.Text()));
}

void TfrmColorFmt::ChooseFont(T_Font& font, QWidget& control)
{
    // `font` is one of the form's font members, so an accepted choice is kept there and the
    // control follows it.
    if (ChooseColorFmtFont(this, font))
        ShowInFont(control, font);
}

void TfrmColorFmt::FillBrackets()
{
    lstBracket->clear();
    // One empty row for each bracket; the delegate finds its strings and font by the row number.
    for (size_t i = 0; i < brackets_.size(); ++i)
        lstBracket->addItem(QString());
    // Rebuilding leaves no row current. The direct call disables the buttons and clears the font
    // text even if no row change is signalled.
    UpdateBracketButtons();
}

void TfrmColorFmt::UpdateBracketButtons()
{
    const int i = lstBracket->currentRow();
    // The row is checked against brackets_ and not only for -1, because deleting shortens the
    // vector before the list loses its row, and this method can be called in between.
    const bool selected = i >= 0 && static_cast<size_t>(i) < brackets_.size();
    spbBracketEdit->setEnabled(selected);
    spbBracketDel->setEnabled(selected);
    if (!selected) {
        pnlBracketFont->clear();
        return;
    }
    const T_Font& font = brackets_[static_cast<size_t>(i)].Font;
    pnlBracketFont->setText(Q(FontDescription(font)));
    QPalette palette = pnlBracketFont->palette();
    const QColor color = vcl::ToQColor(font.Color);
    if (color.isValid())
        palette.setColor(QPalette::WindowText, color);
    pnlBracketFont->setPalette(palette);
}

void TfrmColorFmt::spbBracketAddClick()
{
    // Without a format on display StoreFormat would never pick the new bracket up.
    if (index_ < 0)
        return;
    T_Bracket bracket;
    TfrmBracket dialog(this);
    if (dialog.Execute(bracket) != vcl::mrOk)
        return;
    brackets_.push_back(std::move(bracket));
    FillBrackets();
    // The new bracket is the last row: with three brackets after the push, row 2 becomes current,
    // which also enables the edit and delete buttons.
    lstBracket->setCurrentRow(static_cast<int>(brackets_.size()) - 1);
}

void TfrmColorFmt::spbBracketEditClick()
{
    const int i = lstBracket->currentRow();
    if (i < 0 || static_cast<size_t>(i) >= brackets_.size())
        return;
    TfrmBracket dialog(this);
    // The dialog gets the element itself, so an accepted edit needs no copying back.
    if (dialog.Execute(brackets_[static_cast<size_t>(i)]) != vcl::mrOk)
        return;
    // The row has no text that could change, so the view learns nothing of the edit. The height
    // comes from the bracket's font, hence a new layout first and a repaint after it.
    lstBracket->doItemsLayout();
    lstBracket->viewport()->update();
    UpdateBracketButtons();
}

void TfrmColorFmt::spbBracketDelClick()
{
    const int i = lstBracket->currentRow();
    if (i < 0 || static_cast<size_t>(i) >= brackets_.size())
        return;
    brackets_.erase(brackets_.begin() + i);
    // takeItem gives the row to the caller, who has to delete it.
    delete lstBracket->takeItem(i);
    // While the row is being taken out, the signal can report a row number from before the
    // removal. Deleting row 0 of three announces row 1, which is row 0 afterwards; this call reads
    // the settled number.
    UpdateBracketButtons();
}

} // namespace orrelin
