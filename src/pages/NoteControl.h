#pragma once
// The strip of node tabs of one open notebook (T_NoteControl): it makes and reuses node tabs,
// decides which tab shows a node, closes tabs, pushes the page's view settings onto every tab
// (and onto tabs made later), and relays the tabs' events to the page with itself as sender.

#include "myVCL/Types.h"
#include "myVCL/ui/Pages.h"

#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace orrelin {

class T_NotePage;
class T_NoteSheet;
class T_TreeNode;

class T_NoteControl : public T_CustomPageControl {
    Q_OBJECT

public:
    explicit T_NoteControl(T_NotePage& page, QWidget* parent = nullptr);
    ~T_NoteControl() override;

    // Tab switching by the user; cleared while a keystroke macro is recorded.
    bool ChangeEnabled = true;

    // Each time a parent is given, one empty tab is made.
    void SetParent(QWidget* parent) override;
    bool CanChange() override;
    // Stores the tab's text into its node first, then frees the tab; -1 does nothing.
    void DeletePage(int index) override;
    // With eSYS_TABRIGHTSELECT a right click first activates the tab under the mouse.
    void DoContextPopup(QPoint pos, bool& handled) override;

    int GetActiveSheetIndex() const { return ActivePageIndex(); }
    T_NoteSheet* GetActiveSheet() const;
    // Raises vcl::Exception for an index outside the tabs.
    T_NoteSheet* GetSheet(int index) const;
    T_NoteSheet* CreateSheet();

    // The index of the tab that now shows `node` (see the .cpp); raises vcl::Exception when no
    // node is given.
    int ShowNode(T_TreeNode* node);
    int ShowNodeActive(T_TreeNode* node);
    void SelectSheet(int index);
    int IndexOfNode(const T_TreeNode* node) const;
    void CloseNode(const T_TreeNode* node);
    void CloseOtherSheets();
    void CloseRightSheets();
    void StoreAllTexts(bool leaving);
    void UpdateReadOnly();

    // Settings pushed to every tab and given to tabs made later.
    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool value);
    const TSysOptions& SysOptions() const noexcept { return sysOptions_; }
    void SetSysOptions(const TSysOptions& options);
    int TabWidth() const noexcept { return tabWidth_; }
    void SetTabWidth(int width);
    void SetAttachEnabled(bool value);
    void SetDatePanelVisible(bool value);
    void SetDatePanelFlags(uint8_t flags);
    void SetBrowserView(bool value);
    void SetRichWordWrap(bool value);
    // The rich editors' view settings (font, tab-aware caret column, IME colours, edit marks),
    // kept for tabs made later.
    void ApplyRichInit(const T_RichInit& settings);
    void SetMargins(int left, int top, int right, int bottom);
    // Every plain editor scans its links again.
    void RefreshLinks();
    bool Modified() const noexcept { return modified_; }
    void SetModified(bool value);

    // Relayed tab events (the page binds them; modified notices and links go to the page itself).
    std::function<void(T_NoteControl*, T_TreeNode*)> OnLeaveNode;
    std::function<void(T_NoteControl*)> OnCaretMove;
    std::function<void(T_NoteControl*, T_NoteSheet*)> OnEditorFileName;
    std::function<void(T_NoteControl*)> OnOverwriteChange;
    std::function<void(T_NoteControl*)> OnDateChange;

private:
    void ApplySettings(T_NoteSheet& sheet);
    void BindEvents(T_NoteSheet& sheet);
    void ApplyEditorSwitches(T_NoteSheet& sheet);
    void SheetModified();
    void SheetTextStored(T_NoteSheet& sheet);
    void SheetUnlocked(T_NoteSheet& sheet);

    T_NotePage& page_;
    TSysOptions sysOptions_;
    bool readOnly_ = false;
    bool attachEnabled_ = false;
    bool datePanelAlways_ = false;
    uint8_t datePanelFlags_ = 0;
    bool browserView_ = false;
    bool richWordWrap_ = false;
    bool modified_ = false;
    int tabWidth_ = 8;
    std::unique_ptr<T_RichInit> richInit_;
    std::array<int, 4> margins_{};
    bool destroying_ = false;
};

} // namespace orrelin
