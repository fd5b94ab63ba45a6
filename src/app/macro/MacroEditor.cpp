// The macro host's routines and objects on the active node tab's editor, the open notebook
// files and the program.
#include "app/macro/MacroEditor.h"

#include "app/MainForm.h"
#include "app/macro/Macro.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "pages/NodeItemList.h"
#include "pages/NodeListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <limits>
#include <set>

#ifndef ORRELIN_VERSION
#define ORRELIN_VERSION ""
#endif

namespace orrelin {

using namespace win::literals;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int64_t kTrue = -1;

int64_t Bool(bool value) { return value ? kTrue : 0; }

bool EndsWithBreak(const std::string& text) { return text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0; }

// The active node tab; the editor rows fail without one.
T_NoteSheet& Sheet(T_Macro& host)
{
    T_NoteSheet* sheet = host.ActiveSheet();
    if (!sheet)
        throw EMacroArgument("編集中のノードがありません。"_sj);
    return *sheet;
}

bool IsRich(T_NoteSheet& sheet) { return sheet.Node()->DocType == T_TreeNode::kDocRtf; }

// The active notebook; the dispatch has checked that there is one.
TfraPage& Page(T_Macro& host) { return *host.ActivePage(); }

// The editor's text was replaced by a routine: the node tab stores it, the notebook is modified.
void MarkChanged(T_Macro& host, T_NoteSheet& sheet)
{
    sheet.SetModified(true);
    Page(host).SetState(TfraPage::kStateModified, true);
}

void CheckLine(const T_TextEditor& editor, int line)
{
    if (line < 0 || line >= editor.LineCount())
        throw EMacroArgument(vcl::Format("Line=%d", {line}));
}

void ReplaceRange(T_TextEditor& editor, TextPos start, TextPos end, std::string_view text)
{
    editor.SetSelection(start, end - start);
    editor.ReplaceSel(text);
}

// The lines of the editor as scripts number them: for a rich-text node the host's line list
// reloaded from the editor, for a plain-text node the editor's lines.
int ScriptLineCount(T_Macro& host, T_NoteSheet& sheet)
{
    if (IsRich(sheet)) {
        host.LoadTextLines();
        return host.TextLines.Count();
    }
    return host.ActiveEditor().LineCount();
}

std::string ScriptLine(T_Macro& host, T_NoteSheet& sheet, int line)
{
    if (IsRich(sheet)) {
        host.LoadTextLines();
        if (line < 0 || line >= host.TextLines.Count())
            throw EMacroArgument(vcl::Format("Line=%d", {line}));
        return host.TextLines[line];
    }
    T_TextEditor& editor = host.ActiveEditor();
    CheckLine(editor, line);
    return editor.LineText(line);
}

void AddLine(T_TextEditor& editor, const std::string& text, bool rich)
{
    const std::string line = MacroAppendedLine(editor.Text(), text, rich);
    const TextPos end = editor.TextLength();
    ReplaceRange(editor, end, end, line);
}

} // namespace

// Pure pieces -----------------------------------------------------------------------------------------

