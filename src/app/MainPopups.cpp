// The main window's popups and panel bands: the font bar, the colour palettes of the rich-text
// colour buttons, the input-assist list and the date commands that open the calendar dialog.
#include "app/MainForm.h"
#include "app/MainPopups.h"

#include "app/CommandImages.h"
#include "app/ColorFmtBar.h"
#include "app/FontBar.h"
#include "app/MenuImages.h"
#include "dialogs/InputSupport.h"
#include "dialogs/PopupImg.h"
#include "dialogs/Templates.h"
#include "editors/RichEditEx.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "myVCL/ui/FavoMenu.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/ToolBar.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QToolBar>

namespace orrelin {

namespace {

// The node tab the rich-text tools act on: the active one while it shows a rich-text node.
T_NoteSheet* RichSheetOf(T_NoteSheet* sheet)
{
    // A missing sheet, a sheet without a node and a node of another type all come back as null, so
    // callers need a single test before they touch the rich editor or the node.
    return sheet && sheet->Node() && sheet->Node()->DocType == T_TreeNode::kDocRtf ? sheet : nullptr;
}

// Null counts as not writable, which lets Writable(RichSheetOf(...)) ask for a rich-text node and
// for edit permission in one expression.
bool Writable(const T_NoteSheet* sheet) { return sheet && !sheet->GetFlag(T_NoteSheet::kFlagReadOnly); }

} // namespace

// Creation ---------------------------------------------------------------------------------------

void TfrmOrrelin::AddPopupDropDowns()
{
    // Made first, because the handlers and drop-down actions below take the addresses of the two
    // palettes inside it. Everything that dereferences popups_ without a test relies on this
    // having run.
    popups_ = new T_MainPopups(this);
    for (T_ColorPopup* palette : {&popups_->TextColorPopup, &popups_->BackColorPopup}) {
        // Both palettes share the same two handlers, which tell them apart by comparing the
        // sender's address with TextColorPopup.
        palette->OnPopup = [this](T_ColorPopup* sender) { ColorPopupPopup(*sender); };
        palette->OnClick = [this](T_ColorPopup* sender, vcl::TColor color) { ColorPopupClick(*sender, color); };
    }
    toolButtons_->AddDropDownAction(&(*actions_)["acRichColor"], &popups_->TextColorPopup);
    toolButtons_->AddDropDownAction(&(*actions_)["acRichEditColor"], &popups_->BackColorPopup);
}

void TfrmOrrelin::CreatePopupBands()
{
    for (const Band& band : bands_) {
        if (band.name == "pnlColorFmt" && band.bar) {
            T_ColorFmtBar* bar = new T_ColorFmtBar(*band.bar);
            popups_->ColorFmtBar = bar;
            // The bar gets functions instead of pointers: the active sheet and page change and can
            // be closed while the bar lives on, so they are looked up at the moment of use.
            bar->ActiveSheet = [this] { return ActiveNoteSheet(); };
            bar->ActivePage = [this] { return ActivePage(); };
            bar->BeginBusy = [this](const std::string& text) { BeginBusy(text); };
            bar->EndBusy = [this] { EndBusy(""); };
            bar->EditFormats = [this] { (*actions_)["acRichColorFmt"].Execute(); };
        }
        if (band.name != "pnlFont" || !band.bar)
            continue;
        popups_->FontBar = new T_FontBar(*band.bar);
        popups_->FontBar->RichSheet = [this] { return RichSheetOf(ActiveNoteSheet()); };
        // The font names are gathered when the bar first shows, however it comes to show.
        connect(band.bar, &QToolBar::visibilityChanged, this, vcl::GuardedSlot([this](bool visible) {
            // The signal comes with every show and hide, so an existing combo ends the work here.
            // A show before the settings are there is skipped too, and ApplyPopupSettings makes
            // the combo for a bar that is already showing.
            if (!visible || !settings_ || popups_->FontBar->FontNameCombo)
                return;
            popups_->FontBar->CreateFontNameCombo(settings_->FontComboBox);
            // EnableFontBar may have been called before the combo existed. The remembered state is
            // applied again so that the new combo matches the rest of the bar.
            EnableFontBar(fontBarEnabled_);
        }));
    }
}

void TfrmOrrelin::ApplyPopupSettings()
{
    const T_IniFile& settings = *settings_;
    // Limits are reached through the class and not through one popup, so they can be set before a
    // picture popup exists.
    R_PopupImgLimits& limits = TfrmPopupImg::Limits();
    limits.MinHeight = settings.NodeLinkPopupImgMinH;
    limits.MinWidth = settings.NodeLinkPopupImgMinW;
    limits.MaxHeight = settings.NodeLinkPopupImgMaxH;
    limits.MaxWidth = settings.NodeLinkPopupImgMaxW;

    // The two current colours come from the page control, not from the store. LoadRichInit must
    // therefore have filled the control's rich settings before this runs, or the palettes and
    // glyphs start with the wrong colours.
    const T_RichInit& rich = pages_->RichSettings();
    T_ColorPopup& text = popups_->TextColorPopup;
    text.LastColor = rich.ActiveFontColor;
    text.SetHistory(settings.RichCustomColorHist);
    text.CustomColors = settings.UserCustomColor;
    text.SetDefaultColor(vcl::clWindowText);
    T_ColorPopup& back = popups_->BackColorPopup;
    back.LastColor = rich.ActiveEditColor;
    back.SetHistory(settings.RichCustomBackColorHist);
    back.CustomColors = settings.UserCustomBackColor;
    back.SetDefaultColor(vcl::clWindow);
    // Paints the button images. The call also writes the colour back into the rich settings, which
    // changes nothing here because it was just read from there.
    SetRichColorGlyph(rich.ActiveFontColor, true);
    SetRichColorGlyph(rich.ActiveEditColor, false);

    // Tests isHidden and not isVisible: a bar whose window has not been shown yet is invisible
    // without being hidden, and it still needs its font names.
    if (popups_->FontBar && !popups_->FontBar->Band().isHidden()) {
        popups_->FontBar->CreateFontNameCombo(settings.FontComboBox);
        EnableFontBar(false);
    }
}

void TfrmOrrelin::StorePopupSettings()
{
    // Takes back what ApplyPopupSettings handed out, before CollectSettings lets the store be
    // written. The two current colours are absent because SetRichColorGlyph keeps them in the page
    // control's rich settings, which CollectSettings saves separately.
    settings_->RichCustomColorHist = popups_->TextColorPopup.History();
    settings_->UserCustomColor = popups_->TextColorPopup.CustomColors;
    settings_->RichCustomBackColorHist = popups_->BackColorPopup.History();
    settings_->UserCustomBackColor = popups_->BackColorPopup.CustomColors;
    if (popups_->FontBar) {
        // Without a choice to report, the stored one is left as it was instead of being
        // overwritten with a blank.
        if (const auto choice = popups_->FontBar->Choice())
            settings_->FontComboBox = *choice;
    }
}

// Font bar ---------------------------------------------------------------------------------------

T_FontBar* TfrmOrrelin::FontBar() const { return popups_ ? popups_->FontBar : nullptr; }

// Null until CreatePopupBands has found a pnlColorFmt band that has a bar.
T_ColorFmtBar* TfrmOrrelin::ColorFmtBar() const { return popups_ ? popups_->ColorFmtBar : nullptr; }

void TfrmOrrelin::EnableFontBar(bool enabled)
{
    // Remembered even when there is no bar, because the visibility handler reads it after making
    // the combo.
    fontBarEnabled_ = enabled;
    if (popups_ && popups_->FontBar)
        popups_->FontBar->Enable(enabled);
}

void TfrmOrrelin::FontBarFollowCaret()
{
    T_FontBar* bar = FontBar();
    const T_NoteSheet* sheet = ActiveNoteSheet();
    // RichSheetOf returning non-null also proves that sheet is not null, so the flag test must
    // stay last. While the browser shows, the caret of the editor is not what the user sees, so
    // the bar is left alone.
    if (bar && bar->Band().isVisible() && RichSheetOf(ActiveNoteSheet()) && !sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing))
        bar->Sync();
}

