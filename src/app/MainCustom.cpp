// The window's customisation: the editors' popup menus as designed (kept as the reset defaults)
// with the user's layouts applied over them, and the two commands that customise the tool bars
// and those popups.
#include "app/MainForm.h"

#include "dialogs/PopupCust.h"
#include "dialogs/ToolCust.h"
#include "pages/NoteControl.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <QCheckBox>

#include <span>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

using K = TMenuEntryKind;

// The designed popups of the plain-text and the rich-text editor, as menu lines (UTF-8): a common
// head, each editor's own part and a common tail. The external-tool submenu is found by its
// caption when the tool entries are put into it.
// clang-format off
const R_MenuLine kPopupHead[] = {
    {0, K::Command, "acEditUndo"},
    {0, K::Command, "acEditRedo"},
    {0, K::Separator, ""},
    {0, K::Command, "acEditCut"},
    {0, K::Command, "acEditCopy"},
    {0, K::Command, "acEditPaste"},
};
// The first number is the nesting level: 0 is the popup itself, 1 the inside of the submenu line
// above. The closing separator parts this block from the link submenu that opens the common tail.
const R_MenuLine kEditorPopupOwn[] = {
    {0, K::Command, "acEditDelete"},
    {0, K::Separator, ""},
    {0, K::Command, "acEditSelectAll"},
    {0, K::Command, "acEditSelectWord"},
    {0, K::Separator, ""},
};
// The seven level-1 lines fill 書式; the tail starts at level 0 again and so closes it.
const R_MenuLine kRichPopupOwn[] = {
    {0, K::Command, "acEditPasteText"},
    {0, K::Command, "acEditDelete"},
    {0, K::Separator, ""},
    {0, K::Command, "acEditSelectAll"},
    {0, K::Separator, ""},
    {0, K::Submenu, "書式(&O)"},
    {1, K::Command, "acRichBold"},
    {1, K::Command, "acRichItalic"},
    {1, K::Command, "acRichUnderline"},
    {1, K::Command, "acRichStrikeOut"},
    {1, K::Separator, ""},
    {1, K::Command, "acRichFont"},
    {1, K::Command, "acRichParagraph"},
};
const R_MenuLine kPopupTail[] = {
    {0, K::Submenu, "リンク(&L)"},
    {1, K::Command, "acEditLinkExec"},
    {1, K::Command, "acEditLinkFile"},
    {1, K::Command, "acEditLinkOpen"},
    {1, K::Command, "acEditLinkNode"},
    {0, K::Command, "acEditNodeLink"},
    {0, K::Separator, ""},
    {0, K::Command, "acFindFirst"},
    {0, K::Command, "acFindReplace"},
    {0, K::Separator, ""},
    {0, K::Submenu, "外部ツール(&X)"},
    {1, K::Command, "acToolCmdEdit"},
};
// clang-format on

std::string DesignText(std::span<const R_MenuLine> own)
{
    // The tables are const and shared, so the lines are copied before any text changes. With six
    // head and twelve tail lines, the plain editor's five make 23 and the rich editor's thirteen
    // make 31.
    std::vector<R_MenuLine> lines;
    for (std::span<const R_MenuLine> part : {std::span<const R_MenuLine>(kPopupHead), own, std::span<const R_MenuLine>(kPopupTail)})
        lines.insert(lines.end(), part.begin(), part.end());
    // Submenu lines alone carry a caption that needs code page 932; commands carry ASCII action
    // names and separators nothing, so both stay as they are.
    for (R_MenuLine& line : lines)
        if (line.Kind == K::Submenu)
            line.Text = win::Utf8ToSjis(line.Text);
    return MenuLinesToText(lines);
}

} // namespace

