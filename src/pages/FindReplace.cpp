#include "pages/FindReplace.h"

#include "automation/BodyReplace.h"
#include "automation/Find.h"
#include "dialogs/Search.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "myVCL/SysUtils.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/Browser.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/EscapeProbe.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QCheckBox>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <optional>

namespace orrelin {

using namespace win::literals;
using enum TFindOption;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Runs `event` with `text` when it goes out of scope, exceptions included.
class T_StatusEnd {
public:
    explicit T_StatusEnd(const std::function<void(const std::string&)>& event) : event_(event) {}
    ~T_StatusEnd()
    {
        if (event_)
            event_(text);
    }
    std::string text;

private:
    const std::function<void(const std::string&)>& event_;
};

// Holds an editor's view back from the first replacement of a run until a question is asked or
// the run ends: the rich view, laid out again after each of thousands of replacements, would
// cost time growing with the text for each of them. Released, the view is built once.
class T_ViewHold {
public:
    explicit T_ViewHold(T_TextEditor& editor) : editor_(editor) {}
    ~T_ViewHold()
    {
        try {
            Release();
        } catch (...) {
            // The text is replaced already; only the view would lag, until the next change.
        }
    }
    void Hold()
    {
        if (!held_) {
            editor_.HoldView();
            held_ = true;
        }
    }
    void Release()
    {
        if (held_) {
            held_ = false;
            editor_.ReleaseView();
        }
    }
    T_ViewHold(const T_ViewHold&) = delete;
    T_ViewHold& operator=(const T_ViewHold&) = delete;

private:
    T_TextEditor& editor_;
    bool held_ = false;
};

} // namespace

// The shown text of the active tab as the replace loop sees it: every hit selected in the
// editor, asked about in the confirmation box, and replaced in the editor.
class T_FindReplace::EditorSink : public T_ReplaceSink {
public:
    EditorSink(T_FindReplace& owner, T_NoteSheet& sheet, T_TextEditor& editor)
        : owner_(owner), sheet_(sheet), editor_(editor)
    {
    }
    // A hit is selected when it is asked about: a replace-all that asks nothing does not move
    // the selection and the view through the text hit by hit.
    void ShowHit(int64_t position, int64_t length) override
    {
        shownHit_ = position;
        shownLength_ = length;
    }
    int Confirm(bool offerYesToAll) override
    {
        view_.Release();
        editor_.SetSelection(shownHit_, shownLength_);
        if (editor_.Control().isVisible())
            editor_.Control().setFocus();
        vcl::TMsgDlgButtons buttons{vcl::mbYes, vcl::mbNo, vcl::mbCancel};
        if (offerYesToAll)
            buttons.Include(vcl::mbYesToAll);
        vcl::TPoint position{owner_.ConfirmLeft, owner_.ConfirmTop};
        const int answer = MessageDlgAt(sheet_.window(), "置換しますか？"_sj, vcl::mtConfirmation, position, buttons);
        asked_ = true;
        owner_.ConfirmLeft = position.X;
        owner_.ConfirmTop = position.Y;
        if (answer == vcl::mrYesToAll)
            update_.emplace(sheet_);
        return answer == vcl::mrYes || answer == vcl::mrNo || answer == vcl::mrYesToAll ? answer : vcl::mrCancel;
    }
    void Replace(int64_t position, int64_t length, std::string_view replacement) override
    {
        view_.Hold();
        editor_.ReplaceRange(position, length, replacement);
        lastHit = position;
        lastLength = static_cast<int64_t>(replacement.size());
        ++count_;
        // The count after a hit the user answered for, else at most ten times a second: a run
        // of many thousand hits would spend its time in the status bar.
        const auto now = std::chrono::steady_clock::now();
        if (asked_ || now - shownAt_ >= std::chrono::milliseconds(100)) {
            shownAt_ = now;
            ShowCount();
        }
        asked_ = false;
    }
    // The count a run ended with stands in the status bar, not the last one shown on the way.
    void RunEnded(int) override
    {
        if (shownCount_ != count_)
            ShowCount();
    }
    bool EscapeHeld() override { return owner_.EscapeHeld(); }

