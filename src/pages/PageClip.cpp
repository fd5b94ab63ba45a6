// Clipping: the clipboard becomes a new node beside the current one, as plain text (in the
// user's template when the clip names its page) or as the HTML a browser put there.

#include "myVCL/Jconv.h"
#include "pages/ClipHtml.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QMimeData>

namespace orrelin {

using namespace win::literals;

namespace {

// The HTML on the clipboard (text/html) in code page 932: what the code page lacks becomes a
// character reference, so that nothing of the page is lost. Empty when there is none.
std::string ClipboardHtml(const QMimeData* data)
{
    if (!data || !data->hasHtml())
        return {};
    const QByteArray utf8 = data->html().toUtf8();
    const std::u16string wide = Utf8ToHtmlWide(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    return win::QStringToSjis(QString::fromStdU16String(wide));
}

// Holds the tree's switch that starts a title edit for a new node off for as long as it lives.
class NoNewNodeEdit {
public:
    explicit NoNewNodeEdit(T_TreeViewEx& tree) : tree_(tree), saved_(tree.EditNewNode) { tree_.EditNewNode = false; }
    ~NoNewNodeEdit() { tree_.EditNewNode = saved_; }
    NoNewNodeEdit(const NoNewNodeEdit&) = delete;
    NoNewNodeEdit& operator=(const NoNewNodeEdit&) = delete;

private:
    T_TreeViewEx& tree_;
    bool saved_;
};

} // namespace

void TfraPage::ClipToNode()
{
    T_TreeNode* current = T_TreeViewEx::AsNode(tree_->CurrentNode() ? tree_->CurrentNode() : tree_->Selected());
    if (!current)
        return;
    const vcl::TClipboardContents clipboard =
        vcl::ReadClipboard({QStringLiteral("text/html"), QStringLiteral("text/plain")});
    const QMimeData* data = &clipboard.Mime();
    const R_ClipHtml html = ParseClipHtml(ClipboardHtml(data), settings_.Html2AbsolutePath);
    const std::string text = data->hasText() ? win::QStringToSjis(data->text()) : std::string();
    R_ClipSettings clipSettings;
    clipSettings.AsHtml = settings_.AutoClipIsHtml;
    clipSettings.Template = settings_.ClipEditFormat;
    const vcl::TDateTime now = vcl::Now();
    clipSettings.Date = vcl::FormatDateTime("yyyy/mm/dd", now);
    clipSettings.Time = vcl::FormatDateTime("hh:nn", now);
    const std::optional<R_ClipNode> clip = PlanClipNode(text, html, clipSettings);
    if (!clip)
        return;
    // A notebook the user has locked is not written to behind their back.
    if (GetState(kStateReadOnly)) {
        ShowMessageDlg("編集禁止です。"_sj, vcl::mtError, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
        return;
    }

    // The tab is about to show the clip: what it holds goes into its node first.
    notes_->StoreAllTexts(false);
    SetState(kStateTreeVisible, true);
    T_TreeNode* node = nullptr;
    {
        const NoNewNodeEdit noEdit(*tree_);
        const T_DefaultDocType kind(*tree_, clip->Html ? uint8_t{T_TreeNode::kDocTxt} : tree_->DefaultDocType());
        tree_->ExecuteCommand(current->Level() == 0 ? eTREE_NEWCHILD : eTREE_NEW, current);
        node = T_TreeViewEx::AsNode(tree_->Selected());
    }
    if (!node || node == current || node->Level() == 0)
        throw vcl::Exception("Assertion failure (PageClip)");
    node->SetText(clip->Title);
    if (clip->Html) {
        node->Ext = "html";
        tree_->ClearSelection();
        tree_->SelectNode(node);
    }
    node->Body = clip->Body;
    MarkModified();
    if (T_NoteSheet* sheet = notes_->GetActiveSheet()) {
        sheet->SetNode(nullptr);
        sheet->SetNode(node);
    }
}

} // namespace orrelin