// Called from BindFamilies after the families are bound, so the handlers set here replace any the
// family put on these two actions. With no OnUpdate to work the state out again, both are enabled
// once by hand.
void TfrmOrrelin::BindCustomCommands()
{
    vcl::TAction& toolBars = (*actions_)["acViewCust"];
    toolBars.OnExecute = [this](vcl::TObject*) { CustomiseToolBars(); };
    toolBars.OnUpdate = nullptr;
    toolBars.SetEnabled(true);
    vcl::TAction& popups = (*actions_)["acToolPopupCust"];
    popups.OnExecute = [this](vcl::TObject*) { CustomisePopups(); };
    popups.OnUpdate = nullptr;
    popups.SetEnabled(true);
}

// Must run before ApplyPopupLayouts, which refills the same two menus: the defaults taken here
// have to be the designed layout, not the user's.
void TfrmOrrelin::CreateEditorPopups()
{
    pmnEditor_.Name = pmnEditor_.Items().Name = "pmnEditor";
    pmnRich_.Name = pmnRich_.Items().Name = "pmnRich";
    for (vcl::TPopupMenu* popup : {&pmnEditor_, &pmnRich_})
        popup->SetImages(&imlMenu_);
    TextToMenu(pmnEditor_.Items(), DesignText(kEditorPopupOwn), actions_->Menu(), true);
    TextToMenu(pmnRich_.Items(), DesignText(kRichPopupOwn), actions_->Menu(), true);
    // Read back from the built menus, so that the defaults are text of the same form as the
    // layouts CustomisePopups saves.
    defaultEditorPopup_ = MenuToText(pmnEditor_.Items());
    defaultRichPopup_ = MenuToText(pmnRich_.Items());
    pages_->SetPopupMenu(T_NoteControl::kPopupPlainEditor, pmnEditor_.Menu());
    pages_->SetPopupMenu(T_NoteControl::kPopupRichEditor, pmnRich_.Menu());
}

void TfrmOrrelin::ApplyPopupLayouts()
{
    TextToMenu(pmnEditor_.Items(), settings_->EditorPopupCust, actions_->Menu(), true);
    TextToMenu(pmnRich_.Items(), settings_->RichPopupCust, actions_->Menu(), true);
}

void TfrmOrrelin::CustomiseToolBars()
{
    std::vector<vcl::TToolBar*> bars;
    for (const Band& band : bands_)
        if (band.toolBar)
            bars.push_back(band.toolBar);
    // The help menu shows them again when it opens.
    (*actions_)["acHelpUser"].SetVisible(false);
    (*actions_)["acHelpEdit"].SetVisible(false);
    TfrmToolCust dialog(this);
    dialog.SetValue(1, settings_->CustAutoHide);
    dialog.Execute(*toolButtons_, BandMenuIndex, bars, true);
    settings_->CustAutoHide = dialog.GetValue(1);
    // The index serves one showing of the dialog and does not carry over to the next.
    BandMenuIndex = 0;
}

void TfrmOrrelin::CustomisePopups()
{
    repaint();
    pmnEditor_.Items().SetCaption("テキストエディタ"_sj);
    pmnRich_.Items().SetCaption("リッチエディタ"_sj);
    // Paired with SetToolPopups below, which runs after OK and Cancel alike. The layouts are
    // turned into text between the two calls, so nothing SetToolPopups puts into the menus gets
    // into the saved settings.
    ClearToolPopups();
    TfrmPopupCust dialog(this);
    dialog.chkAutoHide->setChecked(settings_->PopupCustAutoHide);
    // The dialog works on the live root items, so after OK the new layouts are read from the menus
    // themselves.
    const int result = dialog.Execute(actions_->Menu(), {&pmnEditor_.Items(), &pmnRich_.Items()},
                                      {defaultEditorPopup_, defaultRichPopup_}, 0, true);
    if (result == vcl::mrOk) {
        settings_->PopupCustAutoHide = dialog.chkAutoHide->isChecked();
        settings_->EditorPopupCust = MenuToText(pmnEditor_.Items());
        settings_->RichPopupCust = MenuToText(pmnRich_.Items());
    }
    SetToolPopups(&pmnEditor_, &pmnRich_);
    if (result == vcl::mrOk)
        SaveSettings(true);
}

} // namespace orrelin