// Colour palettes --------------------------------------------------------------------------------

T_ColorPopup& TfrmOrrelin::TextColorPopup() { return popups_->TextColorPopup; }

T_ColorPopup& TfrmOrrelin::BackColorPopup() { return popups_->BackColorPopup; }

void TfrmOrrelin::ColorPopupPopup(T_ColorPopup& palette)
{
    T_NoteSheet* sheet = RichSheetOf(ActiveNoteSheet());
    if (!sheet) {
        // No rich-text node means no current colour to mark in the palette.
        palette.FrameColor = vcl::clNone;
        return;
    }
    if (&palette == &popups_->TextColorPopup) {
        const richedit::CHARFORMAT format = sheet->RichEditor().GetCharFormat();
        // With CFE_AUTOCOLOR set, crTextColor carries no meaning, so the palette's default colour
        // is marked instead.
        palette.FrameColor = (format.dwEffects & richedit::CFE_AUTOCOLOR) ? palette.DefaultColor()
                                                                          : static_cast<vcl::TColor>(format.crTextColor);
    } else {
        // The background belongs to the whole node, so it is read from the node and not from the
        // character format at the caret.
        palette.FrameColor = sheet->Node()->EditColor;
    }
}

void TfrmOrrelin::ColorPopupClick(T_ColorPopup& palette, vcl::TColor color)
{
    const bool text = &palette == &popups_->TextColorPopup;
    // Done before the test below, so a colour picked while no editable rich-text node is active
    // still becomes the button's current colour.
    SetRichColorGlyph(color, text);
    // As the button itself would: only on a rich-text node that may be edited.
    if (!pages_ || !Writable(RichSheetOf(ActiveNoteSheet())))
        return;
    vcl::TAction& action = (*actions_)[text ? "acRichColor" : "acRichEditColor"];
    // Calling the handler directly skips the action's own enabled state, which is why the
    // conditions were tested above. An action may also have no handler bound.
    if (action.OnExecute)
        action.OnExecute(&action);
}

