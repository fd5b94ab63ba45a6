// The Edit commands of the main window by ordinal, on the active notebook: the commands that act
// on the notebook or its active node tab whatever has the focus, and those that act on the
// focused control (the plain or rich editor of a node tab, the node list, the attachment list or
// the node tree).

#include "pages/PageEditCommands.h"

#include "dialogs/EditExt.h"
#include "dialogs/LetterConvDialog.h"
#include "editors/EditEx.h"
#include "myVCL/ui/BrowseDlg.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/AttachListView.h"
#include "pages/NodeBuffers.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/richedit/ui/RichEdit.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ControlKeys.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/Rtf2Htm.h"
#include "storage/ui/TreeViewEx.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopedValueRollback>

#include <optional>
#include <vector>

namespace orrelin {

using namespace win::literals;

namespace {

using enum edit_ordinal::TEditOrdinal;

constexpr int64_t kLargeBody = 65536;

// The focused control, classified in this order.
enum class TFocus { None, Plain, NodeList, AttachList, Rich, Tree };

struct R_Focus {
    TFocus Kind = TFocus::None;
    T_EditorEx* Plain = nullptr;
    T_RichEditEx* Rich = nullptr;
    T_NodeListView* NodeList = nullptr;
    T_AttachListView* AttachList = nullptr;
    T_TreeViewEx* Tree = nullptr;
};

// The parent form's active control and the control it belongs to: a caption editor of the tree
// counts as the tree, an editor's inner widgets as the editor.
R_Focus FocusOf(const T_PageControl& control)
{
    R_Focus focus;
    for (QWidget* w = control.ActiveControl(); w; w = w->parentWidget()) {
        if (auto* plain = dynamic_cast<T_EditorEx*>(w)) {
            focus.Kind = TFocus::Plain;
            focus.Plain = plain;
        } else if (auto* list = dynamic_cast<T_NodeListView*>(w)) {
            focus.Kind = TFocus::NodeList;
            focus.NodeList = list;
        } else if (auto* attach = dynamic_cast<T_AttachListView*>(w)) {
            focus.Kind = TFocus::AttachList;
            focus.AttachList = attach;
        } else if (auto* rich = dynamic_cast<T_RichEditEx*>(w)) {
            focus.Kind = TFocus::Rich;
            focus.Rich = rich;
        } else if (auto* tree = dynamic_cast<T_TreeViewEx*>(w)) {
            focus.Kind = TFocus::Tree;
            focus.Tree = tree;
        } else {
            continue;
        }
        break;
    }
    return focus;
}

T_TextEditor* TextOf(const R_Focus& focus)
{
    if (focus.Plain)
        return &focus.Plain->TextInterface();
    if (focus.Rich)
        return &focus.Rich->TextInterface();
    return nullptr;
}

bool IsRoot(const T_TreeNode* node) { return node && !node->Parent(); }

// Whether the clipboard offers `type`, as far as is known without waiting for the program that
// holds it: while that is not known, it may, and the paste reads it with its bound.
bool ClipboardOffers(const QString& type)
{
    const std::optional<QStringList> formats = vcl::ClipboardFormats();
    return !formats || formats->contains(type);
}

bool ClipboardHasText() { return ClipboardOffers(QStringLiteral("text/plain")); }

std::string ClipboardText()
{
    const vcl::TClipboardContents clipboard = vcl::ReadClipboard({QStringLiteral("text/plain")});
    return win::QStringToSjis(clipboard->text());
}

bool ClipboardHasRtf() { return ClipboardOffers(QString::fromLatin1(richedit::kRtfMimeType)); }

// A rich editor's paste takes RTF and the text of HTML too, and says what it could not take of
// a picture: the command stays open for each, so the user hears why nothing came in.
bool ClipboardHasRichPaste()
{
    const std::optional<QStringList> formats = vcl::ClipboardFormats();
    if (!formats)
        return true;
    for (const char* type : {"text/plain", richedit::kRtfMimeType, "text/html", "application/x-qt-image"})
        if (formats->contains(QString::fromLatin1(type)))
            return true;
    return false;
}

// The character format of the RTF on the clipboard, as the HTML converter reads it, applied to
// the selection in one change. What the RTF leaves open is taken from the selection.
void PasteFormat(T_RichEditEx& rich)
{
    using namespace richedit;
    const vcl::TClipboardContents clipboard = vcl::ReadClipboard({QString::fromLatin1(kRtfMimeType)});
    if (!clipboard->hasFormat(kRtfMimeType))
        return;
    const QByteArray bytes = clipboard->data(kRtfMimeType);
    if (bytes.isEmpty())
        return;
    T_Rtf2Htm converter;
    converter.Convert(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    const CHARFORMAT current = rich.GetCharFormat(SCF_SELECTION);
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
    cf.dwEffects = (converter.Bold() ? CFE_BOLD : 0) | (converter.Italic() ? CFE_ITALIC : 0) |
                   (converter.Underline() ? CFE_UNDERLINE : 0) | (converter.StrikeOut() ? CFE_STRIKEOUT : 0);
    cf.yHeight = (converter.FontSize() > 0 ? converter.FontSize() : current.yHeight / 20) * 20;
    // Without a colour table the text takes the window-text colour.
    if (converter.ColorTable().empty())
        cf.dwEffects |= CFE_AUTOCOLOR;
    else
        cf.crTextColor = converter.ColorTable().back();
    if (converter.FontTable().empty()) {
        cf.bCharSet = current.bCharSet;
        cf.szFaceName = current.szFaceName;
    } else {
        cf.bCharSet = static_cast<uint8_t>(converter.FontTable().back().Charset);
        cf.szFaceName = converter.FontTable().back().Name;
    }
    rich.SetCharFormat(SCF_SELECTION, cf);
}

// The node tab that shows `node`, or nullptr.
T_NoteSheet* SheetShowing(const T_NoteControl& notes, const T_TreeNode* node)
{
    for (int i = 0; i < notes.PageCount(); ++i)
        if (T_NoteSheet* sheet = notes.GetSheet(i); sheet->Node() == node)
            return sheet;
    return nullptr;
}

// Before `node` is deleted, the node that takes its place in the node tabs is selected.
void SelectSuccessor(TfraPage& page, T_TreeNode* node)
{
    T_TreeViewEx& tree = *page.Tree();
    const T_NoteControl& notes = *page.Notes();
    const T_NoteSheet* sheet = SheetShowing(notes, node);
    if (!sheet || tree.SelectionCount() > 1)
        return;
    if (sheet->Locked()) {
        if (notes.PageCount() < 2)
            return;
        for (int i = notes.PageCount() - 1; i >= 0; --i) {
            const T_NoteSheet* other = notes.GetSheet(i);
            if (!other->Locked() && other->Node()) {
                tree.SelectNode(other->Node());
                return;
            }
        }
        return;
    }
    vcl::TTreeNode* reached = node;
    do {
        vcl::TTreeNode* previous = reached->GetPrevSibling();
        reached = previous ? previous : reached->Parent();
    } while (reached && reached->Parent() && SheetShowing(notes, T_TreeViewEx::AsNode(reached)));
    if (reached)
        tree.SelectNode(reached);
}

int DescendantCount(const vcl::TTreeNode& node)
{
    int count = 0;
    for (const vcl::TTreeNode* n = node.GetNext(); n && n->HasAsParent(&node); n = n->GetNext())
        ++count;
    return count;
}

// The question before nodes are deleted: the node's title, or how many are selected, and how
// many nodes below go with them.
std::string DeleteNodesQuestion(const std::vector<vcl::TTreeNode*>& nodes)
{
    std::string question = nodes.size() == 1 ? vcl::Format("%s を削除しますか？"_sj, {nodes.front()->Text()})
                                             : vcl::Format("%d 項目を削除しますか？"_sj, {static_cast<int>(nodes.size())});
    // The nodes below go with them, which the titles alone do not show.
    int below = 0;
    for (const vcl::TTreeNode* node : nodes)
        below += DescendantCount(*node);
    if (below > 0)
        question += vcl::Format("\r\n配下の %d 個のノードも一緒に削除されます。"_sj, {below});
    return question;
}

void DeleteTreeNodes(T_PageControl& control, TfraPage& page)
{
    T_TreeViewEx& tree = *page.Tree();
    if (tree.IsEditing()) {
        tree.ExecuteCommand(eTREE_DELETE);
        return;
    }
    T_TreeNode* current = CurrentOf(tree);
    if (!current)
        return;
    const int count = tree.SelectionCount();
    const std::vector<vcl::TTreeNode*> going = count <= 1 ? std::vector<vcl::TTreeNode*>{current} : tree.Selections();
    if (control.ShowMessageDlg(DeleteNodesQuestion(going), vcl::mtConfirmation, vcl::mbYesNo.ToBits()) != vcl::mrYes)
        return;
    SelectSuccessor(page, current);
    // Selecting the successor made it current: the node asked about is named, or the selection
    // taken as a whole.
    tree.ExecuteCommand(eTREE_DELETE, count <= 1 ? current : nullptr);
}

void MakeNodesFromClipboard(T_PageControl& control, TfraPage& page)
{
    std::vector<std::string> lines;
    const std::string text = ClipboardText();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!vcl::Trim(line).empty())
            lines.push_back(std::move(line));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    uint8_t kind = page.Tree()->DefaultDocType();
    if (kind != T_TreeNode::kDocRtf && kind != T_TreeNode::kDocTxt)
        return;
    const std::string name = kind == T_TreeNode::kDocRtf ? "RTF" : "TXT";
    const std::string other = kind == T_TreeNode::kDocRtf ? "TXT" : "RTF";
    const int answer = control.ShowMessageDlg(
        vcl::Format("%d 項目を %s で作成しますか？\r\n\r\n(いいえ=%s)"_sj, {static_cast<int>(lines.size()), name, other}),
        vcl::mtConfirmation, vcl::mbYesNoCancel.ToBits());
    if (answer == vcl::mrCancel)
        return;
    if (answer == vcl::mrNo)
        kind = kind == T_TreeNode::kDocRtf ? T_TreeNode::kDocTxt : T_TreeNode::kDocRtf;
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\r\n";
    page.AddNodesFromText(joined, kind);
}

// Puts a link text in place of the selection; a rich editor writes it in the link style and
// goes back to the default format behind it.
void InsertLink(T_TextEditor& text, T_RichEditEx* rich, const std::string& link)
{
    if (rich)
        rich->SetOption(1, true);
    text.ReplaceSel(link);
    if (rich)
        rich->ResetSelAttributes();
}

// The path the user picks for a link: a folder in the folder picker, a file in the link dialog;
// empty when none.
std::string PickLinkPath(T_PageControl& control, int ordinal, const std::string& start)
{
    if (ordinal == kFileLink) {
        T_BrowseDialog browse(control.ParentForm());
        browse.Title = "開くフォルダを選択。"_sj;
        browse.Folder = start;
        return browse.Execute() ? browse.Folder : std::string();
    }
    T_LinkPathDialog dialog(control.ParentForm(), static_cast<T_LinkPathDialog::TKind>(ordinal), start);
    return vcl::RunModal(dialog) == vcl::mrOk ? dialog.Path() : std::string();
}

std::string AskLinkTarget(T_PageControl& control, TfraPage& page, int ordinal)
{
    T_IniFile& settings = control.Settings();
    const std::string path = PickLinkPath(control, ordinal, settings.LinkFilePath);
    if (path.empty() || ordinal == kFileLink)
        return path;
    settings.LinkFilePath = vcl::ExtractFileDir(path);
    return LinkPathOf(path, page.FileName);
}

std::string LinkTextOf(T_PageControl& control, TfraPage& page, int ordinal)
{
    switch (ordinal) {
    case kExecLink: return "<exec:" + AskLinkTarget(control, page, ordinal) + ">";
    case kFileLink: return "<file:" + AskLinkTarget(control, page, ordinal) + ">";
    case kOpenLink: return "<open:" + AskLinkTarget(control, page, ordinal) + ">";
    default: return "<node:>";
    }
}

// A plain editor that is empty, shows an html node of the active tab and meets HTML on the
// clipboard offers to take the HTML source as its whole text.
bool TakesHtmlSource(TfraPage& page, T_EditorEx& editor)
{
    T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
    return sheet && &sheet->PlainEditor() == &editor && sheet->Node() && sheet->Node()->Ext == "html" &&
           editor.TextInterface().TextLength() == 0 && ClipboardOffers(QStringLiteral("text/html"));
}

// The offer, for the clipboard as read: true when the paste is done.
bool PasteHtmlSource(T_PageControl& control, TfraPage& page, const vcl::TClipboardContents& clipboard)
{
    T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
    const QMimeData* data = &clipboard.Mime();
    if (!data->hasHtml())
        return false;
    const int answer =
        control.ShowMessageDlg("HTML形式で貼り付けますか？"_sj, vcl::mtConfirmation, vcl::mbYesNoCancel.ToBits());
    if (answer == vcl::mrCancel)
        return true;
    if (answer != vcl::mrYes)
        return false;
    sheet->PlainEditor().TextInterface().SetText(win::QStringToSjis(data->html()));
    sheet->SetModified(true);
    page.SetState(TfraPage::kStateModified, true);
    return true;
}

// The busy text shows while `work` runs, and goes also when it fails.
template <class Work>
void WhileBusy(T_PageControl& control, const std::string& text, Work&& work)
{
    if (control.OnBusyStart)
        control.OnBusyStart(&control, text);
    try {
        work();
    } catch (...) {
        if (control.OnBusyEnd)
            control.OnBusyEnd(&control, "");
        throw;
    }
    if (control.OnBusyEnd)
        control.OnBusyEnd(&control, "");
}

// The control keeps one dialog for as long as it lives, so that it opens where it was left.
TfrmLetterConv& LetterConvDialogOf(T_PageControl& control)
{
    // Looked for by its C++ type: the dialog classes carry no meta-object of their own, so a
    // findChild would take any dialog for it.
    for (QObject* child : control.children())
        if (auto* dialog = dynamic_cast<TfrmLetterConv*>(child))
            return *dialog;
    return *new TfrmLetterConv(&control);
}

// The options are kept in the settings store as well, which writes them at shut-down.
void StoreLetterConvOptions(T_IniFile& settings, const TLetterConvOptions& options)
{
    settings.ActivePageIndex = options.ActivePageIndex;
    settings.Lrg2Sml = options.Lrg2Sml;
    settings.LrgSmls = options.LrgSmls;
    settings.Tab2Spc = options.Tab2Spc;
    settings.Zen2Han = options.Zen2Han;
    settings.ZenHans = options.ZenHans;
}

void ConvertLetters(T_PageControl& control, T_NoteSheet& sheet)
{
    const bool rich = sheet.Node()->DocType == T_TreeNode::kDocRtf;
    const int result = LetterConvDialogOf(control).Execute(control.LetterConvOptions, rich);
    StoreLetterConvOptions(control.Settings(), control.LetterConvOptions);
    if (result != vcl::mrOk)
        return;
    WhileBusy(control, "変換中.."_sj, [&] { sheet.ConvertLetters(control.LetterConvOptions); });
}

void ToPlainText(T_PageControl& control, TfraPage& page, T_NoteSheet& sheet, const R_Focus& focus)
{
    T_IniFile& settings = control.Settings();
    TfrmEditExt dialog(control.ParentForm());
    dialog.SetCaption("拡張子の登録"_sj);
    if (dialog.Execute(settings.ExtHist, page.Tree()->DefaultExt()) != vcl::mrOk)
        return;
    const std::string ext = ExtOfEntry(dialog.Text());
    settings.ExtHist = ExtHistoryAfter(ext, dialog.ItemsCommaText());
    sheet.Node()->Ext = ext;
    T_EditEx& editor = sheet.PlainEditor();
    editor.SetFileName("." + ext);
    control.BindEditorDefinition(editor);
    sheet.SetDocType(T_TreeNode::kDocTxt);
    sheet.ExtensionChanged();
    if (focus.Kind != TFocus::Tree && editor.isVisible())
        editor.setFocus();
    if (control.OnCommandDone)
        control.OnCommandDone(&control);
}

void ToRichText(T_PageControl& control, T_NoteSheet& sheet, const R_Focus& focus)
{
    if (control.ShowMessageDlg("現在のノードをリッチテキストに変換しますか？"_sj, vcl::mtConfirmation,
                               vcl::mbYesNo.ToBits())
        != vcl::mrYes)
        return;
    std::string busy = "TXT → RTF 変換中..."_sj;
    if (static_cast<int64_t>(sheet.GetText().size()) >= kLargeBody) {
        if (control.ShowMessageDlg("サイズの大きいファイルの変換には\r\n時間がかかりますがよろしいですか？"_sj,
                                   vcl::mtConfirmation, vcl::mbYesNo.ToBits())
            != vcl::mrYes)
            return;
        busy = "TXT → RTF 変換中 : しばらくお待ちください..."_sj;
    }
    WhileBusy(control, busy, [&] { sheet.SetDocType(T_TreeNode::kDocRtf); });
    if (focus.Kind != TFocus::Tree)
        sheet.RichEditor().setFocus();
    if (control.OnCommandDone)
        control.OnCommandDone(&control);
}

} // namespace

// The link dialog ---------------------------------------------------------------------------------

T_LinkPathDialog::T_LinkPathDialog(QWidget* owner, TKind kind, const std::string& folder)
    : kind_(kind), dialog_(owner)
{
    dialog_.setAcceptMode(QFileDialog::AcceptOpen);
    dialog_.setSizeGripEnabled(true);
    dialog_.setFileMode(QFileDialog::ExistingFile);
    QStringList filters;
    if (kind == kExec)
        filters << win::SjisToQString("実行ファイル(*)"_sj);
    filters << win::SjisToQString("すべてのファイル(*)"_sj);
    dialog_.setNameFilters(filters);
    if (!folder.empty())
        dialog_.setDirectory(win::SjisToQString(folder));
    CenterCommonDialog(dialog_, owner);
}

int T_LinkPathDialog::ShowModal() { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string T_LinkPathDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

std::string T_LinkPathDialog::Path() const { return win::QStringToSjis(dialog_.selectedFiles().value(0)); }

std::string LinkPathOf(const std::string& path, const std::string& notebookFile)
{
    if (notebookFile.empty())
        return path;
    const std::string folder = vcl::IncludeTrailingPathDelimiter(vcl::ExtractFileDir(notebookFile));
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return path;
    return "." + path.substr(folder.size() - 1);
}

// Execute -----------------------------------------------------------------------------------------

void T_PageControl::ExecuteEditCommand(int ordinal)
{
    TfraPage* page = GetActivePage();
    if (!page)
        return;
    T_TreeViewEx& tree = *page->Tree();
    T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    const R_Focus focus = FocusOf(*this);
    T_TextEditor* text = TextOf(focus);

    switch (ordinal) {
    case kAttach:
        page->AttachFile("", -1);
        return;
    case kNodesFromClipboard:
        MakeNodesFromClipboard(*this, *page);
        return;
    case kClearSubtreeTexts:
        page->ClearTextsCommand();
        return;
    case kJoin:
        page->JoinNodeCommand();
        return;
    case kCopyStructure:
        page->CopyStructure();
        return;
    case kLetterConversion:
        if (sheet && sheet->Node())
            ConvertLetters(*this, *sheet);
        return;
    case kToPlainText:
        if (sheet && sheet->Node() && sheet->Node()->DocType == T_TreeNode::kDocRtf)
            ToPlainText(*this, *page, *sheet, focus);
        return;
    case kPasteFormat:
        if (focus.Rich && sheet)
            PasteFormat(sheet->RichEditor());
        return;
    case kNodeLink:
        if (sheet && sheet->Node() && sheet->GetEditor()) {
            const T_TreeNode* current = CurrentOf(tree);
            const bool rich = sheet->Node()->DocType == T_TreeNode::kDocRtf;
            InsertLink(*sheet->GetEditor(), rich ? &sheet->RichEditor() : nullptr,
                       "<node:" + (current ? current->Text() : std::string()) + ">");
        }
        return;
    case kSaveProhibited:
        page->SetState(TfraPage::kStateSaveProhibited, !page->SaveProhibited);
        if (OnCommandDone)
            OnCommandDone(this);
        return;
    case kReadOnly:
        page->SetState(TfraPage::kStateReadOnly, !page->GetState(TfraPage::kStateReadOnly));
        if (OnCommandDone)
            OnCommandDone(this);
        return;
    case kSplit:
        page->SplitNodeCommand();
        return;
    case kToRichText:
        if (sheet && sheet->Node() && sheet->Node()->DocType == T_TreeNode::kDocTxt)
            ToRichText(*this, *sheet, focus);
        return;
    default:
        break;
    }

    switch (focus.Kind) {
    case TFocus::Plain:
    case TFocus::Rich:
        switch (ordinal) {
        case kClearFormat:
            if (focus.Rich && sheet)
                sheet->RichEditor().ResetSelAttributes();
            break;
        case kCopy: text->CopyToClipboard(); break;
        case kCut: text->CutToClipboard(); break;
        case kDelete:
            // The key goes past the window's shortcuts. Should it come back to this command all
            // the same, that call presses nothing more.
            if (!handingKey_) {
                const QScopedValueRollback<bool> handing(handingKey_, true);
                vcl::PressKeyOnControl(text->Control(), Qt::Key_Delete);
            }
            break;
        case kExecLink:
        case kFileLink:
        case kOpenLink:
        case kNodeLinkBlank: InsertLink(*text, focus.Rich, LinkTextOf(*this, *page, ordinal)); break;
        case kPaste:
            if (focus.Plain && TakesHtmlSource(*page, *focus.Plain)) {
                // One read serves the offer and the paste after it.
                const vcl::TClipboardHold clipboard({QStringLiteral("text/html"), QStringLiteral("text/plain")});
                if (clipboard.Contents().Read() && !PasteHtmlSource(*this, *page, clipboard.Contents()))
                    text->PasteFromClipboard();
            } else {
                text->PasteFromClipboard();
            }
            break;
        case kPasteText:
            if (focus.Rich)
                text->ReplaceSel(ClipboardText());
            break;
        case kRedo:
            if (focus.Plain)
                focus.Plain->Redo();
            else
                focus.Rich->Redo();
            break;
        case kSelectAll:
            if (focus.Plain)
                focus.Plain->SelectAll();
            else
                focus.Rich->SelectAll();
            break;
        case kSelectWord:
            if (focus.Plain)
                focus.Plain->SelectWord();
            else
                focus.Rich->SelectCaretWord();
            break;
        case kUndo:
            if (focus.Plain)
                focus.Plain->Undo();
            else
                focus.Rich->Undo();
            break;
        default: break;
        }
        break;
    case TFocus::Tree:
        switch (ordinal) {
        case kCopy:
            if (tree.IsEditing())
                tree.ExecuteCommand(eTREE_COPY);
            else
                Buffers().CopyNodes(*page);
            break;
        case kCut:
            if (tree.IsEditing())
                tree.ExecuteCommand(eTREE_CUT);
            else
                Buffers().CutNodes(*page);
            break;
        case kDelete: DeleteTreeNodes(*this, *page); break;
        case kPaste:
            if (tree.IsEditing())
                tree.ExecuteCommand(eTREE_PASTE);
            else
                Buffers().PasteNodes(CurrentOf(tree));
            break;
        case kSelectAll:
            if (tree.IsEditing())
                tree.ExecuteCommand(eTREE_SELECTALL);
            break;
        default: return;
        }
        tree.viewport()->update();
        break;
    case TFocus::NodeList:
        if (ordinal == kSelectAll)
            focus.NodeList->SetItemState(-1, vcl::lvisSelected, vcl::lvisSelected);
        break;
    case TFocus::AttachList:
        if (ordinal == kSelectAll) {
            focus.AttachList->selectAll();
        } else if (ordinal == kDelete) {
            if (ShowMessageDlg("選択ファイルを削除しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo.ToBits())
                == vcl::mrYes)
                page->DeleteAttachments();
        }
        break;
    case TFocus::None: break;
    }
}

// Update ------------------------------------------------------------------------------------------

namespace {

bool EditorUpdate(const R_Focus& focus, int ordinal)
{
    T_TextEditor& text = *TextOf(focus);
    const bool selection = text.SelLength() > 0;
    if (ordinal == kCopy)
        return selection;
    if (ordinal == kSelectAll || ordinal == kSelectWord)
        return true;
    if (text.ReadOnly())
        return false;
    switch (ordinal) {
    case kCut: return selection;
    case kPaste: return focus.Rich ? ClipboardHasRichPaste() : ClipboardHasText();
    case kRedo: return focus.Plain ? focus.Plain->CanRedo() : focus.Rich->CanRedo();
    case kUndo: return focus.Plain ? focus.Plain->CanUndo() : focus.Rich->CanUndo();
    default: break;
    }
    if (focus.Plain) {
        switch (ordinal) {
        case kDelete:
        case kExecLink:
        case kFileLink:
        case kOpenLink:
        case kNodeLinkBlank:
        case kSplit: return true;
        default: return false;
        }
    }
    switch (ordinal) {
    case kJoin: return false;
    case kPasteText: return ClipboardHasText();
    case kPasteFormat: return ClipboardHasRtf();
    default: return true;
    }
}

bool TreeUpdate(const TfraPage& page, const T_PageControl& control, int ordinal)
{
    const T_TreeViewEx& tree = *page.Tree();
    const T_TreeNode* current = CurrentOf(tree);
    if (!current)
        return false;
    const bool editing = tree.IsEditing();
    // The root is copied as any node is; pasted with its children it refuses only a place
    // inside itself.
    if (ordinal == kCopy)
        return true;
    if (ordinal == kSelectAll)
        return editing;
    if (page.GetState(TfraPage::kStateReadOnly))
        return false;
    switch (ordinal) {
    case kJoin: return !current->ReadOnly && (current->HasChildren() || current->GetNextSibling());
    case kCut:
    case kDelete: return editing || !IsRoot(current);
    case kNodeLink: return true;
    // Nodes gone with their notebook: the paste says why nothing comes.
    case kPaste: return editing || control.GetCopiedCount() > 0 || control.GetCutCount() > 0 || control.CopiedNodesLost();
    default: return false;
    }
}

} // namespace

void T_PageControl::UpdateEditAction(vcl::TAction& action, int ordinal)
{
    const TfraPage* page = GetActivePage();
    if (!page) {
        action.SetEnabled(false);
        return;
    }
    const T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    const bool pageReadOnly = page->GetState(TfraPage::kStateReadOnly);
    const bool sheetWritable = sheet && sheet->Node() && !sheet->GetFlag(T_NoteSheet::kFlagReadOnly);
    const T_TreeNode* current = CurrentOf(*page->Tree());
    auto shows = [&](uint8_t docType) { return sheetWritable && sheet->Node()->DocType == docType && sheet->Node() == current; };

    switch (ordinal) {
    case kAttach: action.SetEnabled(sheetWritable && !page->ReadOnlyFile); return;
    case kNodesFromClipboard: action.SetEnabled(!pageReadOnly && ClipboardHasText()); return;
    case kClearSubtreeTexts:
        action.SetEnabled(page->Tree()->Selected() && page->Tree()->Selected()->HasChildren() && !pageReadOnly);
        return;
    case kCopyStructure: action.SetEnabled(true); return;
    case kLetterConversion:
        action.SetEnabled(!pageReadOnly && sheet && sheet->Node() && sheet->GetEditor()
                          && sheet->GetEditor()->SelLength() > 0);
        return;
    case kToPlainText: action.SetEnabled(shows(T_TreeNode::kDocRtf)); return;
    case kSaveProhibited:
        action.SetEnabled(!page->ReadOnlyFile);
        action.SetChecked(page->SaveProhibited);
        return;
    case kReadOnly:
        action.SetEnabled(!(page->ReadOnlyFile && page->AttachCount > 0));
        action.SetChecked(pageReadOnly);
        return;
    case kToRichText:
        action.SetEnabled(shows(T_TreeNode::kDocTxt) && !sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing));
        return;
    default: break;
    }

    const R_Focus focus = FocusOf(*this);
    bool enabled = false;
    switch (focus.Kind) {
    case TFocus::Plain:
    case TFocus::Rich: enabled = sheet && sheet->Node() && EditorUpdate(focus, ordinal); break;
    case TFocus::NodeList: enabled = ordinal == kSelectAll; break;
    case TFocus::AttachList:
        if (!page->ReadOnlyFile)
            enabled = ordinal == kSelectAll ||
                      (ordinal == kDelete && sheetWritable && !focus.AttachList->SelectedRows().empty());
        break;
    case TFocus::Tree: enabled = TreeUpdate(*page, *this, ordinal); break;
    case TFocus::None: break;
    }
    action.SetEnabled(enabled);
}

} // namespace orrelin
