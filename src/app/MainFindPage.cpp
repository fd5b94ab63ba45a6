// The node search of the main window: the dialog made once and kept with its criteria, run over
// the active notebook, its matches put into the notebook's node list.
#include "app/MainForm.h"

#include "automation/bmRegExp.h"
#include "dialogs/FindPageEx.h"
#include "dialogs/Fuzzy.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/Page.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/EscapeProbe.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QElapsedTimer>

#include <exception>
#include <string>
#include <vector>

namespace orrelin {

using namespace win::literals;

namespace {

// How often the status bar shows how far the search has come.
constexpr qint64 kProgressIntervalMs = 100;

} // namespace

TfrmFindPageEx& TfrmOrrelin::FindPageForm()
{
    if (!frmFindPageEx_) {
        frmFindPageEx_ = new TfrmFindPageEx(this);
        frmFindPageEx_->SetData(settings_->FindPageData);
        frmFindPageEx_->OnFuzzySettings = [this](QWidget* owner) { ShowFuzzyDialog(owner, *settings_->GetFuzzyData()); };
    }
    return *frmFindPageEx_;
}

void TfrmOrrelin::FindPage()
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    page->Notes()->StoreAllTexts(false);
    TfrmFindPageEx& dialog = FindPageForm();
    const auto& names = page->GetFileProp()->IconNames;
    dialog.SetIcons({names.begin(), names.end()}, page->GetTreeImages());
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;

    repaint();
    std::string finalText;
    try {
        const vcl::TWaitCursor wait;
        SetStatusText(-1, "検索中..."_sj);
        T_NodeListView& list = *page->List();
        // Narrowing down starts from the rows the list shows, with the hits they carry.
        std::vector<R_NodeMatch> nodes;
        for (T_TreeNode* node : list.Items().Nodes)
            nodes.push_back({node, node->HitPosition, node->HitText});
        T_TreeViewEx& tree = *page->Tree();
        vcl::TEscapeProbe escape;
        QElapsedTimer shown;
        shown.start();
        const auto progress = [this, &shown](int done, int total) {
            if (shown.elapsed() < kProgressIntervalMs)
                return;
            shown.restart();
            SetStatusText(-1, "検索中... "_sj + std::to_string(done) + "/" + std::to_string(total) + " : 中止=ESC"_sj);
        };
        const bool finished = dialog.Search(nodes, T_TreeViewEx::AsNode(tree.Items().GetFirstNode()),
                                            T_TreeViewEx::AsNode(tree.Selected()), [&escape] { return escape.Pressed(); }, progress);
        if (finished) {
            std::vector<T_TreeNode*>& rows = list.Items().Nodes;
            rows.clear();
            for (R_NodeMatch& match : nodes) {
                match.Node->HitPosition = match.HitPosition;
                match.Node->HitText = std::move(match.HitText);
                rows.push_back(match.Node);
            }
            page->ShowList(kListGiven, false, -1);
        } else {
            finalText = "ページ検索中止"_sj;
        }
    } catch (const ERegExpParser& e) {
        // A malformed regular expression among the words: the message names the word.
        SetStatusText(-1, {});
        vcl::MessageDlg(RegExpErrorMessage(e), vcl::mtError, {vcl::mbOK});
        return;
    } catch (const std::exception& e) {
        SetStatusText(-1, {});
        vcl::ShowException(e);
        return;
    }
    SetStatusText(-1, finalText);
}

} // namespace orrelin
