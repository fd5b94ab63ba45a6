#pragma once
// The customisable popup menus: converting a live menu to its menu text and back
// (automation/MenuText.h gives the text's form), and "ポップアップメニューカスタマイズ", which edits
// several menus at once as trees of commands, separators and submenus. The dialog works on the
// menus' texts and changes the menus only on OK.

#include "automation/MenuText.h"
#include "dialogs/ModalForm.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/ui/Controls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vcl {
class TAction;
class TActionManager;
class TMenuItem;
class TTreeNode;
class TTreeView;
} // namespace vcl

namespace orrelin {

class T_CommandTree;

// The lines of the items below `menu`, in order and nested: an item captioned "-" is a
// separator, an item bound to an action a command with the action's name, any other item a
// submenu with its caption.
std::string MenuToText(const vcl::TMenuItem& menu);
// Rebuilds the items of `menu` from `text`; an empty text, or one with no readable line, leaves
// the menu as it is. A command whose name no action bears becomes an item without action;
// malformed lines are skipped (automation/MenuText.h).
void TextToMenu(vcl::TMenuItem& menu, std::string_view text, vcl::TActionManager& manager, bool includeLinked);
// The action of exactly that name among the manager's actions, then (when included) those of its
// linked lists in order; nullptr for none.
vcl::TAction* FindAction(const vcl::TActionManager& manager, std::string_view name, bool includeLinked);

class TfrmPopupCust : public T_ModalForm {
public:
    // Where a dragged entry lands relative to the entry under the mouse.
    enum TDropPosition { dpBefore = 0, dpAfter = 1, dpInto = 2 };

    explicit TfrmPopupCust(QWidget* owner = nullptr);
    ~TfrmPopupCust() override;

    // Edits `menus` (captioned in the list by their caption, else their name); `defaults` holds
    // each menu's reset text (empty: no reset). On OK every menu is rebuilt from its edited text;
    // otherwise no menu changes. The modal result.
    int Execute(vcl::TActionManager& manager, const std::vector<vcl::TMenuItem*>& menus,
                const std::vector<std::string>& defaults, int index, bool includeLinked);

    void Prepare() override;
    void reject() override;

    // The menu shown (-1 before the first) and the text of menu `index` as last taken from the
    // tree (the shown menu's tree is read by GetMenuText).
    int MenuIndex() const { return menuIndex_; }
    const std::string& MenuText(int index) const { return texts_.at(static_cast<size_t>(index)); }

    void SelectMenu(int index);
    void BuildCommandTree();
    void LoadMenuText(const std::string& text);
    std::string GetMenuText() const;
    // Adds what the command-tree node stands for at `position` of `target` (appended when the
    // menu tree is empty and there is no target).
    void AddCommand(vcl::TTreeNode* command, vcl::TTreeNode* target, int position);
    void DeleteEntry();
    void MoveUp();
    void MoveDown();
    void MoveLeft();
    void MoveRight();
    void StartRename();
    void ResetMenu();
    void UpdateButtons();

    // The drag protocol of the menu tree (from either tree), public so that tests drive it.
    void MenuDragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept);
    void MenuDragDrop(QObject* source, int x, int y);
    void MenuEndDrag();

    // What a node of either tree stands for.
    static bool IsCommandSource(const vcl::TTreeNode* node);  // "区切り", "親メニュー" or a command
    static bool IsSubmenu(const vcl::TTreeNode* node);
    static vcl::TAction* ActionOf(const vcl::TTreeNode* node);

    QLabel* lblCmd;
    vcl::TTreeView* tvwCmd;
    QLabel* lblMenu;
    QComboBox* cmbMenu;
    vcl::TTreeView* tvwMenu;
    QToolButton* spbUp;
    QToolButton* spbDown;
    QToolButton* spbLeft;
    QToolButton* spbRight;
    QToolButton* spbEdit;
    QToolButton* spbInit;
    QToolButton* spbAdd;
    QToolButton* spbDel;
    QCheckBox* chkAutoHide;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    vcl::TTimer tmrScroll;
    vcl::TTimer tmrExpand;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CommandTree;
    class MenuTree;

    void BuildImages();
    vcl::TTreeNode* AddMenuNode(vcl::TTreeNode* parent, const R_MenuLine& line);
    void SetMenuNode(vcl::TTreeNode* node, const R_MenuLine& line);
    std::vector<std::string> UsedActionNames() const;
    vcl::TTreeNode* DropTarget(QObject* source, int x, int y, int& position) const;
    void CmdKey(int key, bool& handled);
    void MenuKey(int key, bool& handled);

    std::unique_ptr<T_CommandTree> commands_;
    vcl::TActionManager* manager_ = nullptr;
    bool includeLinked_ = false;
    int menuIndex_ = -1;
    int imageBase_ = 0;
    std::vector<std::string> defaults_;
    std::vector<std::string> texts_;
    vcl::TCustomImageList images_;
    vcl::TTreeNode* hover_ = nullptr;  // the submenu the expand timer opens
    int scrollLines_ = 0;             // what the scroll timer scrolls per tick
    QSize designedSize_;
};

} // namespace orrelin