    void ShowCount()
    {
        shownCount_ = count_;
        if (owner_.OnMessage)
            owner_.OnMessage(std::to_string(count_) + " 個を置換"_sj);
    }

    // The last replacement: where it went and its length.
    int64_t lastHit = -1;
    int64_t lastLength = 0;

private:
    T_FindReplace& owner_;
    T_NoteSheet& sheet_;
    T_TextEditor& editor_;
    T_ViewHold view_{editor_};
    int64_t shownHit_ = 0;
    int64_t shownLength_ = 0;
    std::optional<T_SheetUpdate> update_;  // after Yes to all: the tab's update lock
    int count_ = 0;
    int shownCount_ = 0;  // the count last shown
    bool asked_ = false;  // the hit being replaced was asked about
    std::chrono::steady_clock::time_point shownAt_{};  // when the count was last shown
};

// The Esc probe for the length of one operation. Operations nest (a replace-all under the node
// runs a replace step per node): an inner scope keeps the probe of the outer one and leaves it
// in place when it ends.
class T_FindReplace::EscapeScope {
public:
    explicit EscapeScope(T_FindReplace& owner) : owner_(owner), outer_(owner.escapeProbe_)
    {
        if (outer_)
            return;
        if (owner_.Escape) {
            owner_.escapeProbe_ = owner_.Escape;
        } else {
            probe_ = std::make_unique<vcl::TEscapeProbe>();
            owner_.escapeProbe_ = [probe = probe_.get()] { return probe->Poll(); };
        }
    }
    ~EscapeScope()
    {
        if (!outer_)
            owner_.escapeProbe_ = nullptr;
    }

private:
    T_FindReplace& owner_;
    const bool outer_;
    std::unique_ptr<vcl::TEscapeProbe> probe_;
};

T_FindReplace::T_FindReplace(T_IniFile& settings) : settings_(settings) {}

T_FindReplace::~T_FindReplace() = default;

TFindOptions& T_FindReplace::FindOptions() { return settings_.GetFindData()->FindOptions; }
TFindOptions& T_FindReplace::ReplaceOptions() { return settings_.GetReplaceData()->ReplaceOpts; }

bool T_FindReplace::EscapeHeld() { return escapeProbe_ && escapeProbe_(); }

void T_FindReplace::Status(const std::function<void(const std::string&)>& event, const std::string& text) const
{
    if (event)
        event(text);
}

void T_FindReplace::ForgetNode(const T_TreeNode* node)
{
    if (!node || node == StartNode || (StartNode && StartNode->HasAsParent(node)))
        StartNode = nullptr;
    if (!node || ReplaceRange.Node == node)
        ReplaceRange.Node = nullptr;
}

T_NoteSheet* T_FindReplace::ActiveSheet() const
{
    if (!Page || !Page->Notes())
        return nullptr;
    T_NoteSheet* sheet = Page->Notes()->GetActiveSheet();
    return sheet && sheet->Node() ? sheet : nullptr;
}

std::string T_FindReplace::InitialFindText() const
{
    T_NoteSheet* sheet = ActiveSheet();
    if (sheet && sheet->GetInt(T_NoteSheet::kIntSelLength) >= 1)
        return sheet->GetStr(T_NoteSheet::kStrSelText);
    if (sheet && Page->SysOptions().Contains(TSysOption::eSYS_FINDTOKEN))
        return sheet->GetSelectedWord();
    return FindText;
}

// Find dialog ------------------------------------------------------------------------------------

bool T_FindReplace::ShowFindDialog(TfraPage& page)
{
    ReplaceMode = false;
    Page = &page;
    page.Notes()->StoreAllTexts(false);
    TfrmSearch dialog(page.window(), page.window());
    dialog.OnFuzzySettings = OnFuzzySettings;
    dialog.SetData(*settings_.GetFindData());
    dialog.SetFindText(InitialFindText());
    const int result = vcl::RunModal(dialog);
    DialogLeft = dialog.x();
    DialogTop = dialog.y();
    if (result != vcl::mrOk && result != vcl::mrYes)
        return false;
    R_FindData data;
    dialog.GetData(data);
    *settings_.GetFindData() = data;
    FindText = dialog.GetFindText();
    StartNode = T_TreeViewEx::AsNode(page.Tree()->Selected());
    if (data.FindOptions.Contains(eFIND_LIST))
        ShowFindList();
    else
        FindNext(page, result == vcl::mrYes ? -1 : 1, true);
    return true;
}

