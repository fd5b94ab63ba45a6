/*
 * Lets the user edit rich text export formats level by level, save them to their file and write a
 * notebook tree as RTF. The controls show one level of one format at a time; CurrentFormat and
 * CurrentItem point at the objects being shown, and edits reach them only through StoreFormat and
 * StoreItem. So each switch of level or format, each save and each export stores first and shows
 * or writes afterwards. The enabled state of the Apply button doubles as the mark for unsaved
 * changes, and an update counter keeps programmatic filling from setting it. A second dialog adds,
 * copies, renames, deletes and reorders formats on a working copy that replaces the list only on
 * OK.
 */
#include "storage/ui/RichExport.h"

#include "myVCL/ui/InputQueryEx.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/ui/RichEdit.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/RichExportWriter.h"
#include "storage/ui/Export.h"
#include "storage/ui/ExportProgress.h"
#include "storage/ui/FileDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

// Strips control characters and blanks from both ends. The unsigned casts matter: code page 932
// lead bytes are 0x81 and above and would be negative as signed char, hence "less than a blank". A
// trail byte is at least 0x40, so a double-byte character is never cut at the end.
std::string TrimBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return std::string(text);
}

QSpinBox* IndentBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, 255);
    box->setValue(0);
    return box;
}

// Holds the change handlers back while the dialog fills its controls.
struct Updating {
    int& count;
    explicit Updating(int& c) : count(c) { ++count; }
    ~Updating() { --count; }
};

} // namespace

