// What the main window shows of the active notebook: the caption, the eight status panels, the
// simple text of long operations (busy phases nest), and the page control's events that refresh
// them.
#include "app/MainForm.h"

#include "app/ActionUpdater.h"
#include "editors/EditorExData.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FontFaces.h"
#include "platform/vcl/Format.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

constexpr int kCaptionIndex = -2;
constexpr int kSimpleIndex = -1;

T_TreeNode* SelectedNode(const TfraPage& page)
{
    return static_cast<T_TreeNode*>(page.Tree()->Selected());
}

} // namespace

std::string TfrmOrrelin::BaseCaption() const
{
    return settingsLoaded_ ? settings_->AppCaption : "OrrelinⅢ"_sj;
}

const std::string& TfrmOrrelin::PanelText(int index) const
{
    return panelTexts_.at(static_cast<size_t>(index));
}

void TfrmOrrelin::UpdateStatus(int index)
{
    // What changes the status bar (another notebook, node, mode or state) can change what the
    // tool-bar commands apply to.
    if (actionUpdater_)
        actionUpdater_->Schedule();
    if (index == kCaptionIndex) {
        std::string caption;
        switch (CaptionMode) {
        case kCaptionMacro: caption = "[マクロ実行中] - "_sj + MacroName; break;
        case kCaptionKeyRecord: caption = "[キーボード操作記録中](ページ切替禁止)"_sj; break;
        case kCaptionKeyPlay: caption = "[キーボード操作再生中]"_sj; break;
        default:
            caption = BaseCaption();
            if (const TfraPage* page = ActivePage())
                caption = (page->FileName.empty() ? page->GetCaption(0) : page->FileName) + " - " + caption;
            break;
        }
        setWindowTitle(win::SjisToQString(caption));
        return;
    }
    if (index < 0 || index >= kStatusPanelCount)
        return;
    if (!ActivePage()) {
        SetStatusText(index, "");
        EnableFontBar(false);
        return;
    }
    SetStatusText(index, PanelContent(index));
    if (index == 0)
        FontBarFollowCaret();
    if (index == 1)
        UpdateStatus(2);
}

std::string TfrmOrrelin::PanelContent(int index) const
{
    const TfraPage& page = *ActivePage();
    const T_NoteSheet* sheet = ActiveNoteSheet();
    switch (index) {
    case 0: {
        const T_NodeListView* list = page.List();
        QWidget* focus = QApplication::focusWidget();
        if (list && focus && (focus == list || list->isAncestorOf(focus))) {
            const int focused = list->ItemFocused();
            return focused < 0 ? vcl::Format("0 / %d", {list->ItemCount()})
                               : vcl::Format("%d / %d", {focused + 1, list->ItemCount()});
        }
        // The browser pane's zoom text comes with the browser view.
        if (!sheet || sheet->GetFlag(9))
            return "";
        const QPoint caret = sheet->GetCaretPos();
        return vcl::Format("%d : %d", {caret.y() + 1, caret.x() + 1});
    }
    case 1:
        if (CaptionMode == kCaptionKeyRecord)
            return " (記録中)"_sj;
        if (CaptionMode == kCaptionKeyPlay)
            return " (再生中)"_sj;
        return !sheet ? "" : sheet->GetFlag(1) ? "上書"_sj : "挿入"_sj;
    case 2:
        if (page.GetState(TfraPage::kStateReadOnly))
            return "編集禁止"_sj;
        if (page.SaveProhibited)
            return "保存禁止"_sj;
        return "";
    case 3: {
        // The page keeps no size of its own: the file's size as it stands.
        const std::optional<win::FileInfo> file =
            page.FileName.empty() ? std::nullopt : win::GetFileInfo(page.FileName);
        const int64_t size = file ? file->size : 0;
        return vcl::FormatFloat("#,##0", static_cast<double>(size == 0 ? 0 : (size - 1) / 1024 + 1)) + " KB";
    }
    case 6: {
        const T_TreeNode* node = SelectedNode(page);
        const_cast<TfrmOrrelin*>(this)->EnableFontBar(node && node->DocType == T_TreeNode::kDocRtf);
        if (!node)
            return "";
        return node->DocType == T_TreeNode::kDocRtf ? "RTF" : node->Ext;
    }
    case 7: {
        // The browser pane, once it exists, shows its document type or location here.
        const T_TreeNode* node = SelectedNode(page);
        T_PropList& definitions = pages_->EditorDefinitions();
        QLabel* panel = panels_[7];
        if (panel)
            panel->setToolTip({});
        if (node && node->DocType != T_TreeNode::kDocRtf)
            return definitions.Count() > 0 ? definitions.FindByFileName("." + node->Ext).Title : "";
        // The font the notebook's node tabs draw rich text in, named as the font bar and the
        // dialogs name it; where this system draws that face in a stand-in, the tip says which.
        const T_FontData font = page.Notes() ? page.Notes()->Font() : T_FontData(pages_->RichSettings());
        const QString drawn = vcl::DrawnFamily(font.FontName);
        if (panel && drawn != win::SjisToQString(font.FontName))
            panel->setToolTip(win::SjisToQString("表示フォント： "_sj) + drawn);
        return vcl::Format("Page Font： %s %d pt"_sj, {font.FontName, font.FontSize});
    }
    default:
        // 4 and 5 are drawn: the node's icon, the lock.
        return "";
    }
}

