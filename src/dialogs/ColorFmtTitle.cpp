/*
 * Changes the names, order and number of formats directly in the caller's list; closing the form
 * undoes nothing, and the result only says whether something changed. Row i of ListBox1 stands for
 * format i of list_, so each change is made to both and then sets modified_. Added and loaded
 * formats take the same way in, through AppendAndSelect. Execute has to supply the list first:
 * until then list_ is null and the handlers that use it return at once.
 */
#include "dialogs/ColorFmtTitle.h"

#include "editors/ColorFmt.h"
#include "myVCL/ui/InputQueryEx.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/FileDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

constexpr const char* kQfmExt = "qfm";
const std::string& QfmFilter()
{
    // Built once, at the first call, since the converted text is a std::string and not a constant.
    // The part before the bar is shown to the user, the part after it selects the files.
    static const std::string filter = "個別定義ファイル(*.qfm)|*.qfm"_sj;
    return filter;
}

// The name prompt: `caption`, "設定名(&N)：", no empty name. Empty when cancelled.
bool AskTitle(QWidget* owner, const std::string& caption, std::string& title)
{
    TfrmInputQueryEx prompt(owner);
    prompt.SetCaption(caption);
    prompt.SetValue(0, "設定名(&N)："_sj);
    // The prompt starts with the name passed in: empty for a new format, the present one for a
    // rename.
    prompt.SetValue(1, title);
    prompt.AllowEmpty = false;
    if (vcl::RunModal(prompt) != vcl::mrOk)
        return false;
    title = prompt.GetValue(1);
    // An empty name counts as a cancel even after OK, so callers only go on with a real one.
    return !title.empty();
}

} // namespace

TfrmColorFmtTitle::TfrmColorFmtTitle(QWidget* owner) : T_ModalForm(owner, "設定名編集"_sj, owner)
{
    ListBox1 = new QListWidget(this);
    spbUp = MakeToolButton("spbUp", "▲"_sj);
    spbDown = MakeToolButton("spbDown", "▼"_sj);
    spbLoad = MakeToolButton("spbLoad", "&Load...");
    spbSave = MakeToolButton("spbSave", "&Save...");
    btnAdd = new QPushButton(Q("追加(&A)..."_sj), this);
    btnDel = new QPushButton(Q("削除(&D)"_sj), this);
    btnRename = new QPushButton(Q("名前の変更(&R)..."_sj), this);
    btnClose = new QPushButton(Q("閉じる"_sj), this);
    btnClose->setDefault(true);

    // Selecting a row, by the user or by code, is what normally refreshes the buttons. Handlers
    // that change the row count also call UpdateButtons themselves, because the current row may
    // keep its number.
    connect(ListBox1, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { UpdateButtons(); }));
    connect(spbUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbUpClick(); }));
    connect(spbDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbDownClick(); }));
    connect(spbLoad, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbLoadClick(); }));
    connect(spbSave, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbSaveClick(); }));
    connect(btnAdd, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnAddClick(); }));
    connect(btnDel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnDelClick(); }));
    connect(btnRename, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnRenameClick(); }));
    connect(btnClose, &QPushButton::clicked, this,
            vcl::GuardedSlot([this] { done(modified_ ? vcl::mrOk : vcl::mrCancel); }));

    auto* side = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{spbUp, spbDown, spbLoad, spbSave})
        side->addWidget(w);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ListBox1, 1);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDel, btnRename})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

int TfrmColorFmtTitle::Execute(T_ColorFmtList& list, int index)
{
    // The pointer is kept after the return, so the caller's list must live as long as the handlers
    // can still be used.
    list_ = &list;
    ListBox1->clear();
    for (int i = 0; i < list.Count(); ++i)
        ListBox1->addItem(Q(list.GetItem(i).Title));
    ListBox1->setCurrentRow(index >= 0 && index < list.Count() ? index : -1);
    // Reset for each run, since the same form can be executed again.
    modified_ = false;
    UpdateButtons();
    // The modal result is ignored on purpose of the flag: closing the window by its frame after a
    // change still reports mrOk, as the list has already been altered.
    vcl::RunModal(*this);
    return modified_ ? vcl::mrOk : vcl::mrCancel;
}

void TfrmColorFmtTitle::UpdateButtons()
{
    const int i = ListBox1->currentRow();
    const int n = ListBox1->count();
    btnDel->setEnabled(i >= 0);
    btnRename->setEnabled(i >= 0);
    // Saving needs a format to save.
    spbSave->setEnabled(i >= 0);
    // With three rows, row 0 can only go down, row 2 only up and row 1 both ways.
    spbUp->setEnabled(i > 0);
    // The test for -1 is needed, because with no selection -1 would still be less than n - 1 in a
    // filled list.
    spbDown->setEnabled(i > -1 && i < n - 1);
}

void TfrmColorFmtTitle::AppendAndSelect(std::unique_ptr<T_ColorFmt> format)
{
    // An Id of its own, so that the format can be told from the other new ones until the list
    // is next loaded.
    format->Id = list_->NextId() + 1;
    // NextId holds the last number given out: at 7 the new format gets 8 and 8 is stored, so the
    // following one gets 9. An Id that came with a loaded format is overwritten.
    list_->SetNextId(format->Id);
    // Copied first, because `format` is empty once it has been moved into the list.
    const std::string title = format->Title;
    list_->Add(std::move(format));
    ListBox1->addItem(Q(title));
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    modified_ = true;
    UpdateButtons();
}

