// The file-tab control's side of the plain-text commands: the bulk extension change and switching
// a notebook's encryption run in T_PageTextCommands over this view of the control's pages. (The
// plain editor's settings wait for the editor definitions to be loaded from their file.)
#include "pages/PageControl.h"

#include "dialogs/ChangeExt.h"
#include "editors/EditEx.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageTextCommands.h"
#include "storage/TreeNode.h"

namespace orrelin {

// Gives T_PageTextCommands its access to the control's pages, sheets, editors and events, so that
// the commands need not know T_PageControl. TextCommands creates the host and the commands once,
// at first use, and the public methods at the end forward to them. Most calls look up the active
// page afresh and cope with there being none. Password changes take two steps through the shared
// copy password_: PagePassword fills it, and MarkModified writes it back.
class T_PageControl::TextHost : public T_PageTextHost {
public:
    explicit TextHost(T_PageControl& control) : control_(control) {}

    T_TreeViewEx* ActiveTree() override
    {
        TfraPage* page = control_.GetActivePage();
        return page ? page->Tree() : nullptr;
    }
    void MarkActiveModified() override
    {
        if (TfraPage* page = control_.GetActivePage())
            page->SetState(TfraPage::kStateModified, true);
    }
    // Finds the plain editor only for a text node that has a sheet open on the active page;
    // otherwise the result is null. The editor belongs to the sheet, so the pointer is good no
    // longer than that.
    T_EditorEx* PlainEditorOf(T_TreeNode* node) override
    {
        TfraPage* page = control_.GetActivePage();
        T_NoteControl* notes = page ? page->Notes() : nullptr;
        if (!notes || !node || node->DocType != T_TreeNode::kDocTxt)
            return nullptr;
        for (int i = 0; i < notes->PageCount(); ++i)
            if (T_NoteSheet* sheet = notes->GetSheet(i); sheet && sheet->Node() == node)
                return &sheet->PlainEditor();
        return nullptr;
    }
    void ExtensionChanged(T_TreeNode* node) override
    {
        TfraPage* page = control_.GetActivePage();
        T_NoteControl* notes = page ? page->Notes() : nullptr;
        // Goes on after a match, unlike PlainEditorOf, so each sheet showing the node is told. The
        // tests for notes and node sit in the loop condition and make a missing page or a null
        // node end it at once.
        for (int i = 0; notes && node && i < notes->PageCount(); ++i)
            if (T_NoteSheet* sheet = notes->GetSheet(i); sheet && sheet->Node() == node)
                sheet->ExtensionChanged();
    }
    T_TreeNode* ActiveTabNode() override
    {
        T_NoteSheet* sheet = control_.GetActiveSheet();
        return sheet ? sheet->Node() : nullptr;
    }
    // Covers the sheets of all pages, not just the active one, whatever the document type of their
    // nodes.
    std::vector<T_EditorEx*> AllPlainEditors() override
    {
        std::vector<T_EditorEx*> editors;
        for (TfraPage* page : control_.AllPages()) {
            T_NoteControl* notes = page->Notes();
            for (int i = 0; notes && i < notes->PageCount(); ++i)
                if (T_NoteSheet* sheet = notes->GetSheet(i))
                    editors.push_back(&sheet->PlainEditor());
        }
        return editors;
    }
    void BindEditorDefinition(T_EditorEx& editor) override { control_.BindEditorDefinition(editor); }
    void CommandDone() override
    {
        if (control_.OnCommandDone)
            control_.OnCommandDone(&control_);
    }
    void BusyStart(const std::string& text) override
    {
        if (control_.OnBusyStart)
            control_.OnBusyStart(&control_, text);
    }
    void BusyEnd(const std::string& text) override
    {
        if (control_.OnBusyEnd)
            control_.OnBusyEnd(&control_, text);
    }
    T_PropList& EditorDefinitions() override { return control_.EditorDefinitions(); }

    // The page keeps its verifier and hint as fields of its own: the commands work on a copy,
    // which goes back into the page when they report it changed.
    R_PagePassword& PagePassword(int pageIndex) override
    {
        // Cleared first, so that an index without a page yields an empty verifier and hint instead
        // of those of the page asked for before. The returned reference is to this one member, and
        // the next call overwrites it.
        password_ = {};
        if (const TfraPage* page = control_.GetPage(pageIndex))
            password_ = {page->Password, page->PasswordHint};
        return password_;
    }
    // Must follow PagePassword for the same index, because password_ is written into the page
    // without checking which page it was filled from.
    void MarkModified(int pageIndex) override
    {
        TfraPage* page = control_.GetPage(pageIndex);
        if (!page)
            return;
        page->Password = password_.Verifier;
        page->PasswordHint = password_.Hint;
        page->SetState(TfraPage::kStateModified, true);
    }

    T_ListView* ActiveNodeList() override
    {
        TfraPage* page = control_.GetActivePage();
        return page ? page->List() : nullptr;
    }
    T_ListInit& ListSettings() override { return control_.ListSettings(); }
    QWidget* DialogParent() override { return control_.ParentForm(); }

private:
    T_PageControl& control_;
    R_PagePassword password_;
};

T_PageTextCommands& T_PageControl::TextCommands()
{
    if (!textCommands_) {
        // The host comes first, as the commands are built on a reference to it and it has to exist
        // for as long as they are used.
        textHost_ = std::make_unique<TextHost>(*this);
        T_PageTextDialogs dialogs;
        dialogs.ChangeExt = [this](const std::vector<R_ExtCount>& extensions, const T_PageTextDialogs::TChangeExt& onChange,
                                   const T_PageTextDialogs::TJump& onJump) {
            T_ExtCounts counts;
            for (const R_ExtCount& entry : extensions)
                counts.emplace_back(entry.Ext, entry.Count);
            TfrmChangeExt dialog(ParentForm());
            // The handlers hold references to the caller's functions, and the dialog is a local
            // that ends with this call, so neither may be used once Execute has returned.
            dialog.OnChangeExt = [&onChange](TfrmChangeExt*, const std::string& oldExt, const std::string& newExt) {
                onChange(oldExt, newExt);
            };
            dialog.OnJump = [&onJump](TfrmChangeExt*, const std::string& ext, int direction) { onJump(ext, direction); };
            dialog.Execute(counts);
        };
        textCommands_ = std::make_unique<T_PageTextCommands>(*textHost_, std::move(dialogs));
    }
    return *textCommands_;
}

void T_PageControl::ChangeExtensions() { TextCommands().ChangeExtensions(); }
void T_PageControl::EditPlainTextFormats() { TextCommands().EditPlainTextFormats(); }

void T_PageControl::ToggleEncryption(int pageIndex, const std::string& hintHistory, std::string& newHintHistory)
{
    // Set before the page test, so the caller gets the old history back unchanged when the index
    // names no page.
    newHintHistory = hintHistory;
    if (GetPage(pageIndex))
        TextCommands().ToggleEncryption(pageIndex, hintHistory, newHintHistory);
}

} // namespace orrelin
