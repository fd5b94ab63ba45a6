/*
 * Asks which letter conversion to run and with which options, in a dialog that can be run again
 * and again. Execute fits the pages to the caller, loads the options record into the controls,
 * runs the dialog modally and reads the record back. The current page is part of the answer, so
 * page positions and page constants must agree. Changes of a box or of the page also refresh the
 * execute button.
 */
#include "dialogs/LetterConvDialog.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

// A group of two radio items side by side, captioned "変換種別(&K)：".
QGroupBox* MakeDirectionGroup(QWidget* parent, QRadioButton*& first, const std::string& firstCaption,
                              QRadioButton*& second, const std::string& secondCaption)
{
    auto* group = new QGroupBox(Q("変換種別(&K)："_sj), parent);
    // Both radio buttons have the group box as parent, so Qt makes them exclusive: checking one
    // clears the other. SetOptions relies on this and checks only the wanted one.
    first = new QRadioButton(Q(firstCaption), group);
    second = new QRadioButton(Q(secondCaption), group);
    first->setChecked(true);
    auto* row = new QHBoxLayout(group);
    row->addWidget(first);
    row->addWidget(second);
    return group;
}

// Only adds: a cleared box leaves the set as it is, so the result is right only for a set that
// does not hold the member yet.
void SetIn(TZenHanOptions& set, TZenHanOption member, const QCheckBox* box)
{
    if (box->isChecked())
        set.Include(member);
}

} // namespace

TfrmLetterConv::TfrmLetterConv(QWidget* owner) : T_ModalForm(owner, "文字変換設定"_sj, nullptr)
{
    PageControl = new QTabWidget(this);

    auto* zenHan = new QWidget(PageControl);
    grpZenHan = MakeDirectionGroup(zenHan, rdoHan2Zen, "半→全角(&H)"_sj, rdoZen2Han, "全→半角(&Z)"_sj);
    chkFigure = new QCheckBox(Q("数字(&N)"_sj), zenHan);
    chkAlpha = new QCheckBox(Q("英字(&A)"_sj), zenHan);
    chkSymbol = new QCheckBox(Q("記号(&S)"_sj), zenHan);
    chkSpace = new QCheckBox(Q("空白(&B)"_sj), zenHan);
    chkKana = new QCheckBox(Q("カナ(&J)"_sj), zenHan);
    chkPeriod = new QCheckBox(Q("句読点(&P)"_sj), zenHan);
    auto* kinds = new QGridLayout;
    kinds->addWidget(chkFigure, 0, 0);
    kinds->addWidget(chkAlpha, 0, 1);
    kinds->addWidget(chkSymbol, 0, 2);
    kinds->addWidget(chkSpace, 1, 0);
    kinds->addWidget(chkKana, 1, 1);
    kinds->addWidget(chkPeriod, 1, 2);
    auto* zenHanLayout = new QVBoxLayout(zenHan);
    zenHanLayout->addWidget(grpZenHan);
    zenHanLayout->addLayout(kinds);
    zenHanLayout->addStretch();
    // The pages are added in the order of kPageZenHan, kPageLrgSml and kPageTabSpc.
    // UpdateExecButton and Execute compare tab indexes with those values, so a page put in between
    // would shift their meaning.
    PageControl->addTab(zenHan, Q("全/半角"_sj));

    auto* lrgSml = new QWidget(PageControl);
    grpLrgSml = MakeDirectionGroup(lrgSml, rdoSml2Lrg, "小→大文字(&L)"_sj, rdoLrg2Sml, "大→小文字(&S)"_sj);
    chkHan = new QCheckBox(Q("半角(&H)"_sj), lrgSml);
    chkZen = new QCheckBox(Q("全角(&Z)"_sj), lrgSml);
    auto* cases = new QHBoxLayout;
    cases->addWidget(chkHan);
    cases->addWidget(chkZen);
    cases->addStretch();
    auto* lrgSmlLayout = new QVBoxLayout(lrgSml);
    lrgSmlLayout->addWidget(grpLrgSml);
    lrgSmlLayout->addLayout(cases);
    lrgSmlLayout->addStretch();
    PageControl->addTab(lrgSml, Q("大/小文字"_sj));

    tabTabSpc = new QWidget(PageControl);
    QWidget* tabSpc = tabTabSpc;
    grpTabSpc = MakeDirectionGroup(tabSpc, rdoSpc2Tab, "空白→TAB(&T)"_sj, rdoTab2Spc, "TAB→空白(&S)"_sj);
    auto* tabSpcLayout = new QVBoxLayout(tabSpc);
    tabSpcLayout->addWidget(grpTabSpc);
    tabSpcLayout->addStretch();
    PageControl->addTab(tabSpc, Q("TAB/空白"_sj));

    btnExec = MakeButton("実行(&X)"_sj, vcl::mrOk);
    btnExec->setDefault(true);
    btnClose = MakeButton("キャンセル"_sj, vcl::mrCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExec);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    FixSize();

    // Connected only now, when all the boxes and btnExec exist, since the slot reads them. The
    // radio buttons need no slot: one of each pair is checked whatever the user picks.
    for (QCheckBox* box : {chkFigure, chkAlpha, chkSymbol, chkSpace, chkKana, chkPeriod, chkHan, chkZen})
        connect(box, &QCheckBox::toggled, this, vcl::GuardedSlot([this] { UpdateExecButton(); }));
    connect(PageControl, &QTabWidget::currentChanged, this, vcl::GuardedSlot([this] { UpdateExecButton(); }));
    UpdateExecButton();
}

