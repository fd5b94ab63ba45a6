/*
 * Collects the criteria of a node search on four tabs (words, icons, dates, progress), each of
 * which can be switched on or off, and hands them to SearchNodes. SetData and SetIcons fill the
 * controls, and GetData reads back the part that is kept between uses. The on/off state of the
 * tabs lives in pageOn_, and UpdateControls derives the enabled state of the controls from it and
 * from the buttons, so it has to run after a change to either. Search reads the controls afresh
 * through Criteria and Scope. Closing with OK is refused while words are the only criterion and
 * none are given.
 */
#include "dialogs/FindPageEx.h"

#include "dialogs/Search.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;
using enum TFindOption;

namespace {

// Limits both the combo box and the number of stored entries SetData takes over.
constexpr int kFindHistoryCount = 8;

using win::Q;

QCheckBox* Box(const std::string& sjis, QWidget* parent) { return new QCheckBox(Q(sjis), parent); }

// Reaches nested widgets too, since findChildren searches recursively, but leaves the page itself
// alone. It overwrites the state of each control, so finer rules have to be applied after it.
void SetAllEnabled(QWidget* page, bool on)
{
    for (QWidget* child : page->findChildren<QWidget*>())
        child->setEnabled(on);
}

} // namespace

TfrmFindPageEx::TfrmFindPageEx(QWidget* owner) : T_ModalForm(owner, "ページ検索"_sj, nullptr)
{
    pages = new QTabWidget(this);

    auto* words = new QWidget;
    cmbFindStr = new QComboBox(words);
    cmbFindStr->setEditable(true);
    // Enter in the box must not add an entry by itself; the history grows through AddComboHistory.
    cmbFindStr->setInsertPolicy(QComboBox::NoInsert);
    OfferHistoryOnly(*cmbFindStr);
    cmbFindStr->setMaxCount(kFindHistoryCount);
    auto* label = new vcl::TLabel(Q("検索文字列(&S)："_sj), words);
    label->setBuddy(cmbFindStr);
    auto* grpCalc = new QGroupBox(Q("検索条件(&H)："_sj), words);
    rdoAnd = new QRadioButton(Q("AND 検索"_sj), grpCalc);
    rdoOr = new QRadioButton(Q("OR 検索"_sj), grpCalc);
    rdoAnd->setChecked(true);
    (new QHBoxLayout(grpCalc))->addWidget(rdoAnd);
    grpCalc->layout()->addWidget(rdoOr);
    chkNot = Box("上記の &Not"_sj, words);
    chkCase = Box("大小文字区別(&C)"_sj, words);
    chkWord = Box("単語を検索(&W)"_sj, words);
    chkRegexp = Box("正規検索(&E)"_sj, words);
    chkFuzzy = Box("あいまい検索(&A)"_sj, words);
    btnFuzzy = new QPushButton(Q("設定..."_sj), words);
    auto* wordsLayout = new QGridLayout(words);
    wordsLayout->addWidget(label, 0, 0, 1, 2);
    wordsLayout->addWidget(cmbFindStr, 1, 0, 1, 2);
    wordsLayout->addWidget(grpCalc, 2, 0);
    wordsLayout->addWidget(chkNot, 2, 1);
    wordsLayout->addWidget(chkCase, 3, 0);
    wordsLayout->addWidget(chkWord, 3, 1);
    wordsLayout->addWidget(chkRegexp, 4, 0);
    wordsLayout->addWidget(chkFuzzy, 4, 1);
    wordsLayout->addWidget(btnFuzzy, 5, 1);

    auto* icons = new QWidget;
    lvwIcon = new QListWidget(icons);
    // Rows 0 to 7 get their names from SetIcons, and only rows 8 and 9 have fixed texts. The flags
    // leave out selection, so a row can be ticked but not selected.
    for (int i = 0; i < 10; ++i) {
        auto* item = new QListWidgetItem(i == 8 ? Q("チェック"_sj) : i == 9 ? Q("マーク"_sj) : QString(), lvwIcon);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* iconsLayout = new QVBoxLayout(icons);
    auto* iconsLabel = new vcl::TLabel(Q("検索対象(&T)："_sj), icons);
    iconsLabel->setBuddy(lvwIcon);
    iconsLayout->addWidget(iconsLabel);
    iconsLayout->addWidget(lvwIcon);

    auto* dates = new QWidget;
    auto* grpDateTarget = new QGroupBox(Q("検索対象(&T)："_sj), dates);
    auto* targetLayout = new QHBoxLayout(grpDateTarget);
    const std::string targets[4] = {"作成日"_sj, "更新日"_sj, "期日"_sj, "完了日"_sj};
    for (int i = 0; i < 4; ++i) {
        rdoDateTarget[i] = new QRadioButton(Q(targets[i]), grpDateTarget);
        targetLayout->addWidget(rdoDateTarget[i]);
        connect(rdoDateTarget[i], &QRadioButton::clicked, this, vcl::GuardedSlot([this] { UpdateControls(); }));
    }
    rdoDateTarget[0]->setChecked(true);
    auto* grpDate = new QGroupBox(Q("検索日(&D)："_sj), dates);
    rdoDateUnset = new QRadioButton(Q("未設定"_sj), grpDate);
    rdoDateSet = new QRadioButton(Q("指定日"_sj), grpDate);
    rdoDateSet->setChecked(true);
    dtpDateSet = new QDateEdit(QDate::currentDate(), grpDate);
    dtpDateSet->setDisplayFormat("yyyy/MM/dd");
    chkDateBefore = Box("以前(&B)"_sj, grpDate);
    chkDateAfter = Box("以降(&A)"_sj, grpDate);
    chkDateRange = Box("指定日数"_sj, grpDate);
    udDateRange = new QSpinBox(grpDate);
    udDateRange->setRange(0, 1000);
    auto* dateLayout = new QGridLayout(grpDate);
    dateLayout->addWidget(rdoDateUnset, 0, 0);
    dateLayout->addWidget(rdoDateSet, 1, 0);
    dateLayout->addWidget(dtpDateSet, 1, 1);
    dateLayout->addWidget(chkDateBefore, 2, 0);
    dateLayout->addWidget(chkDateAfter, 2, 1);
    dateLayout->addWidget(chkDateRange, 3, 0);
    dateLayout->addWidget(udDateRange, 3, 1);
    auto* datesLayout = new QVBoxLayout(dates);
    datesLayout->addWidget(grpDateTarget);
    datesLayout->addWidget(grpDate);
    // clicked is emitted for the user's clicks but not for setChecked, so UpdateControls can check
    // rdoDateSet without being called again. The boxes for before and after are left out because
    // no other control depends on them.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rdoDateUnset, rdoDateSet, chkDateRange})
        connect(b, &QAbstractButton::clicked, this, vcl::GuardedSlot([this] { UpdateControls(); }));

    auto* progress = new QWidget;
    auto* grpProgress = new QGroupBox(Q("検索結果(&T)："_sj), progress);
    chkProgressPer0 = Box("0%", grpProgress);
    chkProgressPer10 = Box("10～50%"_sj, grpProgress);
    chkProgressPer60 = Box("60～90%"_sj, grpProgress);
    chkProgressPer100 = Box("100%", grpProgress);
    auto* perLayout = new QHBoxLayout(grpProgress);
    for (QCheckBox* b : {chkProgressPer0, chkProgressPer10, chkProgressPer60, chkProgressPer100})
        perLayout->addWidget(b);
    chkProgressLimit = Box("期日設定ノードのみ(&L)"_sj, progress);
    chkProgressLimit->setChecked(true);
    chkProgressComplete = Box("完了日設定ノードは除く(&C)"_sj, progress);
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(grpProgress);
    progressLayout->addWidget(chkProgressLimit);
    progressLayout->addWidget(chkProgressComplete);

    pages->addTab(words, Q("文字列"_sj));
    pages->addTab(icons, Q("アイコン"_sj));
    pages->addTab(dates, Q("日付"_sj));
    pages->addTab(progress, Q("進捗"_sj));
    // A click on the tab that is already active switches its criterion.
    connect(pages->tabBar(), &QTabBar::tabBarClicked, this, vcl::GuardedSlot([this](int index) {
        // The tab bar emits this signal before it changes its current tab, so a click that merely
        // changes the page does not match here. A click beside the tabs gives -1.
        if (index >= 0 && index == pages->currentIndex())
            SetPageOn(index, !IsPageOn(index));
    }));

    auto* grpNode = new QGroupBox(Q("検索ノード(&R)："_sj), this);
    auto* nodeLayout = new QVBoxLayout(grpNode);
    const std::string scopes[3] = {"ルートから"_sj, "配下のみ"_sj, "絞込み"_sj};
    for (int i = 0; i < 3; ++i) {
        rdoScope[i] = new QRadioButton(Q(scopes[i]), grpNode);
        nodeLayout->addWidget(rdoScope[i]);
    }
    rdoScope[0]->setChecked(true);
    btnFind = MakeButton("検索(&F)"_sj, vcl::mrOk);
    btnFind->setDefault(true);
    btnCancel = MakeButton("閉じる"_sj, vcl::mrCancel);
    auto* right = new QVBoxLayout;
    right->addWidget(btnFind);
    right->addWidget(btnCancel);
    right->addWidget(grpNode);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(right);
    FixSize();

    for (QCheckBox* b : {chkWord, chkRegexp, chkFuzzy})
        connect(b, &QCheckBox::clicked, this, vcl::GuardedSlot([this] { UpdateControls(); }));
    connect(btnFuzzy, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
        if (OnFuzzySettings)
            OnFuzzySettings(this);
    }));
    // pressed comes before clicked, so the text is in the history before the click itself is
    // handled.
    connect(btnFind, &QPushButton::pressed, this, vcl::GuardedSlot([this] { AddComboHistory(*cmbFindStr); }));
    UpdateControls();
}

