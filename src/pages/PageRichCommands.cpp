/*
 * Runs the format commands on the active node tab and keeps their actions' enabled and checked
 * states current. ExecuteRichCommand sorts a command by its target: the focused browser pane
 * first, then the extension change for selected plain-text nodes, and last the rich editor of a
 * rich-text node. The helpers read the selection's format, work out the new value and send it back
 * with a mask naming just the attributes to change. UpdateRichAction gathers focus and editor
 * state into facts for RichCommandEnabled, then sets the check mark separately.
 */
#include "pages/PageRichCommands.h"

#include "dialogs/EditExt.h"
#include "dialogs/Paragraph.h"
#include "dialogs/TabSet.h"
#include "editors/EditEx.h"
#include "editors/RichBatch.h"
#include "editors/RichEditEx.h"
#include "myVCL/Types.h"
#include "myVCL/ui/FontDialog.h"
#include "pages/Browser.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QCheckBox>

#include <algorithm>
#include <vector>

namespace orrelin {

using namespace win::literals;
using namespace richedit;

namespace {

// Rich-edit heights and indents are in twips, so 12 points are 240.
constexpr int kTwipsPerPoint = 20;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 64;

// Serves the four style toggles; any other ordinal gives 0, which is no effect bit.
uint32_t EffectOf(int ordinal)
{
    switch (ordinal) {
    case kRichBold: return CFE_BOLD;
    case kRichItalic: return CFE_ITALIC;
    case kRichUnderline: return CFE_UNDERLINE;
    case kRichStrikeOut: return CFE_STRIKEOUT;
    default: return 0;
    }
}

// Left alignment is the default branch, so kRichAlignLeft needs no case of its own.
uint16_t AlignmentOf(int ordinal)
{
    switch (ordinal) {
    case kRichAlignRight: return PFA_RIGHT;
    case kRichAlignCenter: return PFA_CENTER;
    default: return PFA_LEFT;
    }
}

// The style of the whole selection: switched off when all of it has it, else on for all of it.
void ToggleEffect(T_RichEditEx& editor, uint32_t effect)
{
    const CHARFORMAT current = editor.GetCharFormat();
    // In a mixed selection the mask bit is clear, because the style is not the same throughout. A
    // half-bold selection therefore gives false and becomes bold as a whole; the next call finds
    // the bit in both fields and switches bold off.
    const bool all = (current.dwMask & effect) && (current.dwEffects & effect);
    CHARFORMAT cf;
    cf.dwMask = effect;
    cf.dwEffects = all ? 0 : effect;
    editor.SetCharFormat(SCF_SELECTION, cf);
}

void SetAlignment(T_RichEditEx& editor, uint16_t alignment)
{
    PARAFORMAT pf;
    // The mask limits the change to the alignment; indents, bullets and tabs of the paragraphs
    // stay.
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = alignment;
    editor.SetParaFormat(pf);
}

// The first-line indent carries the whole paragraph (the other lines are offset from it), so a
// step of it moves the left edge.
void StepIndent(T_RichEditEx& editor, bool left, int points)
{
    // The new indent is absolute, so the step is added to the present one: 200 twips and a step of
    // 10 points give 400. A negative `points` moves the edge back.
    const PARAFORMAT current = editor.GetParaFormat();
    PARAFORMAT pf;
    if (left) {
        pf.dwMask = PFM_STARTINDENT;
        pf.dxStartIndent = current.dxStartIndent + points * kTwipsPerPoint;
    } else {
        pf.dwMask = PFM_RIGHTINDENT;
        pf.dxRightIndent = current.dxRightIndent + points * kTwipsPerPoint;
    }
    editor.SetParaFormat(pf);
}

void StepSize(T_RichEditEx& editor, int step)
{
    // Whole points only: 10.5 points are 210 twips and count as 10, so a larger step gives 11
    // points (220 twips) and a smaller one 9 (180). The one resulting size goes to the whole
    // selection.
    const int points = editor.GetCharFormat().yHeight / kTwipsPerPoint;
    const int next = StepFontSize(points, step);
    // At the end of the range there is nothing to send, so the selection is not reformatted.
    if (next == points)
        return;
    CHARFORMAT cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = next * kTwipsPerPoint;
    editor.SetCharFormat(SCF_SELECTION, cf);
}

// Fills the font dialog from the selection. The size is cut to whole points, as in StepSize.
R_FontChoice FontOfSelection(const T_RichEditEx& editor)
{
    const CHARFORMAT cf = editor.GetCharFormat();
    R_FontChoice font;
    font.Name = cf.szFaceName;
    font.Size = cf.yHeight / kTwipsPerPoint;
    font.Bold = cf.dwEffects & CFE_BOLD;
    font.Italic = cf.dwEffects & CFE_ITALIC;
    font.Underline = cf.dwEffects & CFE_UNDERLINE;
    font.StrikeOut = cf.dwEffects & CFE_STRIKEOUT;
    font.Charset = cf.bCharSet;
    font.Color = static_cast<vcl::TColor>(cf.crTextColor);
    return font;
}

// The dialog does not edit the colour: text in the automatic colour keeps it.
void ApplyFont(T_RichEditEx& editor, const R_FontChoice& font)
{
    // Naming the colour in the mask without the automatic-colour effect would fix the text to one
    // explicit colour, so for automatic text the mask leaves colour out.
    const bool autoColor = editor.GetCharFormat().dwEffects & CFE_AUTOCOLOR;
    CHARFORMAT cf;
    // All four styles are in the mask, so one that is not chosen in the dialog is removed from the
    // text: a mask bit without its effect bit means off.
    cf.dwMask = CFM_CHARSET | CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    if (!autoColor)
        cf.dwMask |= CFM_COLOR;
    cf.bCharSet = font.Charset;
    // A TColor can name a system colour, which the rich-edit format cannot hold; ColorToRGB
    // resolves it to plain RGB.
    cf.crTextColor = static_cast<COLORREF>(vcl::ColorToRGB(font.Color));
    cf.szFaceName = font.Name;
    cf.yHeight = font.Size * kTwipsPerPoint;
    cf.dwEffects = (font.Bold ? CFE_BOLD : 0) | (font.Italic ? CFE_ITALIC : 0) | (font.Underline ? CFE_UNDERLINE : 0)
                   | (font.StrikeOut ? CFE_STRIKEOUT : 0);
    editor.SetCharFormat(SCF_SELECTION, cf);
}

// Without a parent form the control itself owns the dialog.
QWidget* DialogOwner(T_PageControl& control) { return control.ParentForm() ? control.ParentForm() : &control; }

// The rich editor holding the focus in the control's window, or nullptr.
T_RichEditEx* FocusedRichEditor(const T_PageControl& control)
{
    // The focus can lie on a child widget inside the editor, so the search climbs from the focused
    // widget through its parents.
    for (QWidget* w = control.ActiveControl(); w; w = w->parentWidget())
        if (auto* rich = dynamic_cast<T_RichEditEx*>(w))
            return rich;
    return nullptr;
}

// The rich editor of the active node tab while that tab shows a rich-text node.
T_RichEditEx* ShownRichEditor(const T_PageControl& control)
{
    const TfraPage* page = control.GetActivePage();
    T_NoteSheet* sheet = page ? page->Notes()->GetActiveSheet() : nullptr;
    // The node's document type decides, not the focus; a tab on a plain-text node gives nullptr
    // although its sheet can still return a rich editor.
    if (!sheet || !sheet->Node() || sheet->Node()->DocType != T_TreeNode::kDocRtf)
        return nullptr;
    return &sheet->RichEditor();
}

// The active node tab's browser pane when it holds the focus.
T_Browser* FocusedBrowser(const T_PageControl& control)
{
    const TfraPage* page = control.GetActivePage();
    const T_NoteSheet* sheet = page ? page->Notes()->GetActiveSheet() : nullptr;
    // A pane that exists but is not showing does not count.
    T_Browser* pane = sheet && sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing) ? sheet->BrowserPane() : nullptr;
    const QWidget* focus = control.ActiveControl();
    // The focus may be on the pane or on any widget inside it.
    if (!pane || !focus || (focus != pane && !pane->isAncestorOf(focus)))
        return nullptr;
    return pane;
}

void ChangeTextExtension(T_PageControl& control, TfraPage& page)
{
    T_TreeViewEx& tree = *page.Tree();
    // Taken before the dialog opens. With no multiple selection the tree's current node is used
    // alone.
    std::vector<vcl::TTreeNode*> selected = tree.SortedSelection();
    if (selected.empty() && tree.Selected())
        selected.push_back(tree.Selected());

    const T_NoteSheet* active = page.Notes()->GetActiveSheet();
    const T_TreeNode* activeNode = active ? active->Node() : nullptr;
    TfrmEditExt dialog(DialogOwner(control));
    dialog.SetCaption("テキスト拡張子の変更"_sj);
    T_IniFile& settings = control.Settings();
    // The active tab's node supplies the suggested extension, even when it is not among the
    // selected nodes.
    if (dialog.Execute(settings.ExtHist, activeNode ? activeNode->Ext : std::string()) == vcl::mrOk) {
        const std::string ext = ExtOfEntry(dialog.Text());
        settings.ExtHist = ExtHistoryAfter(ext, dialog.ItemsCommaText());
        for (vcl::TTreeNode* item : selected) {
            auto* node = T_TreeViewEx::AsNode(item);
            // Other document types in the selection are passed over, as are nodes that already
            // have this extension, so their tabs are not rebound for nothing.
            if (!node || node->DocType != T_TreeNode::kDocTxt || node->Ext == ext)
                continue;
            node->Ext = ext;
            for (int i = 0; i < page.Notes()->PageCount(); ++i) {
                T_NoteSheet* sheet = page.Notes()->GetSheet(i);
                if (sheet->Node() != node)
                    continue;
                // The editor's file name is just the dot and the extension, "md" giving ".md". It
                // is set before the definition is bound.
                sheet->PlainEditor().SetFileName("." + ext);
                control.BindEditorDefinition(sheet->PlainEditor());
                sheet->SetModified(true);
                page.SetState(TfraPage::kStateModified, true);
                // The extension chooses the view: a page in the browser pane or the text.
                sheet->ExtensionChanged();
            }
        }
    }
    // Sent after a cancelled dialog as well.
    if (control.OnCommandDone)
        control.OnCommandDone(&control);
}

} // namespace