// Reads every page, not just the one in front, so the settings of the others are kept too. That
// includes a tab page taken out by Execute, whose radio buttons still exist and hold their last
// state.
TLetterConvOptions TfrmLetterConv::GetOptions() const
{
    TLetterConvOptions options;
    options.ActivePageIndex = PageControl->currentIndex();
    options.Lrg2Sml = rdoLrg2Sml->isChecked();
    if (chkHan->isChecked())
        options.LrgSmls.Include(TLrgSmlOption::eLRGSML_HAN);
    if (chkZen->isChecked())
        options.LrgSmls.Include(TLrgSmlOption::eLRGSML_ZEN);
    options.Tab2Spc = rdoTab2Spc->isChecked();
    options.Zen2Han = rdoZen2Han->isChecked();
    SetIn(options.ZenHans, TZenHanOption::eZENHAN_ALPHA, chkAlpha);
    SetIn(options.ZenHans, TZenHanOption::eZENHAN_FIGURE, chkFigure);
    SetIn(options.ZenHans, TZenHanOption::eZENHAN_KANA, chkKana);
    SetIn(options.ZenHans, TZenHanOption::eZENHAN_PERIOD, chkPeriod);
    SetIn(options.ZenHans, TZenHanOption::eZENHAN_SPACE, chkSpace);
    SetIn(options.ZenHans, TZenHanOption::eZENHAN_SYMBOL, chkSymbol);
    return options;
}

void TfrmLetterConv::SetOptions(const TLetterConvOptions& options)
{
    const int page = options.ActivePageIndex;
    // An index without a page falls back to the width page: with the tab page out count() is 2, so
    // a stored 2 becomes 0, as does -1.
    PageControl->setCurrentIndex(page >= 0 && page < PageControl->count() ? page : 0);
    (options.Lrg2Sml ? rdoLrg2Sml : rdoSml2Lrg)->setChecked(true);
    (options.Tab2Spc ? rdoTab2Spc : rdoSpc2Tab)->setChecked(true);
    (options.Zen2Han ? rdoZen2Han : rdoHan2Zen)->setChecked(true);
    chkHan->setChecked(options.LrgSmls.Contains(TLrgSmlOption::eLRGSML_HAN));
    chkZen->setChecked(options.LrgSmls.Contains(TLrgSmlOption::eLRGSML_ZEN));
    chkAlpha->setChecked(options.ZenHans.Contains(TZenHanOption::eZENHAN_ALPHA));
    chkFigure->setChecked(options.ZenHans.Contains(TZenHanOption::eZENHAN_FIGURE));
    chkKana->setChecked(options.ZenHans.Contains(TZenHanOption::eZENHAN_KANA));
    chkPeriod->setChecked(options.ZenHans.Contains(TZenHanOption::eZENHAN_PERIOD));
    chkSpace->setChecked(options.ZenHans.Contains(TZenHanOption::eZENHAN_SPACE));
    chkSymbol->setChecked(options.ZenHans.Contains(TZenHanOption::eZENHAN_SYMBOL));
    UpdateExecButton();
}

// Judges only the page in front: on the width page a checked chkHan does not help. The tab page
// has no boxes and falls to the default, which leaves the button enabled.
void TfrmLetterConv::UpdateExecButton()
{
    bool enabled = true;
    switch (PageControl->currentIndex()) {
    case kPageZenHan:
        enabled = chkFigure->isChecked() || chkAlpha->isChecked() || chkSymbol->isChecked() ||
                  chkSpace->isChecked() || chkKana->isChecked() || chkPeriod->isChecked();
        break;
    case kPageLrgSml: enabled = chkHan->isChecked() || chkZen->isChecked(); break;
    default: break;
    }
    btnExec->setEnabled(enabled);
}

int TfrmLetterConv::Execute(TLetterConvOptions& options, bool noTabs)
{
    if (noTabs && options.ActivePageIndex == kPageTabSpc)
        options.ActivePageIndex = kPageZenHan;
    // Taken out rather than hidden: a hidden tab would still be reached by Ctrl+Tab.
    const bool hasTabs = PageControl->count() > kPageTabSpc;
    // A count of 3 means the tab page is in, 2 that it is out, so a repeated call with the same
    // noTabs changes nothing. removeTab does not delete the widget, which is why tabTabSpc can be
    // added again; being last, it leaves indexes 0 and 1 alone.
    if (noTabs && hasTabs)
        PageControl->removeTab(kPageTabSpc);
    else if (!noTabs && !hasTabs)
        PageControl->addTab(tabTabSpc, win::SjisToQString("TAB/空白"_sj));
    // Must follow the page change, because SetOptions checks the page index against the current
    // count.
    SetOptions(options);
    const int result = vcl::RunModal(*this);
    // After a noTabs run that began with a stored page 2 the record comes back with page 0 or 1,
    // so the tab mode is not remembered.
    options = GetOptions();
    return result;
}

} // namespace orrelin