void TfrmFindPageEx::SetData(const R_FindPageData& data)
{
    vcl::TStringList items;
    // CommaText separates entries by commas and quotes those that need it, so an entry may itself
    // contain commas or blanks.
    items.SetCommaText(data.FindHist);
    cmbFindStr->clear();
    for (int i = 0; i < items.Count() && i < kFindHistoryCount; ++i)
        cmbFindStr->addItem(Q(items[i]));
    // The first entry becomes the current text; -1 leaves the box without a selection when there
    // is no history.
    cmbFindStr->setCurrentIndex(cmbFindStr->count() ? 0 : -1);
    chkCase->setChecked(data.FindOptions.Contains(eFIND_CASE));
    chkWord->setChecked(data.FindOptions.Contains(eFIND_WORD));
    chkRegexp->setChecked(data.FindOptions.Contains(eFIND_REXP));
    chkFuzzy->setChecked(data.FindOptions.Contains(eFIND_FUZZY));
    // Each progress range has its own bit and they combine freely: with kPer0Bit and kPer60Bit
    // set, the first and third boxes are ticked.
    chkProgressPer0->setChecked(data.ProgressPers & (1u << kPer0Bit));
    chkProgressPer10->setChecked(data.ProgressPers & (1u << kPer10Bit));
    chkProgressPer60->setChecked(data.ProgressPers & (1u << kPer60Bit));
    chkProgressPer100->setChecked(data.ProgressPers & (1u << kPer100Bit));
    chkProgressLimit->setChecked(data.ProgressLimit);
    chkProgressComplete->setChecked(data.ProgressComplete);
    // setChecked emits no clicked, so the dependent controls have to be brought into line here.
    UpdateControls();
}