void TfrmOrrelin::SetRichColorGlyph(vcl::TColor color, bool text)
{
    const int index = text ? img::TextColour : img::BackColour;
    // The image list has to hold the new band before the actions that use this index are
    // refreshed, or they would go on showing the old colour.
    PaintColourBand(imlMenu_, index, vcl::ToQColor(color));
    RefreshActionImages(actions_->Menu(), index);
    if (!pages_)
        return;
    if (text)
        pages_->RichSettings().ActiveFontColor = color;
    else
        pages_->RichSettings().ActiveEditColor = color;
}

// Input-assist list ------------------------------------------------------------------------------

TfrmInputSupport* TfrmOrrelin::InputSupportList() const { return popups_ ? popups_->InputSupport : nullptr; }

int TfrmOrrelin::PopupCount() const { return popups_ ? popups_->PopupCount : 0; }

void TfrmOrrelin::InputSupportClose()
{
    TfrmInputSupport* list = popups_->InputSupport;
    std::optional<int> pick;
    // A negative index or a row without an item leaves pick empty, which is how a list closed
    // without a choice is passed on. Otherwise the pick is the number stored with the item, not
    // its row.
    if (QListWidgetItem* item = list->PickedIndex() >= 0 ? list->ListBox1->item(list->PickedIndex()) : nullptr)
        pick = item->data(Qt::UserRole).toInt();
    TTemplateHost host = TemplateHost();
    host.UnlockFocus = [this] {
        if (T_NoteSheet* sheet = ActiveNoteSheet(); sheet && sheet->Node())
            sheet->UnlockFocus();
    };
    // The same counter that the command raised when it opened the list, passed by address so that
    // the shared function works on it directly.
    host.PopupCount = &popups_->PopupCount;
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments, and hides the free function.
    orrelin::InputSupportClose(host, favoTree_, pick);
}

