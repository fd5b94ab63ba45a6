#pragma once
// Four commands of the file-tab control on the active notebook: the bulk change of plain-text
// extensions, the plain editor's settings (editor definitions per file type), switching the
// notebook's encryption, and the node list's columns; and SetNodeExt, the step that gives one
// node a new extension and re-binds its open plain editor.
//
// The commands reach the pages through T_PageTextHost, which the file-tab control implements,
// and open their dialogs through T_PageTextDialogs, so that each part stands and is tested alone.

#include "pages/TextExtensions.h"
#include "storage/ui/Password2.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace orrelin {

class T_EditorEx;
class T_ListInit;
class T_ListView;
class T_PropList;
class T_TreeNode;
class T_TreeViewEx;

// What the commands need of the file-tab control and its pages.
class T_PageTextHost {
public:
    virtual ~T_PageTextHost() = default;

    // The active page's node tree; nullptr without a page.
    virtual T_TreeViewEx* ActiveTree() = 0;
    virtual void MarkActiveModified() = 0;
    // The plain editor of the active page's node tab that shows `node`, or nullptr.
    virtual T_EditorEx* PlainEditorOf(T_TreeNode* node) = 0;
    // The node of the active page's active node tab, or nullptr.
    virtual T_TreeNode* ActiveTabNode() = 0;
    // The plain editors of every node tab of every page.
    virtual std::vector<T_EditorEx*> AllPlainEditors() = 0;
    virtual void BindEditorDefinition(T_EditorEx& editor) = 0;
    // The node tabs of the active page that show `node` follow its new extension.
    virtual void ExtensionChanged(T_TreeNode* node) = 0;
    virtual void CommandDone() = 0;
    virtual void BusyStart(const std::string& text) = 0;
    virtual void BusyEnd(const std::string& text) = 0;

    virtual T_PropList& EditorDefinitions() = 0;

    // The password state of page `pageIndex`, and marking that page modified.
    virtual R_PagePassword& PagePassword(int pageIndex) = 0;
    virtual void MarkModified(int pageIndex) = 0;

    // The active page's node list, or nullptr; the list settings of new pages.
    virtual T_ListView* ActiveNodeList() = 0;
    virtual T_ListInit& ListSettings() = 0;

    // Owner of the dialogs.
    virtual QWidget* DialogParent() { return nullptr; }
};

// What the column dialog gives back on OK.
struct R_ColumnChoice {
    std::string Layout;  // the layout text
    bool Default = false;  // "デフォルト(&D)" ticked: new pages take the layout too
};

// The dialogs of the commands.
struct T_PageTextDialogs {
    using TChangeExt = std::function<void(const std::string& oldExt, const std::string& newExt)>;
    using TJump = std::function<void(const std::string& ext, int direction)>;
    using TApply = std::function<void(const T_PropList& edited)>;

    // The bulk change dialog "拡張子一括変更" over the extensions in use, with its two callbacks.
    std::function<void(const std::vector<R_ExtCount>& extensions, const TChangeExt& onChangeExt,
                       const TJump& onJump)>
        ChangeExt;
    // The editor settings dialog "エディタ環境設定" over the definitions, preselecting `index`;
    // `apply` receives its edited list. Its drag-and-drop box (chkSelMove) is shown disabled,
    // captioned SelMoveUnsupportedCaption(), and its help-file field is shown. Left empty, the
    // commands open the editor settings dialog itself.
    std::function<void(const T_PropList& definitions, int index, const TApply& apply)> EditorSettings;
    // The column dialog "詳細表示の設定" starting with `layout`; nullopt on Cancel. Left empty,
    // the commands open the dialog itself (RunColumnDetail).
    using TColumnDetail = std::function<std::optional<R_ColumnChoice>(const std::string& layout)>;
    TColumnDetail ColumnDetail;
};

// The column dialog "詳細表示の設定" itself, through the prompter; nullopt on Cancel.
std::optional<R_ColumnChoice> RunColumnDetail(const std::string& layout, QWidget* parent);

// The column dialog over `list`'s layout (`dialog`, or RunColumnDetail when empty): on OK the list
// takes the edited layout and repaints, and with the default box ticked `defaults` (when given)
// keeps it as the layout of new lists. True on OK.
bool EditListColumnsOf(T_ListView& list, T_ListInit* defaults, const T_PageTextDialogs::TColumnDetail& dialog,
                       QWidget* parent);

// Caption of the editor settings dialog's drag-and-drop box, which this editor does not offer.
const std::string& SelMoveUnsupportedCaption();

class T_PageTextCommands {
public:
    T_PageTextCommands(T_PageTextHost& host, T_PageTextDialogs dialogs);

    // "テキストノードは存在しません。" when the active page has no plain-text node, else the bulk
    // change dialog over its extensions. Nothing without a page.
    void ChangeExtensions();
    // Every node of the active tree whose extension is `oldExt` ignoring case gets `newExt`.
    void ReplaceExtension(const std::string& oldExt, const std::string& newExt);
    // Selects and shows the next (direction >= 0) or previous plain-text node with `ext` after
    // the selected node, wrapping once around the tree; nothing when there is none.
    void FindNodeByExt(const std::string& ext, int direction);
    // Sets a plain-text node's extension; `node` must belong to the active tree.
    void SetNodeExt(T_TreeNode* node, const std::string& ext);

    void EditPlainTextFormats();
    // The definitions take `edited`, every plain editor is re-bound, and the definitions saved.
    void ApplyPlainTextFormats(const T_PropList& edited);

    // Switches page `pageIndex` on or off; `newHintHistory` starts as `hintHistory` and gets the
    // new hint first (see ToggleEncryption of the password dialogs).
    void ToggleEncryption(int pageIndex, const std::string& hintHistory, std::string& newHintHistory);

    void EditListColumns();

private:
    T_PageTextHost& host_;
    T_PageTextDialogs dialogs_;
};

} // namespace orrelin