// Writes only the history, the find options and the progress settings; icons, dates, scope and the
// on/off state of the tabs are left out. Ticks are taken even from disabled boxes, so a choice
// that is overruled for the moment is still remembered, unlike in Criteria.
void TfrmFindPageEx::GetData(R_FindPageData& data) const
{
    vcl::TStringList items;
    // Takes the entries of the list; text typed in the box is included only once it has been added
    // to the history.
    for (int i = 0; i < cmbFindStr->count(); ++i)
        items.Add(win::QStringToSjis(cmbFindStr->itemText(i)));
    data.FindHist = items.CommaText();
    // Emptied first, so an option that is no longer ticked does not survive from the caller's
    // data.
    data.FindOptions = {};
    if (chkCase->isChecked())
        data.FindOptions.Include(eFIND_CASE);
    if (chkWord->isChecked())
        data.FindOptions.Include(eFIND_WORD);
    if (chkRegexp->isChecked())
        data.FindOptions.Include(eFIND_REXP);
    if (chkFuzzy->isChecked())
        data.FindOptions.Include(eFIND_FUZZY);
    uint16_t pers = 0;
    if (chkProgressPer0->isChecked())
        pers |= 1u << kPer0Bit;
    if (chkProgressPer10->isChecked())
        pers |= 1u << kPer10Bit;
    if (chkProgressPer60->isChecked())
        pers |= 1u << kPer60Bit;
    if (chkProgressPer100->isChecked())
        pers |= 1u << kPer100Bit;
    data.ProgressPers = pers;
    data.ProgressLimit = chkProgressLimit->isChecked();
    data.ProgressComplete = chkProgressComplete->isChecked();
}

