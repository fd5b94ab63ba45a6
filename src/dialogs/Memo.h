#pragma once
// The notepad ("メモ帳"): one to several tabs of free rich text that belongs to no notebook,
// floating as a window of its own or docked into the main window (the main window's dock moves
// it). Tab n keeps its text in the file MemoBaseName + "." + n, as RTF. One instance lives as long
// as the main window.

#include "platform/vcl/ui/Actions.h"

#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QTabWidget;

namespace orrelin {

class T_RichEditEx;

class TfrmMemo : public QWidget {
    Q_OBJECT

public:
    // The most tabs the notepad holds (as the options allow).
    static constexpr int kMaxMemoCount = 5;

    // Floats as a tool window of `mainForm` until docked.
    explicit TfrmMemo(QWidget* mainForm = nullptr);
    ~TfrmMemo() override;

    // Where tab n keeps its text: base + "." + n (n from 1).
    static std::string TabFileName(const std::string& baseName, int number);

    std::string MemoBaseName;

    // Adds empty tabs or removes the last ones (with their texts) until there are `count`,
    // between 1 and kMaxMemoCount; then word wrap is applied again.
    void SetMemoCount(int count);
    int GetMemoCount() const;
    T_RichEditEx* GetActiveEditor() const;
    T_RichEditEx* Editor(int index) const;

    // Word wrap in every tab: on with a vertical scroll bar only, off with both.
    void SetWordWrap(bool on);
    bool WordWrap() const { return wordWrap_; }

    // `baseName` becomes MemoBaseName; every tab whose file exists takes its text, the others
    // keep theirs. A file that cannot be read is reported and its tab keeps its text.
    void LoadFromFile(const std::string& baseName);
    // A non-empty `baseName` becomes MemoBaseName; every tab writes its file (replacing it
    // atomically). A tab that cannot be written does not stop the others: false when any failed.
    bool SaveToFile(const std::string& baseName = {});

    // Asks the owner to dock or float the notepad (OnDockToggle).
    void ToggleDock();
    std::function<void()> OnDockToggle;

    // The window keeps above other windows while it floats.
    bool StayOnTop() const { return stayOnTop_; }
    void SetStayOnTop(bool on);
    bool Docked() const { return !isWindow(); }

    // The keyboard focus is in one of the tabs' editors.
    bool EditorHasFocus() const;

    // The owner's command that moves the focus between the notepad and the notebook; it ends the
    // editors' popup.
    void SetMoveCommand(QAction* action);

    vcl::TActionList& Actions() { return ActionManager1; }
    QMenu* PagesPopup() const { return pmnPages; }
    QMenu* EditorPopup() const { return pmnMemo; }
    QAction* DockItem() const { return mnuDock; }
    QAction* StayOnTopItem() const { return mnuStayOnTop; }
    QTabWidget* PageControl() const { return PageControl1; }

    // The popup of the tabs: its check marks from the current state.
    void pmnPagesPopup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void BuildEditorPopup();
    void ApplyWindowFlags();
    T_RichEditEx* AddTab();

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QMenu* pmnPages = nullptr;
    QAction* mnuDock = nullptr;
    QAction* mnuStayOnTop = nullptr;
    QMenu* pmnMemo = nullptr;
    vcl::TActionList ActionManager1;
    QAction* moveCommand_ = nullptr;
    bool wordWrap_ = true;
    bool stayOnTop_ = false;
};

} // namespace orrelin