bool T_FindReplace::FindNext(TfraPage& page, int direction, bool fromDialog)
{
    Page = &page;
    return ReplaceMode ? DoReplace(direction) : DoFind(direction, fromDialog);
}

static std::string ScopeName(TFindOptions options)
{
    if (options.Contains(eFIND_TITLEONLY))
        return "ノード名"_sj;
    if (!options.Contains(eFIND_TREE))
        return "現在ノード"_sj;
    return options.Contains(eFIND_CHILD) ? "配下ノード"_sj : "全ノード"_sj;
}

bool T_FindReplace::DoFind(int direction, bool fromDialog)
{
    Page->Notes()->StoreAllTexts(false);
    const TFindOptions options = FindOptions();
    const std::string scope = ScopeName(options);
    T_StatusEnd end(OnStatusEnd);
    Status(OnStatusBegin, "検索中 ("_sj + scope + ") - " + Quoted(FindText) + " : 中止=ESC"_sj);
    T_NoteSheet* sheet = ActiveSheet();
    const bool skipPage = sheet && sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing) && !fromDialog;
    EscapeScope escape(*this);
    const TWalkResult result = FindInTree(FindText, direction, skipPage, options);
    if (result == TWalkResult::Aborted) {
        end.text = "検索中止 ("_sj + scope + ") - " + Quoted(FindText);
        return false;
    }
    if (result == TWalkResult::NotFound) {
        end.text = "検索終了 ("_sj + scope + ") - " + Quoted(FindText);
        if (options.Contains(eFIND_TREE) && options.Contains(eFIND_CHILD) && !options.Contains(eFIND_TITLEONLY) &&
            StartNode && Page->Tree()->ValidNode(StartNode))
            end.text += " <"_sj + StartNode->Text() + " 配下>"_sj;
    }
    return true;
}

TWalkResult T_FindReplace::FindInTree(const std::string& pattern, int direction, bool skipPage, TFindOptions options)
{
    T_TreeViewEx& tree = *Page->Tree();
    auto* selected = T_TreeViewEx::AsNode(tree.Selected());
    R_TreeHit hit;
    if (options.Contains(eFIND_TITLEONLY)) {
        if (FindTitleInTree(selected, direction, pattern, options, hit) != TWalkResult::Found)
            return TWalkResult::NotFound;
        TestNodeTitle(hit.Node);
        return TWalkResult::Found;
    }
    if (!skipPage && FindInPage(pattern, direction, options))
        return TWalkResult::Found;
    if (!options.Contains(eFIND_TREE))
        return TWalkResult::NotFound;
    const T_TreeNode* start = StartNode && tree.ValidNode(StartNode) ? StartNode : nullptr;
    const TWalkResult result =
        FindNodeInTree(selected, direction, start, pattern, options, [this] { return EscapeHeld(); }, hit);
    if (result == TWalkResult::Found)
        ShowNodeHit(hit, pattern, options);
    return result;
}

bool T_FindReplace::TestNodeTitle(T_TreeNode* node)
{
    Page->SetState(TfraPage::kStateTreeVisible, true);
    Page->Tree()->SelectNode(node);
    if (Page->Tree()->isVisible())
        Page->Tree()->setFocus();
    return true;
}

bool T_FindReplace::FindInPage(const std::string& pattern, int direction, TFindOptions options)
{
    T_NoteSheet* sheet = ActiveSheet();
    if (!sheet)
        return false;
    sheet->StoreText(false);
    const std::string text = sheet->GetText();
    int64_t length = 0;
    const int64_t hit =
        FindInText(text, pattern, direction > 0 ? 1 : -1, options, sheet->GetInt(T_NoteSheet::kIntSelStart), length);
    if (hit < 0)
        return false;
    if (QWidget* control = sheet->GetEditorControl(); control && control->isVisible()) {
        control->setFocus();
        sheet->SetSelection(hit, length);
        if (Page->SysOptions().Contains(TSysOption::eSYS_CENTERROW))
            sheet->ScrollToCaret();
        return true;
    }
    if (sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing))
        return HighlightHits(*sheet, pattern, options);
    return true;
}

