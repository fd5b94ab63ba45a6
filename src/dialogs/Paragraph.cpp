/*
 * Carries alignment and indents between a rich editor and a modal form, with the stored preset as
 * the step between the form's view and the rich edit's PARAFORMAT in twips. Input changes lead to
 * ApplyToSample, which builds a PARAFORMAT from the controls and puts it on the sample; SetView
 * holds that off while it fills the controls. Execute loads the editor's format, runs the form and
 * writes back only on OK. Presets go another way: recording one changes the settings at once,
 * whatever the modal result.
 */
#include "dialogs/Paragraph.h"

#include "editors/RichEditEx.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/richedit/ui/RichEdit.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr int kTwipsPerPoint = 20;

// Gives the index in cmbAlignment's order. Any value other than right or centre, justified text
// included, comes out as 0, left.
int AlignmentIndex(uint16_t alignment)
{
    switch (alignment) {
    case richedit::PFA_RIGHT: return 1;
    case richedit::PFA_CENTER: return 2;
    default: return 0;
    }
}

uint16_t AlignmentOf(int index)
{
    switch (index) {
    case 1: return richedit::PFA_RIGHT;
    case 2: return richedit::PFA_CENTER;
    default: return richedit::PFA_LEFT;
    }
}

// Expects the preset in the editor's terms, in points. A first indent of 6 and a left indent of 4
// become dxStartIndent 120 and dxOffset 80.
richedit::PARAFORMAT ParaFormatOf(const R_ParagraphPreset& p)
{
    richedit::PARAFORMAT pf;
    // The mask names just these four properties, so setting the format leaves others, such as tab
    // stops or numbering, as they are in the paragraph.
    pf.dwMask = richedit::PFM_ALIGNMENT | richedit::PFM_STARTINDENT | richedit::PFM_OFFSET | richedit::PFM_RIGHTINDENT;
    pf.wAlignment = AlignmentOf(p.Alignment);
    pf.dxStartIndent = p.FirstIndent * kTwipsPerPoint;
    pf.dxOffset = p.LeftIndent * kTwipsPerPoint;
    pf.dxRightIndent = p.RightIndent * kTwipsPerPoint;
    return pf;
}

// Pairs of lines by sample index: the reference line first, then the line that takes the format.
// They are built once, on the first call, and shared by later ones.
const std::array<std::array<std::string, 2>, 3>& SampleTexts()
{
    static const std::array<std::array<std::string, 2>, 3> texts = [] {
        std::string pairs;
        for (int i = 0; i < 21; ++i)
            pairs += "■□"_sj;
        return std::array<std::array<std::string, 2>, 3>{{
            {"■□■□■□■□■□"_sj, pairs},
            {"■□■□■□■□■□"_sj,
             "０１２３４５６７８９あいうえおかきくけこ亜意宇絵尾可木区家子ＡＢＣＤＥＦＧＨＩＪＫＬＭＮ"_sj},
            {"0123456789+++++0123456789",
             "ABCDEFG HIJKLMN OPQRSTU VWXYZ abcdefg hijklmn opqrstu vwxyz ABCDEFG HIJKLMN OPQRSTU VWXYZ"},
        }};
    }();
    return texts;
}

} // namespace

// The first line starts at FirstIndent and the others LeftIndent further in, so the dialog's left
// edge is the sum and its first line is the negated offset. FirstIndent 6 with LeftIndent 4 shows
// as left 10, first -4.
R_ParagraphView ParagraphViewOf(const R_ParagraphPreset& p)
{
    return {p.Alignment, p.FirstIndent + p.LeftIndent, p.RightIndent, -p.LeftIndent};
}

// Exact inverse of ParagraphViewOf: left 10 and first -4 give a first indent of 10 - 4 = 6 and an
// offset of 4. The initializer follows the preset's order, in which the right indent comes last.
R_ParagraphPreset ParagraphPresetOf(const R_ParagraphView& v)
{
    return {static_cast<uint8_t>(v.Alignment), v.Left + v.First, -v.First, v.Right};
}