// Commands ---------------------------------------------------------------------------------------

void TfrmOrrelin::BindPopupCommands()
{
    vcl::TAction& inputSupport = (*actions_)["acEditInputSupport"];
    inputSupport.OnExecute = [this](vcl::TObject*) {
        T_NoteSheet* sheet = ActiveNoteSheet();
        if (!sheet || !popups_)
            return;
        // The list is made once and reused, so its close handler is attached only here.
        if (!popups_->InputSupport) {
            popups_->InputSupport = new TfrmInputSupport(this);
            // The pick goes in once the list has closed and the focus is back in the editor.
            popups_->InputSupport->OnClose = [this](TfrmInputSupport*) {
                QMetaObject::invokeMethod(this,
                                          vcl::GuardedSlot([this] { InputSupportClose(); }), Qt::QueuedConnection);
            };
        }
        TfrmInputSupport& list = *popups_->InputSupport;
        // Filled anew on each run, so the list follows changes made to the favourites since it
        // last opened.
        if (FillInputSupportList(favoTree_, list.ListBox1) == 0) {
            // The command is enabled as soon as there are favourites; without the folder it
            // draws from, say what it needs rather than doing nothing.
            vcl::MessageDlg(InputSupportEmptyText(), vcl::mtInformation, {vcl::mbOK});
            return;
        }
        // Raised only after every early return, so a run that shows no list leaves the count
        // alone.
        ++popups_->PopupCount;
        list.FitToItems();
        sheet->ShowInputSupport(list);
        list.Popup();
    };
    inputSupport.OnUpdate = [this](vcl::TObject* sender) {
        const T_NoteSheet* sheet = ActiveNoteSheet();
        static_cast<vcl::TAction*>(sender)->SetEnabled(sheet && favoTree_.GetCount() > 0 && EditorHasFocus(*sheet));
    };

    vcl::TAction& calendar = (*actions_)["acMacExCalendar"];
    calendar.OnExecute = [this](vcl::TObject*) {
        TfraPage* page = ActivePage();
        if (!page || !ActiveNoteSheet())
            return;
        // The history goes in and the updated one comes back, to be offered at the next call and
        // saved with the settings.
        settings_->CalendarDlgHist = page->InsertDate(settings_->CalendarDlgHist);
    };
    calendar.OnUpdate = [this](vcl::TObject* sender) {
        static_cast<vcl::TAction*>(sender)->SetEnabled(Writable(ActiveNoteSheet()));
    };

    vcl::TAction& colorDrop = (*actions_)["acRichColorDrop"];
    colorDrop.OnExecute = [this](vcl::TObject*) {
        if (!popups_)
            return;
        // Under the text-colour button when a tool bar shows it, else at the mouse.
        QPoint point = QCursor::pos();
        QAction* richColor = (*actions_)["acRichColor"].QtAction();
        for (const Band& band : bands_) {
            // widgetForAction gives null for a bar that does not hold the action. The button's own
            // visibility is tested as well, since a bar too narrow for its buttons hides some of
            // them.
            QWidget* button = band.toolBar && band.bar->isVisible() ? band.bar->widgetForAction(richColor) : nullptr;
            if (button && button->isVisible()) {
                // The button's lower left corner in screen coordinates: a button 24 high at (300,
                // 100) puts the palette at (300, 124).
                point = button->mapToGlobal(QPoint(0, button->height()));
                break;
            }
        }
        popups_->TextColorPopup.Popup(point.x(), point.y());
    };
    colorDrop.OnUpdate = [this](vcl::TObject* sender) {
        static_cast<vcl::TAction*>(sender)->SetEnabled(Writable(RichSheetOf(ActiveNoteSheet())));
    };
}

} // namespace orrelin