TfrmRichExport::TfrmRichExport(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRichExport"));
    setWindowTitle(Q("リッチテキスト エクスポート"_sj));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* column = new QVBoxLayout(this);

    auto* north = new QHBoxLayout;
    auto* label6 = new vcl::TLabel(Q("書式名(&T)："_sj), this);
    cmbFormatName = new QComboBox(this);
    label6->setBuddy(cmbFormatName);
    btnFormatName = new QPushButton(Q("編集(&E)..."_sj), this);
    north->addWidget(label6);
    north->addWidget(cmbFormatName, 1);
    north->addWidget(btnFormatName);
    column->addLayout(north);

    tbsPage = new QTabBar(this);
    tbsPage->addTab(Q("ルート"_sj));
    // The tab index is used directly as the index into a format's Items, so there must be exactly
    // kLevels tabs with the root at 0.
    for (int i = 1; i < T_RichFormat::kLevels; ++i)
        tbsPage->addTab(QString::number(i));
    column->addWidget(tbsPage);

    auto* page = new QGridLayout;
    auto* label1 = new vcl::TLabel(Q("番号書式(&A)："_sj), this);
    cmbFormatNum = new QComboBox(this);
    // The position in this list is the value stored as FormatNum, so reordering the entries would
    // change the meaning of saved formats.
    for (const char* item : {"1,2,...", "１,２,...", "A,B,...", "Ａ,Ｂ,...", "a,b,...", "ａ,ｂ,...", "Ⅰ,Ⅱ,...", "ⅰ,ⅱ,..."})
        cmbFormatNum->addItem(QString::fromUtf8(item));
    label1->setBuddy(cmbFormatNum);
    auto* label4 = new vcl::TLabel(Q("タイトルインデント文字数(&I)："_sj), this);
    edtTitleIndent = IndentBox(this);
    label4->setBuddy(edtTitleIndent);
    auto* label5 = new vcl::TLabel(Q("本文インデント文字数(&N)："_sj), this);
    edtTextIndent = IndentBox(this);
    label5->setBuddy(edtTextIndent);
    page->addWidget(label1, 0, 0);
    page->addWidget(cmbFormatNum, 0, 1);
    page->addWidget(label4, 1, 0);
    page->addWidget(edtTitleIndent, 1, 1);
    page->addWidget(label5, 2, 0);
    page->addWidget(edtTextIndent, 2, 1);
    richEdit = new richedit::TRichEdit(this);
    richEdit->setObjectName(QStringLiteral("richEdit"));
    richEdit->SetDefaultFont("ＭＳ ゴシック"_sj, 9, 128);
    richEdit->SetWordWrap(false);
    richEdit->setMinimumHeight(60);
    page->addWidget(richEdit, 3, 0, 1, 2);
    auto* editButtons = new QHBoxLayout;
    btnFont = new QPushButton(Q("フォント(&F)..."_sj), this);
    spbParam = new QToolButton(this);
    spbParam->setText(Q("パラメータ(&M)..."_sj));
    editButtons->addWidget(btnFont);
    editButtons->addWidget(spbParam);
    editButtons->addStretch();
    page->addLayout(editButtons, 4, 0, 1, 2);
    chkNewPage = new QCheckBox(Q("先頭で改ページする(&P)"_sj), this);
    chkNewPage->setVisible(false);
    column->addLayout(page);

    pmnParam = new QMenu(this);
    // An empty caption stands for a separator. The first two characters of the others are the text
    // that pmnParamsClick inserts, so each has to begin with its two-character parameter.
    const std::string params[] = {"%N ノード番号"_sj, "", "%T ノードタイトル"_sj, "%U ユーザー定義文字列"_sj, "", "%0 ルートの番号"_sj};
    for (const std::string& caption : params) {
        if (caption.empty())
            pmnParam->addSeparator();
        else
            pmnParam->addAction(Q(caption));
    }
    for (int level = 1; level <= 8; ++level)
        pmnParam->addAction(Q(vcl::Format("%%%d レベル %d の番号"_sj, {level, level})));
    QObject::connect(pmnParam, &QMenu::triggered, this,
                     vcl::GuardedSlot([this](QAction* action) { pmnParamsClick(action->text()); }));
    QObject::connect(spbParam, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        richEdit->setFocus();
        pmnParam->popup(QCursor::pos());
    }));

    // The edit popup of the title editor.
    const auto addEditAction = [this](const std::string& caption, QKeySequence keys, std::function<void()> run) {
        auto* action = new QAction(Q(caption), richEdit);
        action->setShortcut(keys);
        // Limits the shortcuts to the time when the title editor itself has the focus, so Ctrl+C
        // or Ctrl+V in the other edits of the dialog is not taken over.
        action->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(action, &QAction::triggered, richEdit, std::move(run));
        richEdit->addAction(action);
        return action;
    };
    richEdit->setContextMenuPolicy(Qt::ActionsContextMenu);
    addEditAction("切り取り(&T)"_sj, QKeySequence::Cut, [this] { richEdit->CutToClipboard(); });
    addEditAction("コピー(&C)"_sj, QKeySequence::Copy, [this] { richEdit->CopyToClipboard(); });
    addEditAction("貼り付け(&P)"_sj, QKeySequence::Paste, [this] { richEdit->PasteFromClipboard(); });
    addEditAction("削除(&D)"_sj, QKeySequence(), [this] { richEdit->ClearSelection(); });
    auto* separator = new QAction(richEdit);
    separator->setSeparator(true);
    richEdit->addAction(separator);
    addEditAction("太字(&B)"_sj, QKeySequence(Qt::CTRL | Qt::Key_B), [this] { ToggleEffect(richedit::CFE_BOLD); });
    addEditAction("斜体(&I)"_sj, QKeySequence(Qt::CTRL | Qt::Key_I), [this] { ToggleEffect(richedit::CFE_ITALIC); });
    addEditAction("下線(&U)"_sj, QKeySequence(Qt::CTRL | Qt::Key_U), [this] { ToggleEffect(richedit::CFE_UNDERLINE); });

    chkNoRoot = new QCheckBox(Q("ルートは出力しない(&R)"_sj), this);
    column->addWidget(chkNoRoot);
    gruUserDef = new QGroupBox(Q("ユーザー定義文字列(&U)："_sj), this);
    auto* userDef = new QGridLayout(gruUserDef);
    const QFont gothic(Q("ＭＳ ゴシック"_sj));
    edtUserDefYes = new QLineEdit(gruUserDef);
    edtUserDefNo = new QLineEdit(gruUserDef);
    edtUserDefYes->setFont(gothic);
    edtUserDefNo->setFont(gothic);
    auto* lblYes = new vcl::TLabel(Q("配下ノードあり時(&Y)："_sj), gruUserDef);
    auto* lblNo = new vcl::TLabel(Q("配下ノードなし時(&H)："_sj), gruUserDef);
    lblYes->setBuddy(edtUserDefYes);
    lblNo->setBuddy(edtUserDefNo);
    userDef->addWidget(lblYes, 0, 0);
    userDef->addWidget(edtUserDefYes, 0, 1);
    userDef->addWidget(lblNo, 1, 0);
    userDef->addWidget(edtUserDefNo, 1, 1);
    column->addWidget(gruUserDef);
    auto* groupBox1 = new QGroupBox(Q("デフォルトフォント(&D)："_sj), this);
    auto* fontRow = new QHBoxLayout(groupBox1);
    lblDefaultFont = new vcl::TLabel(Q("ＭＳ ゴシック 9pt"_sj), groupBox1);
    btnDefaultFont = new QPushButton(Q("フォント(&G)..."_sj), groupBox1);
    fontRow->addWidget(lblDefaultFont, 1);
    fontRow->addWidget(btnDefaultFont);
    column->addWidget(groupBox1);

    auto* south = new QHBoxLayout;
    chkCurrentNode = new QCheckBox(Q("現在のノード配下のみ出力(&C)"_sj), this);
    btnApply = new QPushButton(Q("書式保存(&S)"_sj), this);
    btnSave = new QPushButton(Q("出力(&O)..."_sj), this);
    btnCancel = new QPushButton(Q("閉じる"_sj), this);
    btnSave->setDefault(true);
    south->addWidget(chkCurrentNode);
    south->addStretch();
    south->addWidget(btnApply);
    south->addWidget(btnSave);
    south->addWidget(btnCancel);
    column->addLayout(south);

    // One handler for every control whose value belongs to the format. The box for exporting only
    // the current node is left out, since it is an option of the output and is not stored.
    const auto changed = [this] { ctrlChange(); };
    richEdit->OnChange = changed;
    QObject::connect(edtTitleIndent, &QSpinBox::valueChanged, this, changed);
    QObject::connect(edtTextIndent, &QSpinBox::valueChanged, this, changed);
    QObject::connect(cmbFormatNum, &QComboBox::currentIndexChanged, this, changed);
    QObject::connect(chkNewPage, &QCheckBox::toggled, this, changed);
    QObject::connect(chkNoRoot, &QCheckBox::toggled, this, changed);
    QObject::connect(edtUserDefYes, &QLineEdit::textChanged, this, changed);
    QObject::connect(edtUserDefNo, &QLineEdit::textChanged, this, changed);
    QObject::connect(tbsPage, &QTabBar::currentChanged, this,
                     vcl::GuardedSlot([this](int index) { tbsPageChange(index); }));
    // The activated signal comes only from a choice by the user, so setting the index in
    // RefillNames does not trigger a store. The tab bar's currentChanged above also comes from
    // code, which is why tbsPageChange checks the update counter.
    QObject::connect(cmbFormatName, &QComboBox::activated, this,
                     vcl::GuardedSlot([this](int index) { cmbFormatNameChange(index); }));
    QObject::connect(btnFormatName, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnFormatNameClick(); }));
    QObject::connect(btnDefaultFont, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnDefaultFontClick(); }));
    QObject::connect(btnFont, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnFontClick(); }));
    QObject::connect(btnApply, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnApplyClick(); }));
    QObject::connect(btnSave, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnSaveClick(); }));
    QObject::connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnCancelClick(); }));
    resize(426, 330);
    CenterCommonDialog(*this, owner);
}

