// The Find command family of the file-tab control: the find and replace dialogs, find next and
// previous, and taking the word at the caret as the pattern.

#include "automation/FindItems.h"
#include "automation/bmRegExp.h"
#include "dialogs/FindList.h"
#include "dialogs/Fuzzy.h"
#include "editors/TextEditor.h"
#include "myVCL/SysUtils.h"
#include "pages/FindReplace.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QWidget>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr int kFindHistoryCount = 9;

} // namespace

void T_PageControl::BindFindReplace()
{
    findReplace_ = std::make_unique<T_FindReplace>(settings_);
    findReplace_->OnFuzzySettings = [this](QWidget* owner) { ShowFuzzyDialog(owner, *settings_.GetFuzzyData()); };
    findReplace_->OnShowFindList = [this](TfraPage& page, const std::string& pattern, TFindOptions options,
                                          T_TreeNode* startNode) { ShowFindList(page, pattern, options, startNode); };
    OnForgetFindNode = [this](T_TreeNode* node) {
        findReplace_->ForgetNode(node);
        // The list must not keep a node that goes away.
        if (!findList_)
            return;
        const T_FindItemList& items = findList_->Items();
        for (int i = 0; i < items.Count(); ++i) {
            const T_TreeNode* listed = items.GetItem(i).Node;
            if (!node || listed == node || listed->HasAsParent(node)) {
                findList_->ClearItems();
                break;
            }
        }
    };
    OnCloseFindListOf = [this](const T_TreeViewEx* tree) {
        if (findList_ && tree && findList_->Tree() == &tree->Items()) {
            findList_->ClearItems();
            findList_->hide();
        }
    };
    OnBindFindProgress = [this](int kind, const std::function<void(const std::string&)>& handler) {
        switch (kind) {
        case 0: findReplace_->OnStatusBegin = handler; break;
        case 1: findReplace_->OnStatusEnd = handler; break;
        case 2: findReplace_->OnMessage = handler; break;
        default: break;
        }
    };
}

TfrmFindList& T_PageControl::FindList()
{
    if (!findList_) {
        findList_ = std::make_unique<TfrmFindList>(parentForm_);
        findList_->OnJump = [this](TfrmFindList*, const T_FindItem& item) { JumpToFindItem(item); };
        // The box starts as the settings say; the user's later choice goes back to them at exit.
        findList_->SetStayOnTop(sysOptions_.Contains(TSysOption::eSYS_FINDLISTSTAYONTOP));
    }
    return *findList_;
}

void T_PageControl::ShowFindList(TfraPage& page, const std::string& pattern, TFindOptions options,
                                 T_TreeNode* startNode)
{
    TfrmFindList& list = FindList();
    list.SetAutoSelect(sysOptions_.Contains(TSysOption::eSYS_FINDLISTAUTOSELECT));
    list.setWindowTitle(win::SjisToQString("検索結果一覧 - \""_sj + pattern + "\""));
    list.show();
    list.repaint();
    if (!startNode)
        startNode = T_TreeViewEx::AsNode(page.Tree()->Items().GetFirstNode());
    try {
        list.ListAll(pattern, options, startNode, page.FileName);
    } catch (...) {
        // A pattern that cannot be searched for (its error is shown) lists nothing: no empty
        // list stays open behind the window.
        list.hide();
        throw;
    }
}

void T_PageControl::JumpToFindItem(const T_FindItem& item)
{
    TfraPage* active = GetActivePage();
    if (!active)
        return;
    // The active page first, then the others; the page that holds the node comes to the front.
    TfraPage* page = active->Tree()->ValidNode(item.Node) ? active : nullptr;
    for (int i = 0; !page && i < PageCount(); ++i) {
        if (TfraPage* other = GetPage(i); other && other->Tree()->ValidNode(item.Node)) {
            SetActivePageIndex(i);
            page = other;
        }
    }
    if (!page) {
        vcl::MessageDlg("該当ノードが見つかりませんでした。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    page->SetState(TfraPage::kStateTreeVisible, true);
    page->Tree()->SelectNode(item.Node);
    if (item.Length == 0)
        return;
    T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    if (!sheet || sheet->Node() != item.Node) {
        page->Notes()->ShowNodeActive(item.Node);
        sheet = page->Notes()->GetActiveSheet();
    }
    if (!sheet || sheet->Node() != item.Node)
        return;
    if (sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing)) {
        // The page shows no editor to select in: its own search finds the hit's line, with the
        // stored options kept as they were, also when the search fails.
        T_FindReplace& engine = *findReplace_;
        engine.FindText = item.LineText;
        engine.ReplaceMode = false;
        struct KeptOptions {
            TFindOptions& options;
            const TFindOptions stored = options;
            ~KeptOptions() { options = stored; }
        } kept{settings_.GetFindData()->FindOptions};
        kept.options.Exclude(TFindOption::eFIND_TREE);
        kept.options.Exclude(TFindOption::eFIND_LIST);
        engine.FindNext(*page, 1, true);
        return;
    }
    // The node's text may break its lines with LF or CR alone; the editor holds CR LF.
    const std::string text = NodePlainText(*item.Node);
    const int64_t start = EditorPosOf(text, item.Offset);
    sheet->SetSelection(start, EditorPosOf(text, item.Offset + item.Length) - start);
    if (QWidget* control = sheet->GetEditorControl(); control && control->isVisible())
        control->setFocus();
    if (sysOptions_.Contains(TSysOption::eSYS_CENTERROW))
        sheet->ScrollToCaret();
}

void T_PageControl::ExecuteFindCommand(int ordinal)
{
    TfraPage* page = GetActivePage();
    if (!page)
        return;
    T_FindReplace& engine = *findReplace_;
    try {
        switch (ordinal) {
        case 0: engine.ShowFindDialog(*page); break;
        case 1: engine.FindNext(*page, 1, false); break;
        case 2: engine.FindNext(*page, -1, false); break;
        case 3: engine.ShowReplaceDialog(*page); break;
        case 4: {
            T_NoteSheet* sheet = GetActiveSheet();
            if (!sheet)
                return;
            const std::string word = sheet->GetSelectedWord();
            if (word.empty())
                return;
            engine.FindText = word;
            engine.ReplaceMode = false;
            R_FindData& data = *settings_.GetFindData();
            data.FindHist = AddCommaHistory(word, data.FindHist, kFindHistoryCount);
            break;
        }
        default: break;
        }
    } catch (const ERegExpParser& e) {
        // A malformed pattern stops the search before anything changed: the user reads where
        // it is wrong and corrects it.
        vcl::MessageDlg(RegExpErrorMessage(e), vcl::mtError, {vcl::mbOK});
    }
}

void T_PageControl::UpdateFindAction(vcl::TAction& action, int ordinal)
{
    const TfraPage* page = GetActivePage();
    T_NoteSheet* sheet = page ? GetActiveSheet() : nullptr;
    bool enabled = false;
    switch (ordinal) {
    case 0: enabled = page != nullptr; break;
    case 1:
    case 2: enabled = page && !findReplace_->FindText.empty(); break;
    case 3:
        enabled = sheet && !sheet->GetFlag(T_NoteSheet::kFlagReadOnly) &&
                  !sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing);
        break;
    case 4: {
        const QWidget* control = sheet ? sheet->GetEditorControl() : nullptr;
        enabled = control && vcl::IsActiveControl(*control);
        break;
    }
    default: break;
    }
    action.SetEnabled(enabled);
}

} // namespace orrelin