// Decides from the facts alone. A focused rich editor offers the commands while it is writable,
// though protected text leaves only the link toggle. A focused browser pane offers just the
// background colour, and not for a read-only node or one with the extension "wiki". With the focus
// elsewhere everything is disabled.
bool RichCommandEnabled(int ordinal, const R_RichFacts& facts)
{
    switch (facts.Focus) {
    case TRichFocus::Rich:
        return facts.PageOpen && !facts.EditorReadOnly && (ordinal == kRichLink || !facts.SelectionProtected);
    case TRichFocus::Browser:
        return ordinal == kRichEditColor && facts.NodeTabActive && !facts.NodeReadOnly && facts.NodeExt != "wiki";
    case TRichFocus::None: break;
    }
    return false;
}

int StepFontSize(int points, int step)
{
    // Each direction checks only its own limit, so a size outside the range can come back but not
    // go further: 3 grows to 4 but does not shrink, and 80 shrinks to 79 but does not grow. A step
    // of 0 counts as smaller.
    if (step > 0)
        return points < kMaxFontSize ? points + 1 : points;
    return points > kMinFontSize ? points - 1 : points;
}

void T_PageControl::ExecuteRichCommand(int ordinal)
{
    TfraPage* page = GetActivePage();
    if (!page)
        return;
    // In the browser pane only the background colour acts: on the page's selection, and the
    // page with its new colour becomes the node's text.
    if (T_Browser* pane = FocusedBrowser(*this)) {
        // FocusedBrowser has already found an active sheet here, so the pointer needs no check.
        T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
        if (ordinal == kRichEditColor && pane->HighlightSelection(RichSettings().ActiveEditColor)) {
            sheet->PlainEditor().Lines().SetText(pane->DocumentHtml());
            page->SetState(TfraPage::kStateModified, true);
        }
        // Reached for every ordinal, so no command falls through to the sheet's rich editor while
        // the browser pane has the focus.
        return;
    }
    // Must come before the rich-text test below, because this command is for plain-text nodes and
    // would never get past it.
    if (ordinal == kRichExt) {
        ChangeTextExtension(*this, *page);
        return;
    }
    T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    // The cases below all work on the rich editor. The focus is not tested here, so they act on
    // the active tab wherever it is.
    if (!sheet || !sheet->Node() || sheet->Node()->DocType != T_TreeNode::kDocRtf)
        return;
    T_RichEditEx& editor = sheet->RichEditor();
    T_RichInit& rich = RichSettings();

    switch (ordinal) {
    case kRichBold:
    case kRichItalic:
    case kRichUnderline:
    case kRichStrikeOut: {
        // The braces end the batch with its case and keep later case labels from jumping over its
        // initialisation.
        const T_RichBatch batch(editor);
        ToggleEffect(editor, EffectOf(ordinal));
        break;
    }
    case kRichAlignLeft:
    case kRichAlignRight:
    case kRichAlignCenter: {
        const T_RichBatch batch(editor);
        SetAlignment(editor, AlignmentOf(ordinal));
        break;
    }
    case kRichBullets: {
        const T_RichBatch batch(editor);
        // Option 0 is the bullet state and option 1 the link style; ShowRichFormat reads the same
        // numbers for the check marks.
        editor.SetOption(0, !editor.GetOption(0));
        break;
    }
    case kRichLink: {
        const T_RichBatch batch(editor);
        editor.SetOption(1, !editor.GetOption(1));
        break;
    }
    case kRichColor: {
        const T_RichBatch batch(editor);
        CHARFORMAT cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = static_cast<COLORREF>(vcl::ColorToRGB(rich.ActiveFontColor));
        editor.SetCharFormat(SCF_SELECTION, cf);
        break;
    }
    case kRichEditColor:
        // The colour belongs to the node and not to the selection: the node stores it, the editor
        // shows it, and the page is marked here directly.
        sheet->Node()->EditColor = rich.ActiveEditColor;
        editor.SetColor(static_cast<int32_t>(rich.ActiveEditColor));
        page->SetState(TfraPage::kStateModified, true);
        break;
    case kRichLarger:
    case kRichSmaller: {
        const T_RichBatch batch(editor);
        StepSize(editor, ordinal == kRichLarger ? 1 : -1);
        break;
    }
    case kRichIndentLeft:
    case kRichUnindentLeft: {
        const T_RichBatch batch(editor);
        // The setting is in points and its sign gives the direction: 10 moves the edge by 200
        // twips, -10 by the same amount back.
        StepIndent(editor, true, ordinal == kRichIndentLeft ? rich.LeftIndent : -rich.LeftIndent);
        break;
    }
    case kRichIndentRight:
    case kRichUnindentRight: {
        const T_RichBatch batch(editor);
        StepIndent(editor, false, ordinal == kRichIndentRight ? rich.RightIndent : -rich.RightIndent);
        break;
    }
    case kRichFont: {
        T_FontDialog dialog(DialogOwner(*this));
        dialog.SetFont(FontOfSelection(editor));
        if (!dialog.Execute())
            break;
        const R_FontChoice font = dialog.Font();
        {
            // Opened only after the dialog has closed, and ended before the default font is
            // touched.
            const T_RichBatch batch(editor);
            ApplyFont(editor, font);
        }
        if (dialog.chkDefault->isChecked()) {
            // Only charset, name and size go into the notebook's default font; style and colour
            // apply to the selection alone.
            T_FontData defaults;
            defaults.FontCharset = font.Charset;
            defaults.FontName = font.Name;
            defaults.FontSize = font.Size;
            page->Notes()->SetFont(defaults);
            if (OnCommandDone)
                OnCommandDone(this);
        }
        break;
    }
    case kRichParagraph: {
        TfrmParagraph dialog(Settings(), DialogOwner(*this));
        // The dialog is given the editor itself, so no result is applied here.
        dialog.Execute(rich, editor);
        break;
    }
    case kRichTabSet: {
        TfrmTabSet dialog(DialogOwner(*this));
        // The choice to limit the tab width to the selected lines is offered, and preset, only for
        // a selection over several lines; otherwise the box is off and disabled.
        const bool multiLine = sheet->HasMultiLineSelection();
        dialog.chkSelectArea->setEnabled(multiLine);
        dialog.chkSelectArea->setChecked(multiLine);
        if (dialog.Execute(rich) == vcl::mrOk)
            editor.SetTabWidth(rich.TabSize, dialog.chkSelectArea->isChecked());
        break;
    }
    default: break;
    }
}