bool T_FindReplace::HighlightHits(T_NoteSheet& sheet, const std::string& pattern, TFindOptions options)
{
    T_Browser* pane = sheet.BrowserPane();
    if (!pane)
        return false;
    const bool all = settings_.BrowserSelectAll;
    bool selected = false;
    for (const std::string& text : HitTexts(sheet.GetText(), pattern, options, all)) {
        std::string bookmark;
        if (pane->HighlightText(text, all, bookmark))
            selected = true;
    }
    return selected;
}

void T_FindReplace::ShowNodeHit(const R_TreeHit& hit, const std::string& pattern, TFindOptions options)
{
    if (hit.InTitle) {
        TestNodeTitle(hit.Node);
        return;
    }
    Page->SetState(TfraPage::kStateTreeVisible, true);
    Page->Tree()->SelectNode(hit.Node);
    // The tree shows a new node after its change delay; the hit is wanted in it now.
    T_NoteSheet* sheet = ActiveSheet();
    if (!sheet || sheet->Node() != hit.Node) {
        Page->Notes()->ShowNodeActive(hit.Node);
        sheet = ActiveSheet();
    }
    if (!sheet)
        return;
    // The node's text may break lines with LF or CR alone; the editor holds CR LF.
    const std::string text = NodePlainText(*hit.Node);
    const int64_t start = EditorPosOf(text, hit.Position);
    const int64_t length = EditorPosOf(text, hit.Position + hit.Length) - start;
    if (QWidget* control = sheet->GetEditorControl(); control && control->isVisible()) {
        sheet->SetSelection(start, length);
        control->setFocus();
        if (Page->SysOptions().Contains(TSysOption::eSYS_CENTERROW))
            sheet->ScrollToCaret();
    } else if (sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing)) {
        sheet->FocusBrowserPane();
        HighlightHits(*sheet, pattern, options);
    }
}

void T_FindReplace::ShowFindList()
{
    T_StatusEnd end(OnStatusEnd);
    Status(OnStatusBegin, "検索中..."_sj);
    if (OnShowFindList)
        OnShowFindList(*Page, FindText, FindOptions(), StartNode);
}

// Replace ------------------------------------------------------------------------------------------

bool T_FindReplace::ShowReplaceDialog(TfraPage& page)
{
    Page = &page;
    TfrmReplace dialog(page.window(), page.window());
    dialog.OnFuzzySettings = OnFuzzySettings;
    R_ReplaceData& data = *settings_.GetReplaceData();
    dialog.SetText(2, settings_.GetFindData()->FindHist);
    dialog.SetText(3, data.ReplaceHist);
    dialog.SetOptions(data.ReplaceOpts);
    dialog.SetOptionsEx(data.ReplaceOptsEx);
    T_NoteSheet* sheet = ActiveSheet();
    dialog.SetFlag(1, sheet && sheet->HasMultiLineSelection());
    dialog.SetText(0, InitialFindText());
    dialog.SetText(1, ReplaceText);
    const int result = vcl::RunModal(dialog);
    DialogLeft = dialog.x();
    DialogTop = dialog.y();
    if (result != vcl::mrOk && result != vcl::mrYes && result != vcl::mrAll && result != vcl::mrYesToAll)
        return false;
    settings_.GetFindData()->FindHist = dialog.GetText(2);
    data.ReplaceHist = dialog.GetText(3);
    data.ReplaceOpts = dialog.GetOptions();
    data.ReplaceOptsEx = dialog.GetOptionsEx();
    FindText = dialog.GetText(0);
    ReplaceText = dialog.GetText(1);
    sheet = ActiveSheet();
    ReplaceRange = R_ReplaceRange{dialog.GetFlag(1), T_TreeViewEx::AsNode(page.Tree()->Selected()),
                                  sheet ? sheet->GetInt(T_NoteSheet::kIntSelStart) : 0,
                                  sheet ? sheet->GetInt(T_NoteSheet::kIntSelLength) : 0};
    StartNode = T_TreeViewEx::AsNode(page.Tree()->Selected());
    ReplaceMode = true;
    switch (result) {
    case vcl::mrYes: FindNext(page, -1, false); break;
    case vcl::mrAll: ReplaceAllInNode(); break;
    case vcl::mrYesToAll:
        ReplaceAllInTree();
        data.ReplaceOpts.Exclude(eFIND_TREE);
        break;
    default: FindNext(page, 1, false); break;
    }
    return true;
}