// Prepares the dialog for a fresh run and shows it. The formats are read from the file each time,
// so edits left unsaved in an earlier run are dropped here.
int TfrmRichExport::Execute(const std::string& formatFile, T_TreeNode* startNode)
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Cleared before the list is loaded, so that nothing can store into format objects that the
    // load may replace.
    CurrentFormat = nullptr;
    CurrentItem = nullptr;
    StartNode = startNode;
    {
        // The guard stops tbsPageChange from reacting to the reset, so shownTab_ has to be set by
        // hand to agree with the tab bar.
        Updating updating(updateCount_);
        tbsPage->setCurrentIndex(0);
        shownTab_ = 0;
    }
    btnApply->setEnabled(false);
    Formats.LoadFromFile(formatFile);
    // With no format to return to, an ID that is not found selects the first one.
    RefillNames(-1);
    return vcl::RunModal(*this);
}

int TfrmRichExport::ShowModal()
{
    btnApply->setEnabled(false);
    return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel;
}

std::string TfrmRichExport::Caption() const { return win::QStringToSjis(windowTitle()); }

// Makes `format` the current one and fills the controls from it, at the level whose tab is already
// selected. It stores nothing of the format shown before; callers that want those edits kept call
// StoreFormat first.
void TfrmRichExport::ShowFormat(T_RichFormat& format)
{
    Updating updating(updateCount_);
    CurrentFormat = &format;
    chkNoRoot->setChecked(format.NoRoot);
    edtUserDefYes->setText(Q(format.UserDefYes));
    edtUserDefNo->setText(Q(format.UserDefNo));
    // The font is edited in this copy, because a label shows it and no control holds it;
    // StoreFormat writes it back.
    FormatFont = format.Font;
    ShowDefaultFont();
    ShowItem(format.Items[static_cast<size_t>(shownTab_)]);
}

