#pragma once
// The class library's actions: one registry of commands (name, caption with its "&" hot key,
// category, hint, image, shortcuts, check and enable state, handlers) that menus, action bars,
// tool bars, key bindings, popup customisation and the macro host all read. An action is a
// plain object; the QAction it carries is its face in every menu and tool bar that shows it, so
// its caption, state and shortcuts show wherever it is placed.
//
// Texts are code page 932; the QAction gets them converted. OnUpdate runs when a menu showing
// the action is about to open and whenever the owner asks (TActionList::UpdateActions, e.g. from
// an idle timer for the tool bars); Execute runs OnUpdate first and acts only while enabled.

#include "platform/vcl/Events.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/win/Exception.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;

namespace vcl {

class TAction;
class TActionList;

// Something that shows an action (an action-bar item, a menu item, a tool button): told when
// the action is destroyed, so that it lets go of it.
class TActionObserver {
public:
    virtual void ActionDestroyed(TAction* action) = 0;

protected:
    ~TActionObserver() = default;
};

class TAction : public TObject {
public:
    explicit TAction(std::string name = {});
    ~TAction() override;
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    const std::string& Category() const { return category_; }
    void SetCategory(std::string category) { category_ = std::move(category); }
    // "short|long": the short part is the tool tip, the long part (the whole without "|") the
    // status text.
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint);
    // Index into the images of the action's list; -1 for none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    const std::vector<TShortCut>& SecondaryShortCuts() const { return secondaryShortCuts_; }
    void SetSecondaryShortCuts(std::vector<TShortCut> shortCuts);
    bool Checked() const { return checked_; }
    // Checking an action of a group (GroupIndex above 0) unchecks the others of that group in
    // its list.
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    // Execute toggles Checked before OnExecute runs.
    void SetAutoCheck(bool on);

    int Tag = 0;
    TNotifyEvent OnExecute;  // sender: this action
    TNotifyEvent OnUpdate;   // sender: this action; sets Enabled, Checked and the like

    TActionList* ActionList() const { return list_; }
    // The position in its list, -1 outside one; setting it moves the action within the list.
    int Index() const;
    void SetIndex(int index);

    // Runs OnUpdate; false when there is none.
    bool Update();
    // Update, then, while enabled, AutoCheck and OnExecute; false when disabled. The handler may
    // destroy the action.
    bool Execute();

    QAction* QtAction() const { return qtAction_; }

    void AddObserver(TActionObserver* observer);
    void RemoveObserver(TActionObserver* observer);

private:
    friend class TActionList;
    void SetList(TActionList* list);
    void RefreshIcon();
    void RefreshCheckable();
    void RefreshShortCuts();

    std::string name_;
    std::string caption_;
    std::string category_;
    std::string hint_;
    int imageIndex_ = -1;
    TShortCut shortCut_ = scNone;
    std::vector<TShortCut> secondaryShortCuts_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int groupIndex_ = 0;
    bool autoCheck_ = false;
    TActionList* list_ = nullptr;
    QAction* qtAction_;
    std::vector<TActionObserver*> observers_;
};

// The part of a hint before "|" (all of it without one), and the part after it.
std::string GetShortHint(std::string_view hint);
std::string GetLongHint(std::string_view hint);

// An ordered list that owns its actions.
class TActionList : public TObject {
public:
    TActionList();
    ~TActionList() override;
    TActionList(const TActionList&) = delete;
    TActionList& operator=(const TActionList&) = delete;

    std::string Name;

    int Count() const { return static_cast<int>(actions_.size()); }
    TAction* Actions(int index) const;
    int IndexOf(const TAction* action) const;
    // The first action of that name, ignoring case, or nullptr.
    TAction* Find(std::string_view name) const;

    TAction* Add(std::unique_ptr<TAction> action);
    TAction* Add(std::string name = {}) { return Add(std::make_unique<TAction>(std::move(name))); }
    TAction* Insert(int index, std::unique_ptr<TAction> action);
    // Takes the action out of the list; the caller owns it.
    std::unique_ptr<TAction> Extract(TAction* action);
    void Delete(int index);  // frees the action
    void Clear();
    void Move(int curIndex, int newIndex);

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);

    // OnUpdate of every action, in order.
    void UpdateActions();

private:
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<TAction>> actions_;
    TCustomImageList* images_ = nullptr;
};

// How the action bars of a manager look. On this system a style is a look the menus read: the
// menu bar and every menu it opens take the style's style sheet. "Standard" keeps the desktop's
// own menus; "XP Style" draws them flat, on a light background with a framed highlight.
class TActionBarStyle {
public:
    TActionBarStyle(std::string name, QString menuStyleSheet)
        : name_(std::move(name)), menuStyleSheet_(std::move(menuStyleSheet))
    {
    }
    const std::string& Name() const { return name_; }
    const QString& MenuStyleSheet() const { return menuStyleSheet_; }

private:
    std::string name_;
    QString menuStyleSheet_;
};

// The registered styles in order: "Standard", "XP Style".
const std::vector<const TActionBarStyle*>& ActionBarStyles();
// The registered style of that name, ignoring case, or nullptr.
const TActionBarStyle* FindActionBarStyle(std::string_view name);

// An action bar of a manager (the main menu bar): told when the manager's style changes.
class TCustomActionBar {
public:
    virtual void StyleChanged() = 0;

protected:
    ~TCustomActionBar() = default;
};

// The main window's registry: its own actions, the action lists linked to it for key binding
// and customisation (not owned), its style and the action bars that show it.
class TActionManager : public TActionList {
public:
    TActionManager();
    ~TActionManager() override;

    std::vector<TActionList*> LinkedActionLists;

    // "XP Style" until set.
    const TActionBarStyle* Style() const { return style_; }
    void SetStyle(const TActionBarStyle* style);

    void AddActionBar(TCustomActionBar* bar);
    void RemoveActionBar(TCustomActionBar* bar);

private:
    const TActionBarStyle* style_;
    std::vector<TCustomActionBar*> bars_;
};

// The action behind a command's `sender`: every command handler is called with its action.
inline TAction& AsAction(TObject* sender) { return *static_cast<TAction*>(sender); }

} // namespace vcl