TfrmParagraph::TfrmParagraph(T_IniFile& settings, QWidget* owner)
    : T_ModalForm(owner, "段落の設定"_sj, owner), settings_(settings)
{
    auto* grpIndent = new QGroupBox(win::SjisToQString("インデント"_sj), this);
    auto* indents = new QGridLayout(grpIndent);
    const auto addRow = [&](int row, const std::string& caption, QLineEdit*& edit, vcl::TUpDown*& upDown, int min,
                            int max) {
        auto* label = new vcl::TLabel(win::SjisToQString(caption), grpIndent);
        edit = new QLineEdit(grpIndent);
        label->setBuddy(edit);
        upDown = new vcl::TUpDown(grpIndent);
        upDown->SetRange(min, max);
        upDown->SetAssociate(edit);
        indents->addWidget(label, row, 0);
        indents->addWidget(edit, row, 1);
        indents->addWidget(upDown, row, 2);
        indents->addWidget(new vcl::TLabel(win::SjisToQString("ピクセル"_sj), grpIndent), row, 3);
        // Connected after the range and the edit are set up, so text put in by those calls cannot
        // reach ApplyToSample while richSample does not exist yet.
        connect(edit, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { ApplyToSample(); }));
    };
    addRow(0, "左(&L)："_sj, edtLeft, udLeft, 0, 100);
    addRow(1, "右(&R)："_sj, edtRight, udRight, 0, 100);
    addRow(2, "最初の行(&F)："_sj, edtFirst, udFirst, -999, 1000);

    auto* lblAlignment = new vcl::TLabel(win::SjisToQString("整列(&A)："_sj), this);
    cmbAlignment = new QComboBox(this);
    for (const std::string& item : {"左"_sj, "右"_sj, "中央"_sj})
        cmbAlignment->addItem(win::SjisToQString(item));
    lblAlignment->setBuddy(cmbAlignment);
    // Adding the first item to an empty combo box already changes its current index, so the
    // connection has to come after the items are in.
    connect(cmbAlignment, &QComboBox::currentIndexChanged, this, vcl::GuardedSlot([this] { ApplyToSample(); }));

    auto* lblSample = new vcl::TLabel(win::SjisToQString("サンプル： <先頭行は比較用の基準行です>"_sj), this);
    richSample = new richedit::TRichEdit(this);
    richSample->setFocusPolicy(Qt::NoFocus);
    richSample->SetWantReturns(false);
    richSample->setMinimumSize(320, 90);
    auto* samples = new QButtonGroup(this);
    auto* sampleRow = new QHBoxLayout;
    const std::array<std::string, 3> sampleCaptions = {"記号"_sj, "漢字"_sj, "英字"_sj};
    for (size_t i = 0; i < rdoSample.size(); ++i) {
        rdoSample[i] = new QRadioButton(win::SjisToQString(sampleCaptions[i]), this);
        samples->addButton(rdoSample[i], static_cast<int>(i));
        sampleRow->addWidget(rdoSample[i]);
        // A switch of sample toggles two buttons, one off and one on; the test lets only the newly
        // checked one load its text.
        connect(rdoSample[i], &QRadioButton::toggled, this, vcl::GuardedSlot([this, i](bool on) {
            if (on)
                LoadSample(static_cast<int>(i));
        }));
    }
    rdoSample[0]->setChecked(true);

    auto* grpPattern = new QGroupBox(win::SjisToQString("パターン(&P)："_sj), this);
    auto* patterns = new QGridLayout(grpPattern);
    auto* patternGroup = new QButtonGroup(grpPattern);
    const std::array<const char*, 3> patternCaptions = {"No &1", "No &2", "No &3"};
    for (size_t i = 0; i < rdoPattern.size(); ++i) {
        rdoPattern[i] = new QRadioButton(QString::fromLatin1(patternCaptions[i]), grpPattern);
        patternGroup->addButton(rdoPattern[i], static_cast<int>(i));
        lblPattern[i] = new vcl::TLabel(grpPattern);
        patterns->addWidget(rdoPattern[i], static_cast<int>(i), 0);
        patterns->addWidget(lblPattern[i], static_cast<int>(i), 1);
    }
    rdoPattern[0]->setChecked(true);
    spbLoad = new QPushButton(win::SjisToQString("復元"_sj), grpPattern);
    spbSave = new QPushButton(win::SjisToQString("記録"_sj), grpPattern);
    // Without auto-default, Enter in an edit does not press one of these, and without focus a
    // click leaves the cursor where the user was typing.
    for (QPushButton* button : {spbLoad, spbSave}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    patterns->addWidget(spbLoad, 0, 2);
    patterns->addWidget(spbSave, 1, 2);
    connect(spbLoad, &QPushButton::clicked, this, vcl::GuardedSlot([this] { LoadPreset(); }));
    connect(spbSave, &QPushButton::clicked, this, vcl::GuardedSlot([this] { SavePreset(); }));

    auto* alignmentRow = new QHBoxLayout;
    alignmentRow->addWidget(lblAlignment);
    alignmentRow->addWidget(cmbAlignment);
    alignmentRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpIndent);
    layout->addLayout(alignmentRow);
    layout->addWidget(lblSample);
    layout->addWidget(richSample);
    layout->addLayout(sampleRow);
    layout->addWidget(grpPattern);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    FixSize();

    ShowPresetCaptions();
    LoadSample(0);
}