void TfrmRichExport::ShowItem(T_FormatItem& item)
{
    Updating updating(updateCount_);
    // While the controls hold a mix of the old and the new level there is no current item, so a
    // StoreItem in between would do nothing. The pointer is set again only when all the values are
    // in place.
    CurrentItem = nullptr;
    richEdit->Clear();
    // A title may be RTF or plain text. Once it has passed through StoreItem it is RTF or empty.
    if (richedit::IsRtf(item.Title))
        richEdit->StreamIn(richedit::SF_RTF, item.Title);
    else
        richEdit->SetText(item.Title);
    // A number format outside the known range shows as the first entry, and the next StoreItem
    // then stores 0 for it.
    cmbFormatNum->setCurrentIndex(item.FormatNum < kFormatNumCount ? item.FormatNum : 0);
    chkNewPage->setChecked(item.NewPage);
    edtTextIndent->setValue(item.TextIndent);
    edtTitleIndent->setValue(item.TitleIndent);
    CurrentItem = &item;
}

// Copies the controls into the level being shown. It must run while CurrentItem still points at
// the level the controls were filled from; without a current item it does nothing.
void TfrmRichExport::StoreItem()
{
    if (!CurrentItem)
        return;
    // An empty editor would still stream out an RTF frame, so no text is stored as the empty
    // string.
    CurrentItem->Title = richEdit->GetTextLength() == 0 ? std::string() : TrimBlanks(richEdit->StreamOut(richedit::SF_RTF));
    // A combo without a selection reports -1, which would become 255 in the 8-bit field; it is
    // raised to 0 first.
    CurrentItem->FormatNum = static_cast<uint8_t>(std::max(cmbFormatNum->currentIndex(), 0));
    CurrentItem->NewPage = chkNewPage->isChecked();
    CurrentItem->TextIndent = edtTextIndent->value();
    CurrentItem->TitleIndent = edtTitleIndent->value();
}

// Brings the current format up to date in memory. The shown level is stored here; the other levels
// were stored when their tabs were left. Nothing goes to the file until btnApplyClick.
void TfrmRichExport::StoreFormat()
{
    if (!CurrentFormat)
        return;
    StoreItem();
    CurrentFormat->Font = FormatFont;
    CurrentFormat->NoRoot = chkNoRoot->isChecked();
    CurrentFormat->UserDefYes = win::QStringToSjis(edtUserDefYes->text());
    CurrentFormat->UserDefNo = win::QStringToSjis(edtUserDefNo->text());
}

void TfrmRichExport::ShowDefaultFont()
{
    lblDefaultFont->setText(Q(vcl::Format("%s %dpt", {FormatFont.FontName, FormatFont.FontSize})));
}

// Matches the combo to the list, then selects and shows the format with the given ID, or the first
// one when that ID is gone, for example after a delete. The existing entries are reused and only
// the surplus or the shortage is corrected: going from 5 formats to 3 removes two entries and
// renames the rest.
void TfrmRichExport::RefillNames(int formatId)
{
    Updating updating(updateCount_);
    while (cmbFormatName->count() < Formats.Count())
        cmbFormatName->addItem(QString());
    while (cmbFormatName->count() > Formats.Count())
        cmbFormatName->removeItem(cmbFormatName->count() - 1);
    for (int i = 0; i < Formats.Count(); ++i)
        cmbFormatName->setItemText(i, Q(Formats.Items[static_cast<size_t>(i)]->Name));
    int index = Formats.IndexOfID(formatId);
    if (index < 0)
        index = 0;
    // With an empty list there is nothing to show and the current pointers stay as the caller left
    // them, which is why both callers set them to null beforehand.
    if (Formats.Count() == 0)
        return;
    cmbFormatName->setCurrentIndex(index);
    ShowFormat(*Formats.Items[static_cast<size_t>(index)]);
}

// Marks the format as modified, unless the change came from the dialog filling its own controls.
void TfrmRichExport::ctrlChange()
{
    if (updateCount_ == 0)
        btnApply->setEnabled(true);
}

void TfrmRichExport::tbsPageChange(int index)
{
    if (updateCount_ > 0)
        return;
    // The level left keeps its edits.
    StoreItem();
    // Changed only after the store. A tab bar without a current tab reports -1, which is taken as
    // the root level.
    shownTab_ = index < 0 ? 0 : index;
    if (CurrentFormat)
        ShowItem(CurrentFormat->Items[static_cast<size_t>(shownTab_)]);
}