// Names may be fewer than eight, in which case the remaining rows keep their texts. Without images
// the names are still set and the icons stay as they are.
void TfrmFindPageEx::SetIcons(const std::vector<std::string>& names, const vcl::TCustomImageList* images)
{
    // An icon name is also a menu caption ("アイコン-&1"); a list shows it without the mark.
    for (int i = 0; i < 8 && i < static_cast<int>(names.size()); ++i)
        lvwIcon->item(i)->setText(Q(vcl::StripHotkey(names[static_cast<size_t>(i)])));
    if (!images)
        return;
    // Maps a row to its image: row 0 uses image 2, row 7 jumps to 11, and rows 8 and 9 use 1 and
    // 0. The order has to match the rows made in the constructor.
    static constexpr int kItemImages[10] = {2, 3, 4, 5, 6, 7, 8, 11, 1, 0};
    for (int i = 0; i < 10; ++i)
        lvwIcon->item(i)->setIcon(images->Icon(kItemImages[i]));
}

void TfrmFindPageEx::SetPageOn(int index, bool on)
{
    // at() throws on an index outside the pages; a negative one becomes a huge size_t and is
    // caught the same way.
    pageOn_.at(static_cast<size_t>(index)) = on;
    UpdateControls();
}

void TfrmFindPageEx::Prepare()
{
    // Comes before the focus is set, because a disabled box cannot take it.
    UpdateControls();
    // With the words switched on the dialog opens on them, so that what is typed or pasted
    // goes into the box.
    if (pageOn_[0]) {
        pages->setCurrentIndex(0);
        cmbFindStr->setFocus();
        // The whole text is selected, so typing replaces the previous search.
        cmbFindStr->lineEdit()->selectAll();
    } else {
        setFocus();
    }
}

// True only when words are the sole criterion and the box yields none. With words and dates both
// on and the box empty it is false, and the search may go ahead on the dates.
bool TfrmFindPageEx::WordsMissing() const
{
    if (!pageOn_[0] || !SplitWords(win::QStringToSjis(cmbFindStr->currentText())).empty())
        return false;
    // Beside another criterion empty words narrow nothing down; alone they would list every node.
    return std::none_of(pageOn_.begin() + 1, pageOn_.end(), [](bool on) { return on; });
}

// Closing with OK passes through here, so the check also covers ways other than the button.
// Returning without calling the base class keeps the dialog open; other results are not checked.
void TfrmFindPageEx::done(int result)
{
    if (result == vcl::mrOk && WordsMissing()) {
        vcl::MessageDlg("検索文字列を入力してください。"_sj, vcl::mtInformation, {vcl::mbOK});
        // The user may be looking at another tab, and the box can take the focus only when its own
        // page is in front.
        pages->setCurrentIndex(0);
        cmbFindStr->setFocus();
        return;
    }
    T_ModalForm::done(result);
}

// Follows the order of the buttons: 0 created, 1 updated, 2 due, 3 completed. UpdateControls
// relies on the first two being the dates that always exist.
int TfrmFindPageEx::DateTarget() const
{
    for (int i = 0; i < 4; ++i)
        if (rdoDateTarget[i]->isChecked())
            return i;
    return 0;
}

