#pragma once
// The row of file tabs in the main window: one open notebook (TfraPage) per tab sheet. It makes
// and closes pages, keeps the view settings all pages share and pushes them into every page,
// relays the pages' notices to the main window, owns the node buffers, and runs the main
// window's edit, find, mark, node and format commands by ordinal on the active notebook.

#include "myVCL/ui/Pages.h"

#include <functional>
#include <string>

namespace vcl {
class TAction;
}

namespace orrelin {

class T_IniFile;
class T_NoteSheet;
class TfraPage;

class T_PageControl : public T_CustomPageControl {
    Q_OBJECT

public:
    // `settings` outlives the control and every page it makes.
    explicit T_PageControl(T_IniFile& settings, QWidget* parent = nullptr);
    ~T_PageControl() override;

    // Pages --------------------------------------------------------------------------------------
    // A new tab with a new page for `fileName` ("" for an untitled page); the caller loads it.
    TfraPage* AddPage(const std::string& fileName);
    // Closes tab `index` without saving; asking and saving are the main window's.
    void DeletePage(int index) override;
    TfraPage* GetPage(int index) const;
    int GetActivePageIndex() const;
    void SetActivePageIndex(int index);
    // nullptr when no notebook is open.
    TfraPage* GetActivePage() const;
    // The active notebook's active node tab when it shows a node, else nullptr.
    T_NoteSheet* GetActiveSheet() const;

    // Commands by ordinal ------------------------------------------------------------------------
    // Each Execute runs the command `ordinal` on the active notebook, node tab or editor; each
    // Update sets the action's Enabled state, and its check mark where the command toggles.
    void ExecuteEditCommand(int ordinal);
    void UpdateEditAction(vcl::TAction& action, int ordinal);
    void ExecuteFindCommand(int ordinal);
    void UpdateFindAction(vcl::TAction& action, int ordinal);
    void ExecuteMarkCommand(int ordinal);
    void UpdateMarkAction(vcl::TAction& action, int ordinal);
    void ExecuteNodeCommand(int ordinal);
    void UpdateNodeAction(vcl::TAction& action, int ordinal);
    void ExecuteRichCommand(int ordinal);
    void UpdateRichAction(vcl::TAction& action, int ordinal);
    void EditPlainTextFormats();

    // Events for the main window ------------------------------------------------------------------
    using Notify = std::function<void(T_PageControl*)>;
    std::function<void(T_PageControl*, const std::string& text)> OnBusyStart;
    Notify OnBrowserChange;
    std::function<void(T_PageControl*, const std::string& text)> OnActiveStatusText;
    Notify OnCaretMove;
    std::function<void(T_PageControl*, const std::string& text)> OnBusyEnd;
    std::function<void(T_PageControl*, const std::string& openFileSpec)> OnOpenLink;
    Notify OnNoteChange;
    Notify OnOverwriteChange;
    std::function<void(T_PageControl*, const std::string& text)> OnStatusText;
    Notify OnNodeChange;
    Notify OnCommandDone;

private:
    T_IniFile& settings_;
};

} // namespace orrelin