void TfrmColorFmtTitle::btnAddClick()
{
    std::string title;
    // The prompt comes before the format is created, so a cancel leaves the list and modified_
    // alone.
    if (!list_ || !AskTitle(this, "項目の追加"_sj, title))
        return;
    auto format = std::make_unique<T_ColorFmt>();
    format->Title = title;
    AppendAndSelect(std::move(format));
}

void TfrmColorFmtTitle::btnDelClick()
{
    const int i = ListBox1->currentRow();
    if (!list_ || i < 0)
        return;
    if (MessageDlgCentered(this, "設定データを削除しますか？"_sj, vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    list_->Delete(i);
    // The row belongs to the caller after takeItem and is deleted here.
    delete ListBox1->takeItem(i);
    // Selects the row that moved up into the gap. Deleting row 1 of three keeps row 1, deleting
    // row 2 selects row 1, and deleting the only row gives 0 - 1 = -1, no selection.
    ListBox1->setCurrentRow(i < ListBox1->count() ? i : ListBox1->count() - 1);
    modified_ = true;
    UpdateButtons();
}

void TfrmColorFmtTitle::btnRenameClick()
{
    const int i = ListBox1->currentRow();
    if (!list_ || i < 0)
        return;
    T_ColorFmt& format = list_->GetItem(i);
    // The prompt edits a copy, so the format keeps its name on a cancel. Confirming the same name
    // still counts as a change.
    std::string title = format.Title;
    if (!AskTitle(this, "名前の変更"_sj, title))
        return;
    format.Title = title;
    ListBox1->item(i)->setText(Q(title));
    modified_ = true;
}

void TfrmColorFmtTitle::spbUpClick() { MoveSelected(-1); }

void TfrmColorFmtTitle::spbDownClick() { MoveSelected(1); }

void TfrmColorFmtTitle::MoveSelected(int by)
{
    const int from = ListBox1->currentRow();
    const int to = from + by;
    // `from` needs its own test: with no selection, moving down would give a valid-looking `to` of
    // 0.
    if (!list_ || from < 0 || to < 0 || to >= ListBox1->count())
        return;
    list_->Move(from, to);
    QListWidgetItem* line = ListBox1->takeItem(from);
    // `to` is the position after the row has been taken out. In A, B, C, moving A down takes it
    // out, leaving B, C, and inserts it at 1: B, A, C.
    ListBox1->insertItem(to, line);
    // Taking the row out moved the selection to a neighbour; this brings it back, so repeated
    // clicks carry the same format along.
    ListBox1->setCurrentRow(to);
    modified_ = true;
    UpdateButtons();
}

void TfrmColorFmtTitle::spbLoadClick()
{
    T_OpenDialog dialog(this);
    dialog.OldStyle = true;
    dialog.Title = "色付けデータの読込"_sj;
    dialog.DefaultExt = kQfmExt;
    dialog.Filter = QfmFilter();
    if (!dialog.Execute())
        return;
    try {
        // Reading comes before any change to the list, so a file that fails to load ends in a
        // message and leaves the list as it was.
        LoadFormatFile(dialog.FileName);
    } catch (const std::exception& e) {
        MessageDlgCentered(this, e.what(), vcl::mtError, {vcl::mbOK});
    }
}

void TfrmColorFmtTitle::LoadFormatFile(const std::string& fileName)
{
    if (!list_)
        return;
    // A null result adds nothing and raises nothing, so the user sees no message in that case.
    if (std::unique_ptr<T_ColorFmt> format = ReadColorFmtFile(win::ReadFileBytes(fileName)))
        AppendAndSelect(std::move(format));
}

void TfrmColorFmtTitle::spbSaveClick()
{
    const int i = ListBox1->currentRow();
    if (!list_ || i < 0)
        return;
    T_SaveDialog dialog(this);
    dialog.OldStyle = true;
    dialog.Title = "色付けデータの保存"_sj;
    dialog.DefaultExt = kQfmExt;
    dialog.Filter = QfmFilter();
    dialog.OverwritePrompt = true;
    if (!dialog.Execute())
        return;
    try {
        SaveFormatFile(dialog.FileName);
    } catch (const std::exception& e) {
        MessageDlgCentered(this, e.what(), vcl::mtError, {vcl::mbOK});
        // Leaves before the success message below.
        return;
    }
    MessageDlgCentered(this, vcl::Format("%s 色付けデータを保存しました。"_sj, {list_->GetItem(i).Title}),
                       vcl::mtInformation, {vcl::mbOK});
}

void TfrmColorFmtTitle::SaveFormatFile(const std::string& fileName)
{
    const int i = ListBox1->currentRow();
    if (!list_ || i < 0)
        return;
    // The text is complete before writing begins, so a failure while it is being built does not
    // touch an existing file.
    win::WriteFileAtomic(fileName, ColorFmtFileText(list_->GetItem(i)));
}

} // namespace orrelin