bool T_FindReplace::DoReplace(int direction)
{
    if (T_NoteSheet* sheet = ActiveSheet())
        sheet->StoreText(false);
    T_StatusEnd end(OnStatusEnd);
    Status(OnStatusBegin, "検索中("_sj + FindText + ")");
    EscapeScope escape(*this);
    const int count = ReplaceInPage(direction);
    TotalCount += count;
    NodeCount += count;
    end.text = std::to_string(count) + " 個を置換しました。"_sj;
    return true;
}

int T_FindReplace::ReplaceInPage(int direction)
{
    T_NoteSheet* sheet = ActiveSheet();
    if (!sheet)
        return 0;
    if (ReplaceRange.SelectionOnly && Page->Tree()->Selected() != ReplaceRange.Node)
        return 0;
    // A node the user made read-only is never written: a tree walk passes over it.
    if (sheet->Node() && sheet->Node()->ReadOnly)
        return 0;
    T_TextEditor* editor = sheet->GetEditor();
    // Without an editor showing every hit is answered No.
    if (!editor || !editor->Control().isVisible())
        return 0;
    const R_ReplaceData& data = *settings_.GetReplaceData();
    const bool confirm = data.ReplaceOptsEx.Contains(TReplaceOption::eREPLACE_CONFIRM);
    std::string text = editor->Text();
    const bool wasModified = Page->Modified();
    const int savesBefore = Page->SaveCount();
    const T_ReplaceHold hold(*Page, sheet);
    EditorSink sink(*this, *sheet, *editor);
    R_ReplaceRun run;
    {
        // A replace-all is one step of the editor's undo.
        editor->BeginUpdate();
        try {
            run = ReplaceInText(text, FindText, ReplaceText, data.ReplaceOpts, direction, editor->SelStart(), confirm,
                                &ReplaceRange, sink);
        } catch (...) {
            editor->EndUpdate();
            throw;
        }
        editor->EndUpdate();
    }
    lastRunEscaped_ = run.Escaped;
    if (run.Escaped && direction == 3) {
        // Stopped half way: the node goes back to what it held, never half replaced.
        RestoreNode(wasModified, savesBefore);
        Status(OnMessage, "置換中止 - "_sj + Quoted(FindText));
        return 0;
    }
    if (run.Count > 0) {
        // The caret where the next step resumes: going forward right after the replacement, so
        // that it is not searched again; going backward before it.
        const int64_t caret = direction == 1 ? SearchOriginFor(text, sink.lastHit + sink.lastLength) : sink.lastHit;
        editor->SetSelection(std::max<int64_t>(caret, 0), 0);
        Page->SetState(TfraPage::kStateModified, true);
        sheet->SetModified(true);
        editor->Control().setFocus();
    } else if (Page->SaveCount() != savesBefore) {
        // Nothing replaced, and a save came in between: the file holds what the tab shows.
        Page->SetState(TfraPage::kStateModified, false);
    }
    return run.Count;
}

// The node goes back to its text before the replace, and the notebook to the modified state it
// had then; after a save in between, the file holds that text, and the notebook is unmodified.
void T_FindReplace::RestoreNode(bool wasModified, int savesBefore)
{
    if (T_NoteSheet* sheet = ActiveSheet())
        sheet->ReloadText();
    if (!wasModified || Page->SaveCount() != savesBefore)
        Page->SetState(TfraPage::kStateModified, false);
}