// Moves to another format. The edits of the one being left are kept in memory, so switching back
// shows them again, but they are still unsaved.
void TfrmRichExport::cmbFormatNameChange(int index)
{
    if (index < 0 || index >= Formats.Count())
        return;
    StoreFormat();
    ShowFormat(*Formats.Items[static_cast<size_t>(index)]);
}

// Opens the names dialog on the list and shows the result. Storing comes first because the dialog
// works on a copy of the list, and edits still sitting in the controls would be missing from it.
void TfrmRichExport::btnFormatNameClick()
{
    StoreFormat();
    // The position may change through moves and deletes, so the format is remembered by its ID.
    const int shownId = CurrentFormat ? CurrentFormat->FormatID : -1;
    TfrmRichExportTitle names(this);
    // The names dialog reports mrOk only when something was changed, so on any other result the
    // list and the pointers into it are still the same.
    if (names.Execute(Formats, cmbFormatName->currentIndex()) != vcl::mrOk)
        return;
    // The formats are new objects now: nothing of the old list is shown any more.
    CurrentFormat = nullptr;
    CurrentItem = nullptr;
    RefillNames(shownId);
    btnApply->setEnabled(true);
}

// Only the name and the size of the chosen font are taken; its styles are ignored here.
void TfrmRichExport::btnDefaultFontClick()
{
    QFont start(Q(FormatFont.FontName), FormatFont.FontSize > 0 ? FormatFont.FontSize : 9);
    TNodeFontDialog dialog(this, start);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    const R_FontChoice chosen = dialog.Font();
    FormatFont.FontName = chosen.Name;
    FormatFont.FontSize = chosen.Size;
    ShowDefaultFont();
    // The label raises no change signal, so the modified mark is set directly.
    btnApply->setEnabled(true);
}

// Starts the font dialog from the selection's present format and applies the whole choice to that
// selection.
void TfrmRichExport::btnFontClick()
{
    const richedit::CHARFORMAT current = richEdit->GetCharFormat(richedit::SCF_SELECTION);
    // Heights are in twentieths of a point: 180 is 9 pt, and a choice of 12 pt goes back as 240. A
    // height of 0 or less starts the dialog at 9 pt.
    QFont start(Q(current.szFaceName), current.yHeight > 0 ? current.yHeight / 20 : 9);
    start.setBold((current.dwEffects & richedit::CFE_BOLD) != 0);
    start.setItalic((current.dwEffects & richedit::CFE_ITALIC) != 0);
    start.setUnderline((current.dwEffects & richedit::CFE_UNDERLINE) != 0);
    start.setStrikeOut((current.dwEffects & richedit::CFE_STRIKEOUT) != 0);
    TNodeFontDialog dialog(this, start);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    const R_FontChoice chosen = dialog.Font();
    richedit::CHARFORMAT format;
    // The mask names every style, set or not. A style missing from it would be left as it was, so
    // bold could be switched on but not off.
    format.dwMask = richedit::CFM_FACE | richedit::CFM_SIZE | richedit::CFM_BOLD | richedit::CFM_ITALIC |
                    richedit::CFM_UNDERLINE | richedit::CFM_STRIKEOUT;
    format.szFaceName = chosen.Name;
    format.yHeight = chosen.Size * 20;
    format.dwEffects = (chosen.Bold ? richedit::CFE_BOLD : 0) | (chosen.Italic ? richedit::CFE_ITALIC : 0) |
                       (chosen.Underline ? richedit::CFE_UNDERLINE : 0) |
                       (chosen.StrikeOut ? richedit::CFE_STRIKEOUT : 0);
    richEdit->SetCharFormat(richedit::SCF_SELECTION, format);
}

// Flips one style of the selection. The mask holds just that bit, so font, size and the other
// styles stay: on bold text CFE_BOLD yields effects of 0, which removes it, and on plain text it
// yields CFE_BOLD.
void TfrmRichExport::ToggleEffect(uint32_t effect)
{
    const richedit::CHARFORMAT current = richEdit->GetCharFormat(richedit::SCF_SELECTION);
    richedit::CHARFORMAT format;
    format.dwMask = effect;  // the CFM_ and CFE_ bits of the styles are the same
    format.dwEffects = (current.dwEffects & effect) ? 0 : effect;
    richEdit->SetCharFormat(richedit::SCF_SELECTION, format);
}

