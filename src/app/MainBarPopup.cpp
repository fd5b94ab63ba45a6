// The menus of the main menu bar whose entries change at run time, filled each time one of them
// is about to open: favourites and templates, the help files, the node history, the tab groups
// and the open file tabs (the macro submenu of the tool menu is filled with the tool commands).
// The colour formats' submenu is filled with the colour-format bar.

#include "app/MainForm.h"

#include "myVCL/ui/FavoMenu.h"
#include "myVCL/ui/TreeView.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/TreeViewEx.h"

namespace orrelin {

using namespace win::literals;

namespace {

constexpr int kTabGroupImage = 116;
constexpr int kTabGroupMaxCount = 37;

bool IsMenu(const vcl::TActionClient& item, const char* captionUtf8)
{
    return vcl::AnsiSameCaption(item.Caption(), win::Utf8ToSjis(captionUtf8));
}

// The first top-level folder captioned "テンプレート" (accelerators aside) that holds an entry.
const T_FavoNode* TemplateFolder(const T_FavoTree& tree)
{
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* folder = dynamic_cast<const T_FavoNode*>(tree.GetItem(i));
        if (folder && folder->GetCount() > 0 && vcl::AnsiSameCaption(folder->Title, "テンプレート"_sj))
            return folder;
    }
    return nullptr;
}

// The item of `menu` bound to `action`, or nullptr.
vcl::TActionClient* ItemOf(vcl::TActionClient& menu, const vcl::TAction* action)
{
    for (int i = 0; i < menu.Items().Count(); ++i)
        if (menu.Items()[i]->Action() == action)
            return menu.Items()[i];
    return nullptr;
}

} // namespace

void TfrmOrrelin::CreateViewMenus()
{
    vcl::TActionClient& root = ammBar_->ActionClient();
    favoActions_.SetImages(&imlMenu_);
    templateActions_.SetImages(&imlMenu_);

    // お気に入り: the favourites follow the commands after a separator.
    if (vcl::TActionClient* favo = T_MainActions::FindMenu(root, "お気に入り(&O)"))
        favo->Items().Add()->SetCaption("-");

    // 表示 > 移動: the node history after the move commands.
    if (vcl::TActionClient* move = T_MainActions::FindMenu(root, "移動(&M)")) {
        move->Items().Add()->SetCaption("-");
        historyMru_ = std::make_unique<T_ActionMru>(move);
    } else {
        historyMru_ = std::make_unique<T_ActionMru>(nullptr);
    }
    T_ActionMru& history = *historyMru_;
    history.AllowDuplicates = true;
    history.Accelerators.clear();
    history.OnClick = [this](vcl::TObject* sender) { HistoryClick(sender); };

    // 表示 > ファイルタブ shows the entries of the file-tab list.
    mnuFileTab_ = T_MainActions::FindMenu(root, "ファイルタブ");
    // Positions in the list are tab positions, whatever two tabs are called.
    fileTabMru_.AllowDuplicates = true;

    // ツール > タブグループ: the groups after the tab-group editor.
    vcl::TActionClient* tabGroupItem = T_MainActions::FindMenu(root, "タブグループ(&G)");
    if (tabGroupItem)
        tabGroupItem->Items().Add()->SetCaption("-");
    tabGroupMru_ = std::make_unique<T_ActionMru>(tabGroupItem);
    T_ActionMru& groups = *tabGroupMru_;
    groups.AllowDuplicates = true;
    groups.Accelerators.clear();
    groups.ImageIndex = kTabGroupImage;
    groups.SetMaxCount(kTabGroupMaxCount);
    groups.ActionList().SetImages(&imlMenu_);
    groups.OnClick = [this](vcl::TObject* sender) {
        const int index = tabGroupMru_->ActionList().IndexOf(dynamic_cast<const vcl::TAction*>(sender));
        if (index >= 0)
            TabGroupClick(index);
    };

    // 書式 > 色 > リッチテキスト after the colour-format editor: the colour formats.
    vcl::TActionClient* colorFmtItem = T_MainActions::FindMenu(root, "リッチテキスト");
    colorFmtMru_ = std::make_unique<T_ActionMru>(colorFmtItem);
    colorFmtMru_->AllowDuplicates = true;
    colorFmtMru_->OnClick = [this](vcl::TObject* sender) { ColorFmtMenuClick(dynamic_cast<const vcl::TAction*>(sender)); };
    colorFmtMru_->OnUpdate = [this](vcl::TObject* sender) {
        if (auto* action = dynamic_cast<vcl::TAction*>(sender))
            ColorFmtUpdate(*action);
    };

    // The menu bar's other popups keep their handler.
    auto previous = ammBar_->OnPopup;
    ammBar_->OnPopup = [this, previous](vcl::TActionClient* item) {
        if (previous)
            previous(item);
        ammBarPopup(item);
    };
}