int64_t MacroAppVersion(const std::string& productVersion)
{
    std::vector<std::string> parts(1);
    for (const char ch : productVersion) {
        if (ch == '.')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    if (parts.size() != 3)
        return 0;
    int64_t value = 0;
    for (const std::string& part : parts)
        value = value * 256 + vcl::StrToIntDef(part, 0);
    return value;
}

std::vector<int> MacroNodeNumbers(const std::string& text, int count)
{
    vcl::TStringList lines;
    lines.SetText(text);
    std::vector<int> numbers;
    std::set<int> taken;
    for (int i = 0; i < lines.Count(); ++i) {
        const int64_t number = vcl::StrToInt64Def(lines[i], -1);
        if (number >= 0 && number < count && taken.insert(static_cast<int>(number)).second)
            numbers.push_back(static_cast<int>(number));
    }
    return numbers;
}

std::string MacroAppendedLine(const std::string& current, std::string text, bool closeLine)
{
    if (EndsWithBreak(text))
        text.resize(text.size() - 2);
    if (!current.empty() && !EndsWithBreak(current))
        text.insert(0, kCrLf);
    if (closeLine)
        text += kCrLf;
    return text;
}

// Editor -------------------------------------------------------------------------------------------------

void RegisterMacroEditorFamily(T_MacroVocabulary& v)
{
    using G = TMacroGroup;

    v.IntObject("LineCount", true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = ScriptLineCount(c.Host, Sheet(c.Host)); }},
                {});
    v.StrObject("PlainText", false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) {
                     Sheet(c.Host);
                     value = c.Host.ActiveEditor().Text();
                 }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     c.Host.ActiveEditor().SetText(value);
                     MarkChanged(c.Host, sheet);
                 }});
    v.StrObject("RichText", false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     value = IsRich(sheet) ? sheet.RichEditor().GetRtfText() : c.Host.ActiveEditor().Text();
                 }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     if (IsRich(sheet))
                         sheet.RichEditor().SetRtfText(value);
                     else
                         c.Host.ActiveEditor().SetText(value);
                     MarkChanged(c.Host, sheet);
                 }});
    v.IntObject("RowCount", true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     Sheet(c.Host);
                     value = c.Host.ActiveEditor().RowCount();
                 }},
                {});
    v.IntObject("SelLength", false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Sheet(c.Host).GetInt(T_NoteSheet::kIntSelLength); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Sheet(c.Host).SetInt(T_NoteSheet::kIntSelLength, value); }});
    v.IntObject("SelStart", false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Sheet(c.Host).GetInt(T_NoteSheet::kIntSelStart); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Sheet(c.Host).SetInt(T_NoteSheet::kIntSelStart, value); }});
    v.StrObject("SelText", false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) { value = Sheet(c.Host).GetStr(T_NoteSheet::kStrSelText); }},
                {G::Writable, [](T_MacroCall& c, std::string& value) { Sheet(c.Host).SetStr(T_NoteSheet::kStrSelText, value); }});
    // TabSpace has no write handler: an assignment only keeps the stored value.
    v.IntObject("TabSpace", false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     value = IsRich(sheet) ? 8 : sheet.PlainEditor().Prop().Caret.TabSpaceCount;
                 }},
                {});
    v.IntObject("WordWrap", false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateRichWordWrap)); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Page(c.Host).SetState(TfraPage::kStateRichWordWrap, value != 0); }});
    v.IntObject("WrapByte", false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     value = IsRich(sheet) ? 0 : sheet.PlainEditor().WrapByte();
                 }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     if (!IsRich(sheet))
                         sheet.PlainEditor().SetWrapByte(
                             static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max())));
                 }});

    v.Proc("procedure AddLine(Text: String);", G::Writable, [](T_MacroCall& c) {
        AddLine(c.Host.ActiveEditor(), c.Str(0), IsRich(Sheet(c.Host)));
    });
    v.Proc("procedure BeginUpdate;", G::Notebook, [](T_MacroCall& c) { c.Host.BeginUpdate(); });
    v.Proc("procedure CopyToClipboard;", G::Notebook, [](T_MacroCall& c) { c.Host.ActiveEditor().CopyToClipboard(); });
    v.Proc("procedure CutToClipboard;", G::Writable, [](T_MacroCall& c) { c.Host.ActiveEditor().CutToClipboard(); });
    v.Proc("procedure DeleteLine(Line: Integer);", G::Writable, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int line = c.Int(0);
        CheckLine(editor, line);
        const int count = editor.LineCount();
        if (count == 1)
            ReplaceRange(editor, 0, editor.TextLength(), "");
        else if (line < count - 1)
            ReplaceRange(editor, editor.LineStart(line), editor.LineStart(line + 1), "");
        else  // the last line goes with the line break before it
            ReplaceRange(editor, editor.LineStart(line) - 2, editor.TextLength(), "");
    });
    v.Proc("procedure EndUpdate;", G::Notebook, [](T_MacroCall& c) { c.Host.EndUpdate(); });
    v.StrFunc("function GetLine(Line: Integer): String;", G::Notebook,
              [](T_MacroCall& c) { return ScriptLine(c.Host, Sheet(c.Host), c.Int(0)); });
    v.StrFunc("function GetRowLine(Row: Integer): String;", G::Notebook, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int row = c.Int(0);
        if (row < 0 || row >= editor.RowCount())
            throw EMacroArgument(vcl::Format("Row=%d", {row}));
        return editor.RowText(row);
    });
    v.Proc("procedure InsertLine(Line: Integer; Text: String);", G::Writable, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int line = c.Int(0);
        if (line == editor.LineCount()) {
            AddLine(editor, c.Str(1), true);
            return;
        }
        CheckLine(editor, line);
        const TextPos start = editor.LineStart(line);
        ReplaceRange(editor, start, start, c.Str(1) + kCrLf);
    });
    v.Proc("procedure PasteFromClipboard;", G::Writable, [](T_MacroCall& c) { c.Host.ActiveEditor().PasteFromClipboard(); });
    v.Proc("procedure ScrollCaret;", G::Notebook, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        if (IsRich(Sheet(c.Host)) && editor.Control().isVisible())
            editor.Control().setFocus();
        editor.ScrollCaret(T_ScrollMode::IntoView);
    });
    v.Proc("procedure SetCaretLineTop(Line: Integer);", G::Notebook, [](T_MacroCall& c) {
        T_NoteSheet& sheet = Sheet(c.Host);
        const int line = c.Int(0);
        const int count = ScriptLineCount(c.Host, sheet);
        if (line < 0 || line >= count)
            return;
        int64_t start = 0;
        for (int i = 0; i < line; ++i)
            start += static_cast<int64_t>(ScriptLine(c.Host, sheet, i).size()) + 2;
        sheet.SetInt(T_NoteSheet::kIntSelStart, start);
    });
    v.Proc("procedure SetLine(Line: Integer; Text: String);", G::Writable, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int line = c.Int(0);
        CheckLine(editor, line);
        const TextPos start = editor.LineStart(line);
        ReplaceRange(editor, start, start + static_cast<TextPos>(editor.LineText(line).size()), c.Str(1));
    });
}