// Puts the parameter in place of the selection, or at the caret when nothing is selected: "%N
// ノード番号" inserts "%N".
void TfrmRichExport::pmnParamsClick(const QString& caption)
{
    richEdit->SetSelText(win::QStringToSjis(caption.left(2)));
}

// Stores the edits and writes all formats to the file. It returns false after showing the error,
// and Apply then stays enabled, so the changes still count as unsaved.
bool TfrmRichExport::btnApplyClick()
{
    StoreFormat();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Its destructor runs when the try block is left, also by an exception, so the error
        // message appears with the normal cursor.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        Formats.SaveToFile();
    } catch (const std::exception& e) {
        MessageDlgCentered(this, e.what(), vcl::mtError, {vcl::mbOK});
        return false;
    }
    btnApply->setEnabled(false);
    return true;
}

// Closes the dialog, asking first when there are unsaved changes. No closes without writing the
// file; Cancel, or any other answer, returns to the dialog.
void TfrmRichExport::btnCancelClick()
{
    if (btnApply->isEnabled()) {
        switch (MessageDlgCentered(this, "変更を保存しますか？"_sj, vcl::mtWarning, vcl::mbYesNoCancel)) {
        case vcl::mrYes:
            // A format file that cannot be written keeps the dialog open with the edits.
            if (!btnApplyClick())
                return;
            break;
        case vcl::mrNo:
            break;
        default:
            return;
        }
    }
    // Calls done directly, because reject leads back to this method. The result is Accepted on
    // every way out, so ShowModal gives mrOk.
    done(QDialog::Accepted);
}

// Escape and the window's close button arrive here in Qt, so they ask about unsaved changes just
// as the button does.
void TfrmRichExport::reject() { btnCancelClick(); }

// Asks for the output file and returns the empty string on cancel. After a first output the last
// name and its folder are offered again.
std::string TfrmRichExport::ChooseOutputFile()
{
    T_SaveDialog dialog(this);
    dialog.OldStyle = true;
    dialog.DefaultExt = "rtf";
    dialog.InitialDir = vcl::ExtractFileDir(OutputFileName);
    dialog.FileName = OutputFileName;
    if (OutputFileName.empty()) {
        // Nothing written yet: a name as the text export proposes it, in the notebook's folder.
        std::string name;
        // The start node's text is used when only its branch is exported, otherwise the notebook's
        // file name without its extension: "memo.dat" gives "memo" and then "memo.rtf".
        if (chkCurrentNode->isChecked() && StartNode)
            name = StartNode->Text();
        else if (!NoteFileName.empty())
            name = vcl::ChangeFileExt(vcl::ExtractFileName(NoteFileName), "");
        name = SafeFileName(name);
        // An empty name stays empty, so the dialog does not offer a bare ".rtf".
        dialog.FileName = name.empty() ? name : name + ".rtf";
        dialog.InitialDir = vcl::ExtractFileDir(NoteFileName);
    }
    dialog.Filter = "リッチテキスト(*.rtf)|*.rtf|すべてのファイル(*.*)|*.*"_sj;
    dialog.FilterIndex = 1;
    dialog.Title = "名前を付けて保存"_sj;
    dialog.OverwritePrompt = true;
    return dialog.Execute() ? dialog.FileName : std::string();
}