bool T_FindReplace::ReplaceAllInNode()
{
    T_NoteSheet* sheet = ActiveSheet();
    if (sheet)
        sheet->StoreText(false);
    const bool wasModified = Page->Modified();
    const int savesBefore = Page->SaveCount();
    const int before = TotalCount;
    const T_ReplaceHold hold(*Page, sheet);
    FindNext(*Page, 3, false);
    if (Page->SysOptions().Contains(TSysOption::eSYS_CONFIRM_REPLACEALL) &&
        MessageDlgCentered(Page->window(), "全ての置換を確定しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) !=
            vcl::mrYes) {
        RestoreNode(wasModified, savesBefore);
        Status(OnMessage, "全置換をキャンセルしました。"_sj);
        return false;
    }
    if (TotalCount > before && (sheet = ActiveSheet())) {
        Page->SetState(TfraPage::kStateModified, true);
        sheet->SetModified(true);
    }
    return true;
}

void T_FindReplace::ReplaceAllInTree()
{
    StartNode = T_TreeViewEx::AsNode(Page->Tree()->Selected());
    TotalCount = 0;
    skippedReadOnly_ = 0;
    bool askEachNode = true;
    bool skipPage = false;
    Page->Notes()->StoreAllTexts(false);
    EscapeScope escape(*this);
    const T_ReplaceHold treeHold(*Page, nullptr);
    const std::string aborted = "置換中止 - "_sj + Quoted(FindText);
    const bool askEachHit = settings_.GetReplaceData()->ReplaceOptsEx.Contains(TReplaceOption::eREPLACE_CONFIRM);
    for (;;) {
        Status(OnStatusBegin, "検索中 - "_sj + Quoted(FindText) + " : 中止=ESC"_sj);
        // Once nothing is asked any more, nothing needs showing: the rest goes without opening
        // each node in the tab.
        if (skipPage && !askEachNode && !askEachHit) {
            ReplaceRestOfTree(aborted);
            return;
        }
        TWalkResult result = TWalkResult::NotFound;
        try {
            result = FindInTree(FindText, 3, skipPage, ReplaceOptions());
        } catch (...) {
            // A malformed pattern: the status line and the cursor come back before it is shown.
            Status(OnStatusEnd, {});
            throw;
        }
        skipPage = true;
        if (result == TWalkResult::Aborted) {
            Status(OnStatusEnd, aborted);
            return;
        }
        if (result == TWalkResult::NotFound) {
            Status(OnStatusEnd, ReplacedText());
            return;
        }
        Status(OnStatusEnd, {});
        NodeCount = 0;
        const bool wasModified = Page->Modified();
        const int savesBefore = Page->SaveCount();
        T_NoteSheet* found = ActiveSheet();
        if (found && found->Node() && found->Node()->ReadOnly) {
            ++skippedReadOnly_;  // nothing to ask about a node that is not replaced in
            continue;
        }
        if (found)
            found->StoreText(false);
        const T_ReplaceHold hold(*Page, found);
        lastRunEscaped_ = false;
        FindNext(*Page, 3, false);
        if (lastRunEscaped_) {
            // The node's run put the node back and told of the stop when Esc stopped it; the
            // status line ends on the stop as a stop between nodes does.
            Status(OnStatusEnd, aborted);
            return;
        }
        if (askEachNode) {
            if (!msgDlgReplace_)
                msgDlgReplace_ = std::make_unique<TfrmMsgDlgReplace>(Page->window());
            const int answer = vcl::RunModal(*msgDlgReplace_);
            if (answer != vcl::mrYes && answer != vcl::mrNo) {
                RestoreNode(wasModified, savesBefore);
                TotalCount -= NodeCount;
                Status(OnMessage, aborted);
                return;
            }
            if (answer == vcl::mrNo) {
                RestoreNode(wasModified, savesBefore);
                Status(OnMessage, "選択ノードの置換をキャンセルしました。"_sj);
                TotalCount -= NodeCount;
            }
            if (msgDlgReplace_->chkYesToAll->isChecked())
                askEachNode = false;
        }
    }
}

// The nodes after the selected one, up to the end of the replace's scope, each replaced whole:
// a node open in a node tab in its editor (one undo step), any other in its stored body. A node
// whose tab would show the browser instead of an editor is left alone, as the shown-page replace
// leaves it. Esc is polled before every node, so a stop comes between nodes.
void T_FindReplace::ReplaceRestOfTree(const std::string& aborted)
{
    using Clock = std::chrono::steady_clock;
    const TFindOptions options = ReplaceOptions();
    T_TreeViewEx& tree = *Page->Tree();
    T_NoteControl& notes = *Page->Notes();
    const T_TreeNode* start = StartNode && tree.ValidNode(StartNode) ? StartNode : nullptr;
    const bool underStart = options.Contains(eFIND_CHILD) && start;
    T_NoteSheet* active = ActiveSheet();
    const bool browserView = active && active->BrowserView();
    const R_BodyStore store = BodyStore();
    bool changed = false;
    auto progressAt = Clock::now();
    const auto finish = [&](const std::string& text) {
        if (changed)
            Page->SetState(TfraPage::kStateModified, true);
        Status(OnStatusEnd, text);
    };
    for (T_TreeNode* node = StepNode(T_TreeViewEx::AsNode(tree.Selected()), 1); node; node = StepNode(node, 1)) {
        if (underStart && !node->HasAsParent(start))
            break;
        if (EscapeHeld()) {
            finish(aborted);
            return;
        }
        if (browserView && node->DocType == T_TreeNode::kDocTxt && IsBrowserExtension(node->Ext))
            continue;
        if (node->ReadOnly) {
            const int tab = notes.IndexOfNode(node);
            const std::string text = tab >= 0 ? notes.GetSheet(tab)->GetText() : NodePlainText(*node);
            skippedReadOnly_ += TextContains(text, FindText, options) ? 1 : 0;
            continue;
        }
        int count = 0;
        const int tab = notes.IndexOfNode(node);
        if (tab >= 0) {
            count = ReplaceAllInSheet(*notes.GetSheet(tab));
        } else if (TextContains(NodePlainText(*node), FindText, options)) {
            std::string body;
            count = ReplaceAllInBody(*node, FindText, ReplaceText, options, store, body).Count;
            if (count > 0)
                StoreNodeBody(*node, std::move(body));
        }
        if (count == 0)
            continue;
        changed = true;
        TotalCount += count;
        if (Clock::now() - progressAt >= std::chrono::milliseconds(100)) {
            progressAt = Clock::now();
            Status(OnMessage, std::to_string(TotalCount) + " 個を置換"_sj);
        }
    }
    finish(ReplacedText());
}

// The end of a replace in the tree: how many were replaced, and how many read-only nodes that
// hold the text were passed over.
std::string T_FindReplace::ReplacedText() const
{
    std::string text = std::to_string(TotalCount) + " 個を置換しました。"_sj;
    if (skippedReadOnly_ > 0)
        text += "（編集禁止のノード "_sj + std::to_string(skippedReadOnly_) + " 個は置換していません）"_sj;
    return text;
}

int T_FindReplace::ReplaceAllInSheet(T_NoteSheet& sheet)
{
    T_TextEditor* editor = sheet.GetEditor();
    if (!editor || sheet.GetFlag(T_NoteSheet::kFlagBrowserShowing))
        return 0;
    // The editor's own changes follow the loop's copy hit by hit.
    class T_Sink : public T_ReplaceSink {
    public:
        explicit T_Sink(T_TextEditor& editor) : editor_(editor) {}
        void Replace(int64_t position, int64_t length, std::string_view replacement) override
        {
            view_.Hold();
            editor_.ReplaceRange(position, length, replacement);
        }

    private:
        T_TextEditor& editor_;
        T_ViewHold view_{editor_};
    } sink(*editor);
    std::string text = editor->Text();
    R_ReplaceRun run;
    // One step of the editor's undo.
    editor->BeginUpdate();
    try {
        run = ReplaceInText(text, FindText, ReplaceText, ReplaceOptions(), 3, -1, false, nullptr, sink);
    } catch (...) {
        editor->EndUpdate();
        throw;
    }
    editor->EndUpdate();
    if (run.Count > 0)
        sheet.SetModified(true);
    return run.Count;
}

R_BodyStore T_FindReplace::BodyStore() const
{
    R_BodyStore store;
    store.CutLineEnds = Page->SysOptions().Contains(TSysOption::eSYS_AUTOCUT_LINEEND);
    T_NoteControl& notes = *Page->Notes();
    T_NoteSheet* sheet = notes.GetActiveSheet();
    if (!sheet && notes.PageCount() > 0)
        sheet = notes.GetSheet(0);
    if (sheet)
        store.RichDefault = sheet->RichEditor().Core().DefaultAttrs();
    return store;
}

} // namespace orrelin
