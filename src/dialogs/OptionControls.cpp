// The options dialog's map: which setting each control shows and edits, and how the value is
// converted on the way in (LoadControls) and out (SaveControls).
#include "dialogs/Option.h"

#include "dialogs/OptionMap.h"
#include "editors/EditorExCust.h"
#include "myVCL/ui/ColorPicker.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace orrelin {

namespace {

using win::Q;
using win::S;

// The rows must already have an item in column 0, since only its text is replaced. ListItems pads
// or cuts the list to the row count, so every row finds an entry: twelve rows and a setting of ten
// names leave the last two rows empty.
void LoadValueList(QTableWidget& table, const std::string& commaText)
{
    const std::vector<std::string> items = option::ListItems(commaText, static_cast<size_t>(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row)
        table.item(row, 0)->setText(Q(items[static_cast<size_t>(row)]));
}

// Takes the rows from top to bottom, so an item's place in the stored list is its row number.
// Blank rows are added too; dropping them would move the later names up a place on the next load.
std::string SaveValueList(const QTableWidget& table)
{
    std::vector<std::string> items;
    for (int row = 0; row < table.rowCount(); ++row)
        items.push_back(S(table.item(row, 0)->text()));
    return option::ListText(items);
}

// The format holds %1 for the font name and %2 for the size; " %1 %2pt" with Arial at 9 gives "
// Arial 9pt".
QString FontText(const char* format, const T_FontData& font)
{
    return QString::fromLatin1(format).arg(Q(font.FontName)).arg(font.FontSize);
}

// The tool bands that are tool bars, in band order: at most the four the dialog names.
std::vector<int> ToolBarBands(const T_IniFile& settings)
{
    // Without a main form there are no bands to ask, and the empty result makes LoadControls
    // disable all the caption edits and SaveControls write no caption.
    std::vector<int> bands;
    if (!settings.MainForm)
        return bands;
    // The limit of four matches the size of edtToolBar, which SaveControls indexes by position in
    // this list. Both methods build the list anew, so edit i means the same band only while
    // ControlBars keeps its order.
    for (const R_ControlBar& bar : settings.ControlBars)
        if (bands.size() < 4 && settings.MainForm->BandIsToolBar(bar.Control))
            bands.push_back(bar.Control);
    return bands;
}

// Tab sizes by radio index. LoadControls finds the index by dividing the size by 4, which fits
// just these values: 2 / 4 = 0, 4 / 4 = 1, 8 / 4 = 2. Another set of sizes needs another way back.
constexpr int kRichTabSizes[3] = {2, 4, 8};

} // namespace

// Changes the settings object at once, so settings_ must be set before the call.
void TfrmOption::SetSysOption(TSysOption member, bool on)
{
    if (on)
        settings_->SysOptions.Include(member);
    else
        settings_->SysOptions.Exclude(member);
}

// settings_, tree_ and rich_ must be set first. The four tables of control and field pairs cover
// the plain copies; what follows handles the values that need converting or fill a list. Lists are
// cleared before filling, so a second call does not double their items.
void TfrmOption::LoadControls()
{
    T_IniFile& s = *settings_;
    for (const SysCheck& check : sysChecks_)
        check.box->setChecked(s.SysOptions.Contains(check.member));
    for (const BoolCheck& check : boolChecks_)
        check.box->setChecked(s.*check.field);
    for (const TextEdit& text : textEdits_)
        text.edit->setText(Q(s.*text.field));
    for (const NumberEdit& number : numberEdits_)
        number.upDown->SetPosition(s.*number.field);

    grpTaskBar->SetItemIndex(option::TaskBarIndex(s.SysOptions));
    ShowColor(*btnTreeForeColor, s.TreeForeColor);
    ShowColor(*btnTreeBackColor, s.TreeBackColor);
    grpCopyTemplateIcon->SetItemIndex(s.CopyTemplateIcon);
    edtDefaultExt->setText(Q(s.DefaultExt2));

    // The icon names: the notebook's, then as many as the setting holds.
    lvwNewFileIconName->clear();
    // A setting with three names gives rows 0 to 2 and iconNames_ gives rows 3 to 7. SaveControls
    // then stores all eight, so names taken from iconNames_ become part of the setting on OK.
    vcl::TStringList names;
    names.SetCommaText(s.NewFileIconName);
    for (int i = 0; i < 8; ++i) {
        auto* item = new QListWidgetItem(Q(i < names.Count() ? names[i] : iconNames_[static_cast<size_t>(i)]),
                                         lvwNewFileIconName);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    lvwNewFileIconName->setCurrentRow(0);
    // Runs after the rows exist, because the icons go into this list. Catching the exception here
    // lets the remaining controls still be filled when the bitmap is refused.
    try {
        LoadUserIcon();
    } catch (const std::exception&) {
        // A bitmap that cannot serve shows the built-in icons; the name stays for the user to fix.
        ShowIcons(nullptr);
    }

    // The setting keeps the lines as one comma text; each item becomes one line of the memo, and
    // SaveControls turns the lines back into items.
    vcl::TStringList clipFormat;
    clipFormat.SetCommaText(s.ClipEditFormat);
    QStringList clipLines;
    for (int i = 0; i < clipFormat.Count(); ++i)
        clipLines << Q(clipFormat[i]);
    memoClipEditFormat->setPlainText(clipLines.join(QLatin1Char('\n')));

    grpMenuStyle->SetItemIndex(option::MenuStyleIndex(s.MenuStyle));
    // A size that is not among the choices gives index -1, which leaves no choice selected. The
    // edit text is therefore set afterwards, so that such a size is still shown and survives OK.
    cmbMenuFontSize->setCurrentIndex(cmbMenuFontSize->findText(Q(vcl::IntToStr(s.MenuFontSize))));
    cmbMenuFontSize->setEditText(Q(vcl::IntToStr(s.MenuFontSize)));

    cmbFavoDir->clear();
    vcl::TStringList dirs;
    dirs.SetCommaText(s.FavoDirs);
    for (int i = 0; i < dirs.Count(); ++i)
        cmbFavoDir->addItem(Q(dirs[i]));
    // Adding the first item to an empty combo box selects it, so the selection and the edit text
    // are reset after the loop to start with no folder chosen.
    cmbFavoDir->setCurrentIndex(-1);
    cmbFavoDir->setEditText({});

    LoadValueList(*vleLongMonthNames, s.LongMonthNames);
    LoadValueList(*vleShortMonthNames, s.ShortMonthNames);
    LoadValueList(*vleShortDayNames, s.ShortDayNames);
    LoadValueList(*vleLongDayNames, s.LongDayNames);

    // Edits without a tool bar are disabled and emptied: with two bars, edits 2 and 3 are greyed
    // out.
    const std::vector<int> bars = ToolBarBands(s);
    for (size_t i = 0; i < edtToolBar.size(); ++i) {
        edtToolBar[i]->setEnabled(i < bars.size());
        edtToolBar[i]->setText(i < bars.size() ? Q(s.MainForm->BandCaption(bars[i])) : QString());
    }

    // treeFont_ is a working copy. The panel shows it and SaveControls copies it back, so tree_
    // keeps its font until then. The rich editor's font is handled the same way.
    treeFont_.FontCharset = tree_->FontCharset;
    treeFont_.FontName = tree_->FontName;
    treeFont_.FontSize = tree_->FontSize;
    pnlTreeFont->setText(FontText(" %1 %2pt", treeFont_));
    grpTreeIcon->SetItemIndex(option::TreeIconIndex(tree_->IconSize));
    cmbInactiveBkColor->SetSelected(tree_->InactiveBkColor);
    cmbInsertMarkColor->SetSelected(tree_->InsertMarkColor);
    chkTreeImages->setChecked(tree_->IconVisible);

    // The box's position is cast to the enum, so the order of chkDatePanel must follow the order
    // of TPanelOption.
    for (size_t i = 0; i < chkDatePanel.size(); ++i)
        chkDatePanel[i]->setChecked(s.DatePanelVisible.Contains(static_cast<TPanelOption>(i)));
    chkDateVisibleFlagProgress->setChecked(s.VisibleFlag.Contains(TPanelOption::ePANEL_PROGRESS));
    chkDateVisibleFlagLimit->setChecked(s.VisibleFlag.Contains(TPanelOption::ePANEL_LIMIT));
    chkDateVisibleFlagEnd->setChecked(s.VisibleFlag.Contains(TPanelOption::ePANEL_END));

    lvwNodeColor->clear();
    for (size_t i = 0; i < kNodeTextColorCount; ++i) {
        auto* item = new QListWidgetItem(lvwNodeColor);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The shift binds tighter than the &, so this tests bit i, and a set bit means not ticked:
        // a value of 5 leaves rows 0 and 2 unticked.
        item->setCheckState(s.NodeColorDisabled >> i & 1 ? Qt::Unchecked : Qt::Checked);
        SetNodeColorItem(static_cast<int>(i), s.NodeTextColors[i], s.NodeTextNames[i]);
    }
    lvwNodeColor->setCurrentRow(0);
    SelectNodeColor(0);

    grpLinkCtrlClick->SetItemIndex(s.SysOptions.Contains(TSysOption::eSYS_LINKCTRLCLICK) ? 1 : 0);
    edtPopupImgMinHeight->setText(Q(vcl::IntToStr(s.NodeLinkPopupImgMinH)));
    edtPopupImgMinWidth->setText(Q(vcl::IntToStr(s.NodeLinkPopupImgMinW)));
    edtPopupImgMaxHeight->setText(Q(vcl::IntToStr(s.NodeLinkPopupImgMaxH)));
    edtPopupImgMaxWidth->setText(Q(vcl::IntToStr(s.NodeLinkPopupImgMaxW)));

    udLeftIndent->SetPosition(rich_->LeftIndent);
    udRightIndent->SetPosition(rich_->RightIndent);
    richFont_.FontCharset = rich_->FontCharset;
    richFont_.FontName = rich_->FontName;
    richFont_.FontSize = rich_->FontSize;
    pnlRichFont->setText(FontText("%1 %2pt", richFont_));
    chkCaretPosTab->setChecked(rich_->CaretPosTab);
    // Gives the index into kRichTabSizes.
    grpRichNewTabSize->SetItemIndex(rich_->NewTabSize / 4);
    for (size_t i = 0; i < chkMark.size(); ++i) {
        chkMark[i]->setChecked(rich_->EditMarks[i].Visible);
        cmbMarkColor[i]->SetSelected(rich_->EditMarks[i].Color);
    }
    // The order left, top, right, bottom is shared with udRichBorder and with the rectangle built
    // at the end of SaveControls; all three must change together.
    const vcl::TRect& border = rich_->BorderWidth;
    const int margins[4] = {border.Left, border.Top, border.Right, border.Bottom};
    for (size_t i = 0; i < udRichBorder.size(); ++i)
        udRichBorder[i]->SetPosition(margins[i]);
}

// Writes straight into the objects behind settings_, tree_ and rich_. Radio groups with no button
// chosen report -1, and most are tested for that so that the stored value stays as it was.
void TfrmOption::SaveControls()
{
    T_IniFile& s = *settings_;
    for (const SysCheck& check : sysChecks_)
        SetSysOption(check.member, check.box->isChecked());
    for (const BoolCheck& check : boolChecks_)
        s.*check.field = check.box->isChecked();
    // Blanks at the ends are kept unless the table entry asks for trimming, since they can be a
    // meaningful part of a text setting.
    for (const TextEdit& text : textEdits_) {
        const std::string value = S(text.edit->text());
        s.*text.field = text.trimmed ? vcl::Trim(value) : value;
    }
    for (const NumberEdit& number : numberEdits_)
        s.*number.field = number.upDown->Position();

    if (grpTaskBar->ItemIndex() >= 0)
        option::SetTaskBarIndex(s.SysOptions, grpTaskBar->ItemIndex());
    // The node list takes the tree's colours.
    s.TreeForeColor = s.ListForeColor = btnTreeForeColor->SwatchColor();
    s.TreeBackColor = s.ListBackColor = btnTreeBackColor->SwatchColor();
    // The test matters for the cast as well: -1 would be stored as 255.
    if (grpCopyTemplateIcon->ItemIndex() >= 0)
        s.CopyTemplateIcon = static_cast<uint8_t>(grpCopyTemplateIcon->ItemIndex());
    s.DefaultExt2 = option::DefaultExtOf(S(edtDefaultExt->text()));

    std::vector<std::string> names;
    for (int i = 0; i < lvwNewFileIconName->count(); ++i)
        names.push_back(S(lvwNewFileIconName->item(i)->text()));
    s.NewFileIconName = option::ListText(names);

    // Splits the memo at its line breaks and stores the lines as comma text, the reverse of the
    // loading step.
    vcl::TStringList clipFormat;
    clipFormat.SetText(S(memoClipEditFormat->toPlainText()));
    s.ClipEditFormat = clipFormat.CommaText();

    // A stored style name that matches none of the known ones loads as -1, and this test then
    // carries it through OK unchanged.
    if (grpMenuStyle->ItemIndex() >= 0)
        s.MenuStyle = MenuStyleNames()[static_cast<size_t>(grpMenuStyle->ItemIndex())];
    s.MenuFontSize = option::NumberOr(S(cmbMenuFontSize->currentText()), 9);

    // Takes the folders in their list order, and only the items: text standing in the edit part is
    // not written here.
    std::vector<std::string> dirs;
    for (int i = 0; i < cmbFavoDir->count(); ++i)
        dirs.push_back(S(cmbFavoDir->itemText(i)));
    s.FavoDirs = option::ListText(dirs);

    s.LongMonthNames = SaveValueList(*vleLongMonthNames);
    s.ShortMonthNames = SaveValueList(*vleShortMonthNames);
    s.ShortDayNames = SaveValueList(*vleShortDayNames);
    s.LongDayNames = SaveValueList(*vleLongDayNames);

    // The list has at most four entries, so the index into edtToolBar stays in range, and MainForm
    // is used only when at least one band was found.
    const std::vector<int> bars = ToolBarBands(s);
    for (size_t i = 0; i < bars.size(); ++i)
        s.MainForm->SetBandCaption(bars[i], option::ToolBarCaption(S(edtToolBar[i]->text())));

    tree_->FontCharset = treeFont_.FontCharset;
    tree_->FontName = treeFont_.FontName;
    tree_->FontSize = treeFont_.FontSize;
    // A stored size outside the three choices was shown as the first, so it becomes 14 here.
    tree_->IconSize = option::TreeIconSize(grpTreeIcon->ItemIndex());
    tree_->InactiveBkColor = cmbInactiveBkColor->Selected();
    tree_->InsertMarkColor = cmbInsertMarkColor->Selected();
    tree_->IconVisible = chkTreeImages->isChecked();

    // The set is built from empty, so a box that is not ticked drops its member. The flags below
    // work the same way.
    TPanelOptions panels;
    for (size_t i = 0; i < chkDatePanel.size(); ++i)
        if (chkDatePanel[i]->isChecked())
            panels.Include(static_cast<TPanelOption>(i));
    s.DatePanelVisible = panels;
    TPanelOptions flags;
    if (chkDateVisibleFlagProgress->isChecked())
        flags.Include(TPanelOption::ePANEL_PROGRESS);
    if (chkDateVisibleFlagLimit->isChecked())
        flags.Include(TPanelOption::ePANEL_LIMIT);
    if (chkDateVisibleFlagEnd->isChecked())
        flags.Include(TPanelOption::ePANEL_END);
    s.VisibleFlag = flags;

    // Row i is colour i, so the rows must keep the order LoadControls gave them. The colour comes
    // from the item's user data, the name from its text.
    std::array<bool, kNodeTextColorCount> ticked{};
    for (size_t i = 0; i < kNodeTextColorCount; ++i) {
        const QListWidgetItem* item = lvwNodeColor->item(static_cast<int>(i));
        s.NodeTextNames[i] = S(item->text());
        s.NodeTextColors[i] = item->data(Qt::UserRole).value<vcl::TColor>();
        ticked[i] = item->checkState() == Qt::Checked;
    }
    s.NodeColorDisabled = option::NodeColorDisabledOf(ticked);

    SetSysOption(TSysOption::eSYS_LINKCTRLCLICK, grpLinkCtrlClick->ItemIndex() == 1);
    // An emptied or unreadable size falls back to the number given here instead of keeping the
    // former setting.
    s.NodeLinkPopupImgMinH = option::NumberOr(S(edtPopupImgMinHeight->text()), 20);
    s.NodeLinkPopupImgMinW = option::NumberOr(S(edtPopupImgMinWidth->text()), 20);
    s.NodeLinkPopupImgMaxH = option::NumberOr(S(edtPopupImgMaxHeight->text()), 480);
    s.NodeLinkPopupImgMaxW = option::NumberOr(S(edtPopupImgMaxWidth->text()), 640);

    rich_->LeftIndent = udLeftIndent->Position();
    rich_->RightIndent = udRightIndent->Position();
    rich_->FontCharset = richFont_.FontCharset;
    rich_->FontName = richFont_.FontName;
    rich_->FontSize = richFont_.FontSize;
    rich_->CaretPosTab = chkCaretPosTab->isChecked();
    // An index of -1 would read outside kRichTabSizes.
    if (grpRichNewTabSize->ItemIndex() >= 0)
        rich_->NewTabSize = kRichTabSizes[grpRichNewTabSize->ItemIndex()];
    for (size_t i = 0; i < chkMark.size(); ++i) {
        rich_->EditMarks[i].Visible = chkMark[i]->isChecked();
        rich_->EditMarks[i].Color = cmbMarkColor[i]->Selected();
    }
    rich_->BorderWidth = {udRichBorder[0]->Position(), udRichBorder[1]->Position(), udRichBorder[2]->Position(),
                          udRichBorder[3]->Position()};
}

} // namespace orrelin