// Exports with the format as it stands in the controls, saved or not; the format file and the
// modified mark are not touched.
void TfrmRichExport::btnSaveClick()
{
    StoreFormat();
    const std::string fileName = ChooseOutputFile();
    if (fileName.empty())
        return;
    // Remembered before the file is checked, so the next attempt offers the same name even when
    // this one fails. ExportTree also takes the path from here.
    OutputFileName = fileName;
    // Tests an existing file before the progress dialog opens, for instance one that is read-only;
    // a new file is not tested here.
    if (win::FileExists(fileName) && !win::CanWriteFile(fileName)) {
        MessageDlgCentered(this, "ファイルに書き込めません。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    TfrmExportProgress* progress = nullptr;
    // A progress dialog supplied from outside is preferred. Otherwise one is made on first use and
    // reused for later exports; as a child of this dialog it is destroyed along with it.
    if (ProgressDialog) {
        progress = &ProgressDialog();
    } else {
        if (!ownProgress_)
            ownProgress_ = new TfrmExportProgress(this);
        progress = ownProgress_;
    }
    progress->setWindowTitle(Q("リッチテキスト全体出力"_sj));
    try {
        // Any result but mrOk is reported as an abort, and OnWritten is called only after mrOk.
        // Exceptions from the export end in the handler below, so a failed export leaves the
        // dialog open.
        if (progress->Execute("変換中..."_sj, [this](TfrmExportProgress& p) { return ExportTree(p); }) != vcl::mrOk)
            MessageDlgCentered(this, "処理を中止しました。"_sj, vcl::mtWarning, {vcl::mbOK});
        else if (OnWritten)
            OnWritten(OutputFileName);
    } catch (const std::exception& e) {
        MessageDlgCentered(this, e.what(), vcl::mtError, {vcl::mbOK});
    }
}

// Runs inside the progress dialog and returns the writer's result, which tells a finished export
// from one that was stopped.
bool TfrmRichExport::ExportTree(TfrmExportProgress& progress)
{
    if (!CurrentFormat)
        return true;
    T_TreeNode* start = StartNode;
    // Unless only the current branch is wanted, the export starts from the first node of the tree
    // that owns the start node. Without a start node the writer gets null.
    if (start && !chkCurrentNode->isChecked())
        start = static_cast<T_TreeNode*>(start->Owner()->GetFirstNode());
    T_RichExportWriter writer(*CurrentFormat);
    writer.OnProgress = progress.ProgressEvent();
    // The writer gets a pointer to the progress dialog's token, so a cancel made there can be seen
    // while the file is being written. The dialog outlives the writer, which is local to this
    // call.
    writer.CancelToken = &progress.CancelToken();
    return writer.WriteFile(start, OutputFileName);
}

// The names dialog -----------------------------------------------------------------------------

TfrmRichExportTitle::TfrmRichExportTitle(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRichExportTitle"));
    setWindowTitle(Q("書式名"_sj));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* row = new QHBoxLayout(this);
    lstTitle = new QListWidget(this);
    row->addWidget(lstTitle, 1);
    auto* moves = new QVBoxLayout;
    spbMoveUp = new QToolButton(this);
    spbMoveUp->setArrowType(Qt::UpArrow);
    spbMoveDown = new QToolButton(this);
    spbMoveDown->setArrowType(Qt::DownArrow);
    moves->addStretch();
    moves->addWidget(spbMoveUp);
    moves->addWidget(spbMoveDown);
    moves->addStretch();
    row->addLayout(moves);
    auto* buttons = new QVBoxLayout;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(Q("キャンセル"_sj), this);
    btnAdd = new QPushButton(Q("追加(&A)..."_sj), this);
    btnCopy = new QPushButton(Q("コピー(&C)..."_sj), this);
    btnRename = new QPushButton(Q("名前の変更(&R)..."_sj), this);
    btnDelete = new QPushButton(Q("削除(&D)"_sj), this);
    btnOk->setDefault(true);
    for (QPushButton* button : {btnOk, btnCancel, btnAdd, btnCopy, btnRename, btnDelete})
        buttons->addWidget(button);
    buttons->addStretch();
    row->addLayout(buttons);
    // Any change of the current row re-evaluates the buttons. The methods that change the number
    // of rows also call UpdateButtons themselves, since the row number can stay the same while the
    // count changes.
    QObject::connect(lstTitle, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { UpdateButtons(); }));
    QObject::connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { accept(); }));
    QObject::connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { reject(); }));
    QObject::connect(btnAdd, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnAddClick(); }));
    QObject::connect(btnCopy, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnCopyClick(); }));
    QObject::connect(btnRename, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnRenameClick(); }));
    QObject::connect(btnDelete, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnDeleteClick(); }));
    QObject::connect(spbMoveUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbMovesClick(-1); }));
    QObject::connect(spbMoveDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbMovesClick(1); }));
    resize(303, 174);
    CenterCommonDialog(*this, owner);
}

// Edits a copy of `list` and assigns it back only when OK was pressed and something was changed.
// OK without a change returns mrCancel, which spares the caller rebuilding its view.
int TfrmRichExportTitle::Execute(T_RichFormatList& list, int index)
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    changed_ = false;
    working_.Assign(list);
    lstTitle->clear();
    // From here on, row i of the list widget stands for working_.Items[i]; every edit below must
    // change both in the same way.
    for (const auto& format : working_.Items)
        lstTitle->addItem(Q(format->Name));
    lstTitle->setCurrentRow(index);
    UpdateButtons();
    const int result = vcl::RunModal(*this);
    if (result != vcl::mrOk || !changed_)
        return vcl::mrCancel;
    list.Assign(working_);
    return vcl::mrOk;
}