void TfrmOrrelin::SetStatusText(int index, const std::string& text)
{
    if (index == kSimpleIndex) {
        simpleText_ = text;
        simplePanel_ = !text.empty();
    } else if (index >= 0 && index < kStatusPanelCount) {
        panelTexts_[static_cast<size_t>(index)] = text;
        simplePanel_ = false;
    }
    // A busy phase keeps its text in view while panels are refreshed meanwhile.
    if (busyCount_ > 0)
        simplePanel_ = true;
    ShowStatus();
}

void TfrmOrrelin::ShowStatus()
{
    if (shownStatus_ && shownStatus_->simplePanel == simplePanel_ && shownStatus_->simpleText == simpleText_ &&
        shownStatus_->panelTexts == panelTexts_)
        return;
    shownStatus_ = ShownStatus{panelTexts_, simpleText_, simplePanel_};
    for (int i = 0; i < kStatusPanelCount; ++i) {
        QLabel* label = panels_[static_cast<size_t>(i)];
        label->setText(win::SjisToQString(panelTexts_[static_cast<size_t>(i)]));
        label->setVisible(!simplePanel_);
    }
    if (simplePanel_)
        sbrStatus_->showMessage(win::SjisToQString(simpleText_));
    else
        sbrStatus_->clearMessage();
    // While a busy phase holds the event loop the new text is drawn at once; otherwise it is
    // drawn with the rest of the window as the loop comes back.
    if (busyCount_ > 0)
        sbrStatus_->repaint();
}

void TfrmOrrelin::UpdateAllStatus()
{
    const bool open = pages_ && !pages_->isHidden();
    for (int i = 0; i < kStatusPanelCount; ++i) {
        if (open)
            UpdateStatus(i);
        else
            SetStatusText(i, "");
    }
    UpdateStatus(kCaptionIndex);
}

void TfrmOrrelin::BeginBusy(const std::string& text)
{
    // The wait cursor nests with the phases: it goes when the outermost one ends. The window is
    // drawn once as the outermost phase begins (what a closed menu or dialog covered, say); an
    // inner phase only shows its text.
    const bool outermost = busyCount_++ == 0;
    SetStatusText(kSimpleIndex, text);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (outermost)
        repaint();
}

void TfrmOrrelin::EndBusy(const std::string& text)
{
    if (busyCount_ > 0) {
        --busyCount_;
        QApplication::restoreOverrideCursor();
    }
    SetStatusText(kSimpleIndex, text);
    // What the phases changed is drawn once, as the event loop comes back after the outermost
    // one: the command that ran them is through by then.
    if (busyCount_ == 0)
        update();
}

void TfrmOrrelin::PageBrowserChange()
{
    UpdateStatus(0);
    UpdateStatus(7);
}

void TfrmOrrelin::PagePositionChange() { UpdateStatus(0); }

void TfrmOrrelin::PageSheetChange()
{
    UpdateStatus(6);
    UpdateStatus(7);
}

void TfrmOrrelin::PageModeChange() { UpdateStatus(1); }

void TfrmOrrelin::PageNodeChange()
{
    for (int index : {0, 1, 6, 7})
        UpdateStatus(index);
}

void TfrmOrrelin::PagesChange() { UpdateAllStatus(); }

void TfrmOrrelin::PagesHiddenRefresh()
{
    if (pages_ && pages_->isHidden())
        UpdateAllStatus();
}

void TfrmOrrelin::PageCommandDone() { UpdateAllStatus(); }

} // namespace orrelin
