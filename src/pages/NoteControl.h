#pragma once
// The strip of node tabs of one open notebook (T_NoteControl): it makes and reuses node tabs,
// decides which tab shows a node, closes tabs, pushes the page's view settings onto every tab
// (and onto tabs made later), and relays the tabs' events to the page with itself as sender.

#include "editors/RichEditEx.h"
#include "myVCL/Types.h"
#include "myVCL/ui/Pages.h"
#include "pages/NoteSheet.h"
#include "platform/vcl/ImgList.h"

#include <Qt>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QMenu;

namespace vcl {
class TStringList;
}

namespace orrelin {

class T_EditEx;
class T_NotePage;
class T_TreeNode;

// The tab images of the node tabs, by the index a tab computes from its state (NoteTabImage):
// 1 more for a plain-text node, 2 more when locked, 4 more when read-only, 8 more while an
// attachment is being edited; twelve in all.
vcl::TCustomImageList MakeNoteTabImages();

class T_NoteControl : public T_CustomPageControl {
    Q_OBJECT

public:
    explicit T_NoteControl(T_NotePage& page, QWidget* parent = nullptr);
    ~T_NoteControl() override;

    // Kinds of SetPopupMenu.
    enum : int { kPopupPlainEditor = 1, kPopupRichEditor = 2, kPopupAttachList = 3 };
    // Kinds of SetImageLists.
    enum : int { kImagesLarge = 1, kImagesSmall = 2 };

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
    bool DatePanelVisible() const noexcept { return datePanelAlways_; }
    void SetDatePanelVisible(bool value);
    void SetDatePanelFlags(uint8_t flags);
    bool BrowserView() const noexcept { return browserView_; }
    void SetBrowserView(bool value);
    void SetRichWordWrap(bool value);
    // The rich editors' view settings (font, tab-aware caret column, IME colours, edit marks),
    // kept for tabs made later.
    void ApplyRichInit(const T_RichInit& settings);
    void SetMargins(int left, int top, int right, int bottom);
    // The rich editors' font; the default character format takes it too. The notebook file
    // keeps it, so Font gives what was set last (the class defaults before).
    void SetFont(const T_FontData& font);
    T_FontData Font() const { return font_ ? *font_ : T_FontData(); }
    void SetCaretPosTab(bool value);
    void SetImeColors(const R_ImeColors& colors);
    void SetEditMarks(const std::array<R_EditMark, 4>& marks);
    void SetEditMarksVisible(bool value);
    // The strip's own menu stays SetPopupMenu(menu); this one hands a menu to the tabs: 1 the
    // plain editors, 2 the rich editors, 3 the attachment lists. Other kinds are ignored.
    using T_CustomPageControl::SetPopupMenu;
    void SetPopupMenu(int kind, QMenu* menu);
    void SetWikiPopup(QMenu* menu);
    void SetIconMenu(QMenu* menu);
    void SetDatePanelPopup(QMenu* menu);
    // 0 stands for all fields.
    void SetDatePanelColumns(uint8_t columns);
    void SetDateFormat(const std::string& format);
    // 1 the large, 2 the small system icons of the attachment lists.
    void SetImageLists(int kind, vcl::TCustomImageList* images);
    // The link under the mouse in a plain editor, empty once when the mouse leaves it.
    using LinkHoverEvent = std::function<void(T_EditEx* editor, const std::string& link)>;
    void SetLinkHover(LinkHoverEvent handler);
    // Every plain editor scans its links again.
    void RefreshLinks();
    // The date panels show their nodes' icons again (every tab, or the one showing `node`).
    void RefreshIcons();
    void RefreshIconOf(const T_TreeNode* node);
    bool Modified() const noexcept { return modified_; }
    void SetModified(bool value);

    // Relayed tab events (the page binds them; modified notices and links go to the page itself).
    std::function<void(T_NoteControl*, T_TreeNode*)> OnLeaveNode;
    std::function<void(T_NoteControl*)> OnCaretMove;
    std::function<void(T_NoteControl*, T_NoteSheet*)> OnEditorFileName;
    std::function<void(T_NoteControl*)> OnOverwriteChange;
    std::function<void(T_NoteControl*)> OnDateChange;
    // Only while attachment actions are enabled.
    std::function<void(T_NoteControl*)> OnAttachDblClick;
    std::function<void(T_NoteControl*)> OnAttachEndDrag;
    std::function<void(T_NoteControl*, Qt::DropAction effect, bool& accept)> OnAttachQueryDrop;
    std::function<void(T_NoteControl*, vcl::TStringList& files)> OnAttachGetFiles;
    // Only from the active tab.
    std::function<void(T_NoteControl*)> OnBrowserChange;
    std::function<void(T_NoteControl*, const std::string& text)> OnStatusText;
    // The page answers with its notebook's file name (empty while it has none).
    std::function<void(T_NoteControl*, std::string& fileName)> OnGetFileName;
    std::function<void(T_NoteControl*, const std::string& text)> OnMhtText;
    // The page answers whether the user trusts its notebook; the user allowed its scripts.
    std::function<void(T_NoteControl*, bool& trusted)> OnGetTrusted;
    std::function<void(T_NoteControl*)> OnAllowScripts;

private:
    void ApplySettings(T_NoteSheet& sheet);
    void BindEvents(T_NoteSheet& sheet);
    void ApplyEditorSwitches(T_NoteSheet& sheet);
    void ApplyRichLooks(T_RichEditEx& rich) const;
    void ApplyPopups(T_NoteSheet& sheet) const;
    void UnbindEvents(T_NoteSheet& sheet);
    void BindLinkHover(T_EditEx& plain);
    bool IsActive(const T_NoteSheet* sheet) const;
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
    std::optional<T_FontData> font_;
    bool caretPosTab_ = true;
    std::optional<R_ImeColors> imeColors_;
    std::optional<std::array<R_EditMark, 4>> editMarks_;
    bool editMarksVisible_ = true;
    std::array<int, 4> margins_{};
    QMenu* plainPopup_ = nullptr;
    QMenu* richPopup_ = nullptr;
    QMenu* attachPopup_ = nullptr;
    QMenu* wikiPopup_ = nullptr;
    R_DatePanelSettings datePanel_;
    vcl::TCustomImageList* largeImages_ = nullptr;
    vcl::TCustomImageList* smallImages_ = nullptr;
    LinkHoverEvent linkHover_;
    vcl::TCustomImageList tabImages_;
    bool destroying_ = false;
};

} // namespace orrelin