int TfrmRichExportTitle::ShowModal() { return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string TfrmRichExportTitle::Caption() const { return win::QStringToSjis(windowTitle()); }

// The first format is fixed: it can be copied but not renamed, deleted or moved. With 4 rows, row
// 1 can only go down, as going up would displace row 0, row 2 can go both ways and row 3 only up.
void TfrmRichExportTitle::UpdateButtons()
{
    const int i = lstTitle->currentRow();
    const int n = lstTitle->count();
    btnRename->setEnabled(i > 0);
    btnDelete->setEnabled(i > 0);
    btnCopy->setEnabled(i >= 0);
    spbMoveUp->setEnabled(i > 1);
    spbMoveDown->setEnabled(i > 0 && i < n - 1);
}

// Returns the trimmed name. Cancel and a name of nothing but blanks both give the empty string,
// which the callers treat as "do nothing".
std::string TfrmRichExportTitle::AskName(const std::string& caption, const std::string& start)
{
    TfrmInputQueryEx prompt(this);
    prompt.SetCaption(caption);
    prompt.SetValue(0, "書式名(&N)："_sj);
    prompt.SetValue(1, start);
    if (vcl::RunModal(prompt) != vcl::mrOk)
        return {};
    return TrimBlanks(prompt.GetValue(1));
}

// Takes ownership of the format and adds it at the end of both lists, selected. Names are not
// compared with those already there, so two formats may have the same name.
void TfrmRichExportTitle::Append(std::unique_ptr<T_RichFormat> format, const std::string& name)
{
    format->Name = name;
    working_.Items.push_back(std::move(format));
    lstTitle->addItem(Q(name));
    lstTitle->setCurrentRow(lstTitle->count() - 1);
    UpdateButtons();
    changed_ = true;
}

void TfrmRichExportTitle::btnAddClick()
{
    const std::string name = AskName("追加"_sj, {});
    if (!name.empty())
        Append(std::make_unique<T_RichFormat>(), name);
}

// Copies the selected format, the first one included, and offers its name as the starting text.
void TfrmRichExportTitle::btnCopyClick()
{
    const int i = lstTitle->currentRow();
    if (i < 0)
        return;
    const std::string name = AskName("コピー"_sj, working_.Items[static_cast<size_t>(i)]->Name);
    if (name.empty())
        return;
    auto copy = std::make_unique<T_RichFormat>();
    // The new object's own ID is put back after Assign, whatever Assign copies. If both shared one
    // ID, the lookup in RefillNames could not tell them apart.
    const int32_t id = copy->FormatID;
    copy->Assign(*working_.Items[static_cast<size_t>(i)]);
    copy->FormatID = id;
    Append(std::move(copy), name);
}

// Renames in the working copy and in the list row together. Confirming the old name unchanged
// still counts as a change.
void TfrmRichExportTitle::btnRenameClick()
{
    const int i = lstTitle->currentRow();
    if (i <= 0)
        return;
    const std::string name = AskName("編集"_sj, working_.Items[static_cast<size_t>(i)]->Name);
    if (name.empty())
        return;
    working_.Items[static_cast<size_t>(i)]->Name = name;
    lstTitle->item(i)->setText(Q(name));
    changed_ = true;
}

void TfrmRichExportTitle::btnDeleteClick()
{
    const int i = lstTitle->currentRow();
    if (i <= 0 || MessageDlgCentered(this, "削除しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    working_.Items.erase(working_.Items.begin() + i);
    // takeItem hands the row over to the caller, so it has to be deleted here.
    delete lstTitle->takeItem(i);
    // The row that moved up is selected, or the new last one: deleting row 2 of 3 selects row 1,
    // deleting row 1 of 3 keeps row 1.
    lstTitle->setCurrentRow(std::min(i, lstTitle->count() - 1));
    UpdateButtons();
    changed_ = true;
}

// Moves the selected format by one place, with -1 for up and 1 for down.
void TfrmRichExportTitle::spbMovesClick(int step)
{
    const int i = lstTitle->currentRow();
    const int to = i + step;
    // The first format stays first.
    if (i <= 0 || to <= 0 || to >= lstTitle->count())
        return;
    std::swap(working_.Items[static_cast<size_t>(i)], working_.Items[static_cast<size_t>(to)]);
    // The same row object is put back, so it is not deleted. Inserting at `to` is right in both
    // directions: moving row 1 of 3 down leaves 2 rows, and inserting at 2 puts it at the end.
    QListWidgetItem* item = lstTitle->takeItem(i);
    lstTitle->insertItem(to, item);
    lstTitle->setCurrentRow(to);
    UpdateButtons();
    changed_ = true;
}

} // namespace orrelin
