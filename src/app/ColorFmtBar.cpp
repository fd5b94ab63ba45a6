/*
 * Fills a tool bar with a combo box and two buttons, and runs the chosen colour format on the
 * active sheet. A click passes the combo's index to ColorFmtClick, which turns away unsuitable
 * nodes, and ApplyColorFmtAt then does the colouring with the editor locked. The formats and the
 * surroundings are reached through std::function members that the owner sets after construction.
 */
#include "app/ColorFmtBar.h"

#include "editors/RichEditEx.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

namespace orrelin {

using namespace win::literals;

T_ColorFmtBar::T_ColorFmtBar(QToolBar& pnlColorFmt) : QObject(&pnlColorFmt)
{
    cmbColorFmt = new QComboBox(&pnlColorFmt);
    cmbColorFmt->setObjectName(QStringLiteral("cmbColorFmt"));
    cmbColorFmt->setMinimumContentsLength(12);
    spbColorFmtExec = new QToolButton(&pnlColorFmt);
    spbColorFmtExec->setObjectName(QStringLiteral("spbColorFmtExec"));
    spbColorFmtExec->setText(QStringLiteral("▶"));
    spbColorFmtExec->setToolTip(win::SjisToQString("定型色付け実行"_sj));
    spbColorFmtEdit = new QToolButton(&pnlColorFmt);
    spbColorFmtEdit->setObjectName(QStringLiteral("spbColorFmtEdit"));
    spbColorFmtEdit->setText(QStringLiteral("..."));
    spbColorFmtEdit->setToolTip(win::SjisToQString("定型色付け編集"_sj));
    pnlColorFmt.addWidget(cmbColorFmt);
    pnlColorFmt.addWidget(spbColorFmtExec);
    pnlColorFmt.addWidget(spbColorFmtEdit);
    connect(spbColorFmtExec, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { ColorFmtClick(cmbColorFmt->currentIndex()); }));
    connect(spbColorFmtEdit, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        if (EditFormats)
            EditFormats();
    }));
    // Formats is still empty here, so this call leaves the combo and the apply button disabled.
    // Whoever sets Formats has to call RefreshColorFmtList again.
    RefreshColorFmtList();
}

int T_ColorFmtBar::FormatCount() const { return Formats.Count ? Formats.Count() : 0; }

void T_ColorFmtBar::RefreshColorFmtList()
{
    // Read before clear() drops the items. With Formats.Id set this is the format's id, so a
    // format with id 7 that moved from index 2 to 0 is found again at 0; without it, only the
    // position is remembered.
    const QVariant remembered = cmbColorFmt->currentData();
    const int count = FormatCount();
    spbColorFmtExec->setEnabled(count > 0);
    cmbColorFmt->setEnabled(count > 0);
    cmbColorFmt->clear();
    // Name is called without a test, so a source that sets Count must set Name as well.
    for (int i = 0; i < count; ++i)
        cmbColorFmt->addItem(win::SjisToQString(Formats.Name(i)), Formats.Id ? Formats.Id(i) : i);
    if (count == 0)
        return;
    cmbColorFmt->setCurrentIndex(0);
    if (remembered.isValid()) {
        const int again = cmbColorFmt->findData(remembered);
        if (again >= 0)
            cmbColorFmt->setCurrentIndex(again);
    }
}

void T_ColorFmtBar::ColorFmtClick(int index)
{
    T_NoteSheet* sheet = ActiveSheet ? ActiveSheet() : nullptr;
    // An empty combo gives index -1, which ends here. The sheet is tested for null before its node
    // is asked for.
    if (FormatCount() == 0 || !sheet || !sheet->Node() || index < 0 || index >= FormatCount())
        return;
    if (sheet->GetFlag(T_NoteSheet::kFlagReadOnly)) {
        vcl::MessageDlg("編集禁止です。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    if (sheet->Node()->DocType != T_TreeNode::kDocRtf) {
        vcl::MessageDlg("テキストエディタには適用できません。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    ApplyColorFmtAt(index, *sheet);
}

void T_ColorFmtBar::ApplyColorFmtAt(int index, T_NoteSheet& sheet)
{
    if (!Formats.Apply)
        return;
    T_RichEditEx& editor = sheet.RichEditor();
    if (BeginBusy)
        BeginBusy("定型色付け処理中..."_sj);
    // Both positions are character indexes taken before Apply, which gets the editor itself and
    // may move the selection. The selection's length is not recorded.
    const int firstVisible = editor.LineIndex(editor.GetFirstVisibleLine());
    const int selStart = editor.SelStart();
    bool coloured = false;
    editor.LockUpdate();
    try {
        coloured = Formats.Apply(index, editor);
        // The view goes back to where it was: the first visible line first, then the caret.
        editor.SetSelStart(firstVisible);
        editor.SetSelStart(selStart);
    } catch (...) {
        // An exception must not leave the editor locked or the busy state on, so both are undone
        // before it goes on to the caller.
        editor.UnlockUpdate();
        if (EndBusy)
            EndBusy();
        throw;
    }
    editor.UnlockUpdate();
    // A format that coloured nothing leaves the sheet and its page unmarked.
    if (coloured) {
        sheet.SetModified(true);
        if (TfraPage* page = ActivePage ? ActivePage() : nullptr)
            page->SetState(TfraPage::kStateModified, true);
    }
    if (EndBusy)
        EndBusy();
}

} // namespace orrelin