// File tabs ------------------------------------------------------------------------------------------------

void RegisterMacroFileTabFamily(T_MacroVocabulary& v)
{
    using G = TMacroGroup;

    v.StrObject("DefaultExt", false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) { value = c.Host.ActiveTree()->DefaultExt(); }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     T_TreeViewEx& tree = *c.Host.ActiveTree();
                     if (vcl::SameText(tree.DefaultExt(), value))
                         return;
                     tree.SetDefaultExt(value);
                     Page(c.Host).SetState(TfraPage::kStateModified, true);
                 }});
    v.StrObject("FileName", true, {G::Notebook, [](T_MacroCall& c, std::string& value) { value = Page(c.Host).FileName; }}, {});
    v.IntObject("FileTabCount", true,
                {G::None, [](T_MacroCall& c, int64_t& value) {
                     T_PageControl* pages = c.Host.Window().Pages();
                     value = pages ? pages->PageCount() : 0;
                 }},
                {});
    v.IntObject("Modified", true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateModified)); }},
                {});
    v.IntObject("ReadFile", true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).SaveProhibited); }}, {});
    v.IntObject("ReadOnly", true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateReadOnly)); }},
                {});

    v.IntFunc("function FileTabCloseFile(Force: Integer): Integer;", G::Notebook, [](T_MacroCall& c) {
        // Forced: closed as at exit, without asking and without saving.
        return Bool(c.Host.Window().ClosePages(TfrmOrrelin::kCloseActive, c.Int64(0) != 0));
    });
    v.IntFunc("function FileTabOpenFile(FileName: String): Integer;", G::None, [](T_MacroCall& c) {
        const std::string fileName = c.Str(0);
        c.Host.Window().OpenFileSpec(fileName, false, false);
        QCoreApplication::processEvents();
        TfraPage* page = c.Host.ActivePage();
        if (!page || page->FileName != fileName)
            return int64_t{0};
        c.Host.SuspendMultiSelect(page->Tree());
        return kTrue;
    });
    v.IntFunc("function FileTabSaveToFile(FileName: String): Integer;", G::Notebook, [](T_MacroCall& c) {
        TfraPage& page = Page(c.Host);
        if (page.SaveProhibited)
            return int64_t{0};
        T_PageControl& pages = *c.Host.Window().Pages();
        const std::string& fileName = c.Str(0);
        return Bool(c.Host.Window().SavePage(pages.GetActivePageIndex(), !fileName.empty(), fileName));
    });
}

// Application ----------------------------------------------------------------------------------------------

void RegisterMacroApplicationFamily(T_MacroVocabulary& v)
{
    using G = TMacroGroup;

    // The window handle is read when asked: the host is made before the window is shown.
    v.IntObject("AppHandle", true,
                {G::None, [](T_MacroCall& c, int64_t& value) { value = static_cast<int64_t>(c.Host.Window().winId()); }},
                {});
    v.IntConst("AppVersion", MacroAppVersion(ORRELIN_VERSION));
    v.StrObject("ClipboardAsText", false,
                {G::None, [](T_MacroCall&, std::string& value) {
                     value = win::CrLfLineEnds(win::Utf8ToSjis(QGuiApplication::clipboard()->text().toStdString()));
                 }},
                {G::None, [](T_MacroCall&, std::string& value) {
                     QGuiApplication::clipboard()->setText(win::SjisToDesktopText(value));
                 }});
    v.StrObject("ExeName", true,
                {G::None, [](T_MacroCall&, std::string& value) {
                     value = win::Utf8ToSjis(QCoreApplication::applicationFilePath().toStdString());
                 }},
                {});
    v.IntConst("MacroVersion", 269);
    v.IntObject("TreeVisible", false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateTreeVisible)); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Page(c.Host).SetState(TfraPage::kStateTreeVisible, value != 0); }});
    v.StrObject("ViewNodeNumList", false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) {
                     value.clear();
                     T_NodeListView* list = Page(c.Host).List();
                     if (!list)
                         return;
                     for (T_TreeNode* node : list->Items().Nodes)
                         value += std::to_string(node->AbsoluteIndex()) + kCrLf;
                 }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     TfraPage& page = Page(c.Host);
                     T_TreeViewEx* tree = page.Tree();
                     if (!tree || !page.List())
                         return;
                     std::vector<T_TreeNode*>& rows = page.List()->Items().Nodes;
                     rows.clear();
                     for (const int number : MacroNodeNumbers(value, tree->Items().Count()))
                         rows.push_back(T_TreeViewEx::AsNode(c.Host.NodeByIndex(number)));
                     page.ShowList(kListGiven, false, -1);
                 }});

    v.Proc("procedure Beep;", G::None, [](T_MacroCall&) { QApplication::beep(); });
    v.Proc("procedure StatusMsg(Msg: String);", G::None, [](T_MacroCall& c) {
        if (c.Host.OnStatus)
            c.Host.OnStatus(c.Str(0));
    });
}

} // namespace orrelin