// The order of the steps matters: all controls are enabled first, the rules between controls then
// disable some, and the pages that are off are disabled last so that they win. With the dates off,
// for instance, the date field is enabled by its own rule and greyed again by the final loop.
void TfrmFindPageEx::UpdateControls()
{
    const QIcon on = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon off = style()->standardIcon(QStyle::SP_DialogCancelButton);
    for (int i = 0; i < 4; ++i) {
        pages->setTabIcon(i, pageOn_[static_cast<size_t>(i)] ? on : off);
        SetAllEnabled(pages->widget(i), true);
    }
    // A whole-word search does not go together with a regular or fuzzy one. The tick itself stays
    // and counts again once both are unticked.
    chkWord->setEnabled(!chkRegexp->isChecked() && !chkFuzzy->isChecked());
    btnFuzzy->setEnabled(chkFuzzy->isChecked());
    // Created and updated dates are always set.
    if (DateTarget() <= 1)
        rdoDateSet->setChecked(true);
    // Only the due and completed dates, 2 and 3, can be searched for as unset.
    rdoDateUnset->setEnabled(DateTarget() > 1);
    // Read after the choice may have been forced to a set date; read earlier, it could leave the
    // date controls disabled.
    const bool set = rdoDateSet->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{dtpDateSet, chkDateBefore, chkDateAfter, chkDateRange})
        w->setEnabled(set);
    // The number of days needs both a set date and the ticked box.
    udDateRange->setEnabled(set && chkDateRange->isChecked());
    for (int i = 0; i < 4; ++i)
        if (!pageOn_[static_cast<size_t>(i)])
            SetAllEnabled(pages->widget(i), false);
}

// Takes a snapshot of the controls. The settings of a page that is off are mostly copied as well,
// so WordsOn, IconOn, DateOn and ProgressOn tell which groups apply.
R_NodeCriteria TfrmFindPageEx::Criteria() const
{
    R_NodeCriteria c;
    c.WordsOn = pageOn_[0];
    // The text in the box itself, whether or not it is in the history.
    c.Words = win::QStringToSjis(cmbFindStr->currentText());
    c.OrMode = rdoOr->isChecked();
    c.Not = chkNot->isChecked();
    // A disabled box counts as unticked. With word and regular search both ticked, chkWord is
    // disabled and only eFIND_REXP is passed on; with the words page off, no option is.
    const auto counts = [](const QCheckBox* box) { return box->isEnabled() && box->isChecked(); };
    if (counts(chkCase))
        c.Options.Include(eFIND_CASE);
    if (counts(chkWord))
        c.Options.Include(eFIND_WORD);
    if (counts(chkRegexp))
        c.Options.Include(eFIND_REXP);
    if (counts(chkFuzzy))
        c.Options.Include(eFIND_FUZZY);
    c.IconOn = pageOn_[1];
    for (int i = 0; i < 10; ++i)
        c.IconItems[static_cast<size_t>(i)] = lvwIcon->item(i)->checkState() == Qt::Checked;
    c.DateOn = pageOn_[2];
    c.DateTarget = DateTarget();
    c.DateUnset = rdoDateUnset->isChecked();
    // Zero-padded text in year, month, day order, always ten characters for a four-digit year.
    c.Date = win::QStringToSjis(dtpDateSet->date().toString("yyyy/MM/dd"));
    c.Before = chkDateBefore->isChecked();
    c.After = chkDateAfter->isChecked();
    // Copied without regard to the enabled state, so RangeOn can be true together with DateUnset.
    c.RangeOn = chkDateRange->isChecked();
    c.RangeDays = udDateRange->value();
    c.ProgressOn = pageOn_[3];
    c.Per0 = chkProgressPer0->isChecked();
    c.Per10 = chkProgressPer10->isChecked();
    c.Per60 = chkProgressPer60->isChecked();
    c.Per100 = chkProgressPer100->isChecked();
    c.ProgressLimit = chkProgressLimit->isChecked();
    c.ProgressComplete = chkProgressComplete->isChecked();
    return c;
}

TNodeScope TfrmFindPageEx::Scope() const
{
    // The three buttons share one parent and exclude each other; searching from the root is also
    // the fallback.
    return rdoScope[1]->isChecked() ? TNodeScope::UnderSelected
           : rdoScope[2]->isChecked() ? TNodeScope::Narrow
                                      : TNodeScope::FromRoot;
}

// Criteria and scope are read once at the start, so changes to the controls during the search do
// not affect it. The hits in nodes and the returned flag come from SearchNodes unchanged.
bool TfrmFindPageEx::Search(std::vector<R_NodeMatch>& nodes, T_TreeNode* firstNode, T_TreeNode* selected,
                            const T_EscapeProbe& escape, const T_NodeSearchProgress& progress)
{
    return SearchNodes(Criteria(), Scope(), firstNode, selected, nodes, escape, progress);
}

} // namespace orrelin