void ShowRichFormat(const T_PageControl& control, vcl::TAction& action, int ordinal)
{
    // An editor with the focus comes first; the active tab's editor is used only without one, so
    // the marks stay right while the focus is in a toolbar or the tree.
    const T_RichEditEx* editor = FocusedRichEditor(control);
    if (!editor)
        editor = ShownRichEditor(control);
    switch (ordinal) {
    case kRichBold:
    case kRichItalic:
    case kRichUnderline:
    case kRichStrikeOut:
        action.SetChecked(editor && (editor->GetCharFormat().dwEffects & EffectOf(ordinal)) != 0);
        break;
    case kRichBullets: action.SetChecked(editor && editor->GetOption(0)); break;
    case kRichLink: action.SetChecked(editor && editor->GetOption(1)); break;
    case kRichAlignLeft:
    case kRichAlignRight:
    case kRichAlignCenter:
        // Compared for equality, so at most one of the three alignment actions is checked.
        action.SetChecked(editor && editor->GetParaFormat().wAlignment == AlignmentOf(ordinal));
        break;
    default: break;
    }
}

void T_PageControl::UpdateRichAction(vcl::TAction& action, int ordinal)
{
    R_RichFacts facts;
    facts.PageOpen = GetActivePage() != nullptr;
    T_RichEditEx* editor = FocusedRichEditor(*this);
    // Tested before the rich editor. A pane found here implies an active page and sheet, which is
    // why the next lines use them unchecked.
    if (FocusedBrowser(*this)) {
        const T_NoteSheet* sheet = GetActivePage()->Notes()->GetActiveSheet();
        facts.Focus = TRichFocus::Browser;
        facts.NodeTabActive = sheet->Node() != nullptr;
        facts.NodeReadOnly = sheet->GetFlag(T_NoteSheet::kFlagReadOnly);
        facts.NodeExt = sheet->Node() ? sheet->Node()->Ext : std::string();
    } else if (editor) {
        facts.Focus = TRichFocus::Rich;
        // Option 5 is the editor's read-only state.
        facts.EditorReadOnly = editor->GetOption(5);
        facts.SelectionProtected = editor->GetCharFormat().dwEffects & CFE_PROTECTED;
    }
    // Enabling and the check mark are independent: a disabled toggle still shows the format at the
    // caret.
    action.SetEnabled(RichCommandEnabled(ordinal, facts));
    ShowRichFormat(*this, action, ordinal);
}

} // namespace orrelin