void TfrmOrrelin::ammBarPopup(vcl::TActionClient* item)
{
    if (!item)
        return;
    if (IsMenu(*item, "お気に入り"))
        FillFavouritesMenu(*item);
    if (IsMenu(*item, "ヘルプ"))
        FillHelpMenu();
    // The tool menu's macro submenu is the tool commands' (ToolMenuBarPopup). A submenu opens only
    // when it holds entries, so the lists below are also filled when their parent menu opens.
    if (IsMenu(*item, "ツール"))
        FillTabGroupMenu();
    if (IsMenu(*item, "テンプレートを適用"))
        FillTemplateMenu(*item);
    if (IsMenu(*item, "移動"))
        FillHistoryMenu();
    if (IsMenu(*item, "タブグループ"))
        FillTabGroupMenu();
    if (IsMenu(*item, "ファイルタブ") || IsMenu(*item, "表示"))
        FillFileTabMenu();
    BandMenuIndex = 0;
    if (IsMenu(*item, "リスト バー"))
        UpdateListExActions();
}

void TfrmOrrelin::FillFavouritesMenu(vcl::TActionClient& item)
{
    // The entries after the last separator go before their actions do.
    vcl::TActionClients& items = item.Items();
    while (items.Count() > 0 && !items[items.Count() - 1]->IsSeparator())
        items.Delete(items.Count() - 1);
    favoActions_.Clear();
    BuildActionMenu(favoTree_, item, nullptr, favoActions_, [this](vcl::TObject* sender) { RecentFileClick(sender); });
    vcl::TActionClient* join = ItemOf(item, &(*actions_)["acFavoJoin"]);
    if (!join)
        return;
    const bool templates = ActiveNoteSheet() && TemplateFolder(favoTree_);
    join->SetVisible(templates);
    if (templates)
        FillTemplateMenu(*join);
}

void TfrmOrrelin::FillTemplateMenu(vcl::TActionClient& item)
{
    item.Items().Clear();
    templateActions_.Clear();
    const T_FavoNode* folder = TemplateFolder(favoTree_);
    if (!ActiveNoteSheet() || !folder)
        return;
    BuildActionMenu(favoTree_, item, folder, templateActions_,
                    [this](vcl::TObject* sender) { TemplateClick(*static_cast<vcl::TAction*>(sender)); });
}

void TfrmOrrelin::FillHelpMenu()
{
    const std::pair<const char*, int> helps[] = {{"acHelpUser", 0}, {"acHelpEdit", 1}};
    for (const auto& [name, kind] : helps) {
        vcl::TAction& action = (*actions_)[name];
        const std::string file = GetHelpFile(kind);
        action.SetCaption(vcl::ChangeFileExt(vcl::ExtractFileName(file), ""));
        action.SetVisible(!file.empty());
    }
}

void TfrmOrrelin::FillHistoryMenu()
{
    T_ActionMru& list = *historyMru_;
    list.BeginUpdate();
    list.Clear();
    const TfraPage* page = ActivePage();
    const vcl::TStringList* history = page ? &page->Tree()->History() : nullptr;
    // Each entry goes on top: the last first lists them in history order.
    if (history)
        for (int i = history->Count() - 1; i >= 0; --i)
            list.AddEx((*history)[i], (*history)[i]);
    list.EndUpdate();
    const int current = page ? page->Tree()->HistoryIndex() : -1;
    for (int i = 0; i < list.ActionList().Count(); ++i)
        list.ActionList().Actions(i)->SetChecked(i == current);
}

void TfrmOrrelin::FillTabGroupMenu()
{
    T_ActionMru& list = *tabGroupMru_;
    list.BeginUpdate();
    list.Clear();
    for (int i = tabGroups_.Count() - 1; i >= 0; --i)
        list.AddEx(tabGroups_.GetItem(i)->Title, tabGroups_.GetItem(i)->Title);
    list.EndUpdate();
}

void TfrmOrrelin::FillFileTabMenu()
{
    T_ActionMru& list = fileTabMru_;
    const int count = pages_ ? pages_->PageCount() : 0;
    list.BeginUpdate();
    list.Clear();
    if (list.MaxCount() < count)
        list.SetMaxCount(count);
    for (int i = count - 1; i >= 0; --i) {
        const TfraPage* page = pages_->GetPage(i);
        const std::string name = page->FileName.empty() ? page->GetCaption(0) : page->FileName;
        list.AddEx(name, name);
    }
    list.EndUpdate();
    const int active = pages_ ? pages_->GetActivePageIndex() : -1;
    for (int i = 0; i < list.ActionList().Count(); ++i)
        list.ActionList().Actions(i)->SetChecked(i == active);
    if (!mnuFileTab_)
        return;
    // The menu shows the list's items, which live in their holder.
    mnuFileTab_->Items().Clear();
    vcl::TActionClient* holder = list.ActionClient();
    for (int i = 0; holder && i < holder->Items().Count(); ++i) {
        const vcl::TActionClient* entry = holder->Items()[i];
        vcl::TActionClient* shown = mnuFileTab_->Items().Add();
        if (entry->Action())
            shown->SetAction(entry->Action());
        else
            shown->SetCaption(entry->Caption());
    }
}

} // namespace orrelin