R_ParagraphView TfrmParagraph::View() const
{
    return {cmbAlignment->currentIndex(), udLeft->Position(), udRight->Position(), udFirst->Position()};
}

void TfrmParagraph::SetView(const R_ParagraphView& view)
{
    // Each control set below signals a change. The flag makes ApplyToSample ignore these, so the
    // sample is not formatted from a mix of old and new values; one call at the end does the work.
    applying_ = true;
    // An alignment outside 0 to 2 is shown as left.
    cmbAlignment->setCurrentIndex(view.Alignment >= 0 && view.Alignment <= 2 ? view.Alignment : 0);
    udFirst->SetPosition(view.First);
    udLeft->SetPosition(view.Left);
    udRight->SetPosition(view.Right);
    applying_ = false;
    ApplyToSample();
}

// When neither of the first two buttons is checked the answer is 2, so the result is a valid index
// into the presets in every case.
int TfrmParagraph::PresetIndex() const
{
    if (rdoPattern[0]->isChecked())
        return 0;
    return rdoPattern[1]->isChecked() ? 1 : 2;
}

// Writes straight into the settings object, so Cancel does not take a recorded preset back.
void TfrmParagraph::SavePreset()
{
    settings_.ParagraphPresets[static_cast<size_t>(PresetIndex())] = ParagraphPresetOf(View());
    ShowPresetCaptions();
}

// Fills the controls and, through SetView, the sample; the editor's paragraphs stay untouched
// until OK.
void TfrmParagraph::LoadPreset()
{
    SetView(ParagraphViewOf(settings_.ParagraphPresets[static_cast<size_t>(PresetIndex())]));
}

// Shows the presets in the dialog's terms, not as stored: first indent 6, left indent 4 and right
// indent 0 read "10, 0, -4".
void TfrmParagraph::ShowPresetCaptions()
{
    for (size_t i = 0; i < lblPattern.size(); ++i) {
        const R_ParagraphView v = ParagraphViewOf(settings_.ParagraphPresets[i]);
        lblPattern[i]->setText(QStringLiteral("%1, %2, %3").arg(v.Left).arg(v.Right).arg(v.First));
    }
}

void TfrmParagraph::LoadSample(int index)
{
    if (index < 0 || index > 2)
        return;
    const auto& lines = SampleTexts()[static_cast<size_t>(index)];
    richSample->BeginViewUpdate();
    richSample->SetText(lines[0] + "\r\n" + lines[1]);
    richSample->EndViewUpdate();
    // The text has just been replaced, so the format has to be put on its second line again.
    ApplyToSample();
}

void TfrmParagraph::ApplyToSample()
{
    if (applying_)
        return;
    // The second line shows the format; the first stays as the reference beside it.
    const int length = richSample->GetTextLength();
    // Paragraph formatting acts on the paragraph that holds the selection. Two places before the
    // end is inside the second line, since each sample's second line is much longer than that; the
    // selection then goes back to the start.
    richSample->SetSel(length - 2, length - 2);
    richSample->SetParaFormat(ParaFormatOf(ParagraphPresetOf(View())));
    richSample->SetSel(0, 0);
}

int TfrmParagraph::Execute(const T_RichInit&, T_RichEditEx& editor)
{
    const richedit::PARAFORMAT pf = editor.GetParaFormat();
    // The braces follow the preset's order: alignment, first indent, offset, right indent. Integer
    // division drops fractions of a point, so 130 twips show as 6.
    SetView(ParagraphViewOf({static_cast<uint8_t>(AlignmentIndex(pf.wAlignment)), pf.dxStartIndent / kTwipsPerPoint,
                             pf.dxOffset / kTwipsPerPoint, pf.dxRightIndent / kTwipsPerPoint}));
    const richedit::CHARFORMAT cf = editor.GetCharFormat();
    richSample->SetDefaultFont(cf.szFaceName, cf.yHeight / kTwipsPerPoint, cf.bCharSet);
    // The settings are held by reference and may have changed since the form was built or last
    // run, so the captions are read afresh.
    ShowPresetCaptions();
    LoadSample(rdoSample[1]->isChecked() ? 1 : rdoSample[2]->isChecked() ? 2 : 0);
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk) {
        editor.BeginBatch();
        editor.SetParaFormat(ParaFormatOf(ParagraphPresetOf(View())));
        editor.EndBatch();
    }
    return result;
}

} // namespace orrelin
