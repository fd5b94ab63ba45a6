#pragma once
// The key-binding dialog "キー割当": every visible action of the main window's manager (and of
// the lists linked to it) in a tree by category; the selected action's shortcuts, a field that
// captures a new key combination, and buttons that add, delete and reset shortcuts and exchange
// them as a ".kbd" file. It edits the live actions: every change shows at once, and Cancel puts
// back what the actions had when the dialog opened.

#include "platform/vcl/Prompter.h"
#include "platform/vcl/ShortCuts.h"

#include <QDialog>
#include <QLineEdit>
#include <QSet>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vcl {
class TAction;
class TActionManager;
} // namespace vcl

namespace orrelin {

// The field that captures a key combination: a key pressed in it goes to OnKeyDown and OnKeyUp
// instead of editing. The dialog keeps the keys a keyboard user needs to get on: Tab and
// Shift+Tab move the focus, Enter presses the default button, and Alt with one of the window's
// access keys presses that control. TakeNextKey hands the next key over whole, whatever it is,
// so that those keys can be bound as well.
class THotKeyEdit : public QLineEdit {
public:
    explicit THotKeyEdit(QWidget* parent);
    std::function<void(const QKeyEvent&)> OnKeyDown;
    std::function<void(const QKeyEvent&)> OnKeyUp;
    // A key goes to the dialog after Shift, Ctrl or Alt went down here alone (on its way to
    // Shift+Tab or an access key).
    std::function<void()> OnDialogKey;

    // The next key other than Shift, Ctrl or Alt alone goes to OnKeyDown whatever it is; the
    // field takes the focus. Leaving the field ends the wait.
    void TakeNextKey();
    bool TakingNextKey() const { return takeNext_; }

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whether `event` stays the dialog's rather than becoming the captured key.
    bool IsDialogKey(const QKeyEvent& event) const;
    void EndTakeNextKey();

    bool takeNext_ = false;
    QSet<int> down_;  // keys whose press was captured, until they go up
};

class TfrmKeyBind : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmKeyBind(QWidget* owner = nullptr);
    ~TfrmKeyBind() override;

    // Shows the dialog over `manager`'s actions after applying `bindsText`; `result` receives the
    // bindings as they were before editing, and on OK as they are after it. On Cancel every
    // listed action gets back what it had. The modal result; Cancel without showing when there
    // is no visible action.
    int Execute(vcl::TActionManager& manager, const std::string& bindsText, const std::string& defaultBinds,
                std::string& result);
    // Fills the tree with the manager's visible actions and applies `bindsText` when not empty.
    void LoadActions(vcl::TActionManager& manager, const std::string& bindsText);
    std::string GetBindsText() const;

    // The buttons' work, also for scripted use.
    void AddShortCut();
    void DeleteShortCut();
    void ResetBindings();
    void CopyToClipboard();
    void ExportBindings();
    void ImportBindings();
    // A key pressed and released in the capture field.
    void HotKeyDown(const QKeyEvent& event);
    void HotKeyUp();
    // Shows again what the field held before Shift, Ctrl or Alt went down alone in it.
    void RestoreCapture();

    // The listed action of the selected tree node, or nullptr.
    vcl::TAction* SelectedAction() const;
    // Selects the action's node; false when it is not listed.
    bool SelectAction(const vcl::TAction* action);
    std::string StatusText() const;
    // The path of the node selected when the dialog closed, and its bounds, remembered for the
    // run of the program; forgetting them is a new run.
    static void ForgetPlacement();

    std::string KbdFileName;
    std::string DefaultBinds;
    vcl::TActionManager* ActionManager = nullptr;
    bool Modified = false;
    // The key of the captured combination; 0 when none or not allowed.
    int HotKeyCode = 0;

    QTreeWidget* tvwCmd;
    QListWidget* lstOldKey;
    THotKeyEdit* edtHotKey;
    QLabel* lblAssign;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnInit;
    // Hands the next key to the capture field whole (Tab, Enter, an access key of this dialog).
    QPushButton* btnNextKey;
    QToolButton* spbCopy;
    QToolButton* spbExport;
    QToolButton* spbImport;

    // vcl::TModalDialog
    int ShowModal() override;
    std::string Caption() const override;
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddAction(vcl::TAction* action);
    void SelectionChange();
    void UpdateButtons();
    void SelectFirstNode();
    std::string PathOf(const QTreeWidgetItem* item) const;
    std::string AssignText(vcl::TShortCut shortCut, bool allowed) const;
    void SetStatus(const std::string& text);
    int Ask(const std::string& text);

    std::vector<vcl::TAction*> actions_;  // the listed actions, in tree order
    vcl::TShortCut captured_ = vcl::scNone;
    // What the field held when a modifier alone went down in it, while only modifiers show.
    struct TCapture {
        QString shown;
        QString assign;
        vcl::TShortCut shortCut = vcl::scNone;
        int hotKeyCode = 0;
    };
    std::optional<TCapture> beforeModifiers_;
    QLabel* status_;
};

} // namespace orrelin
