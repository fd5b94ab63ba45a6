/*
 * Implements the find dialog, the replace dialog and the question asked before a node's
 * replacements are confirmed. The first two share their option boxes and history boxes: the caller
 * loads options, histories and texts, Prepare sets the focus and the enabled states, and a closing
 * button records the history before it ends the dialog with its own modal result. The caller then
 * reads the state back through the getters, some of which depend on how the dialog was closed.
 * Programmatic changes to the check boxes do not run the click slots, so Prepare has to follow the
 * loading.
 */
#include "dialogs/Search.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/ControlKeys.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;
using enum TFindOption;

namespace {

constexpr int kSearchHistoryCount = 9;

} // namespace

void OfferHistoryOnly(QComboBox& combo)
{
    // The box takes an entry that matches the typed text by the completer's case rule when it
    // loses the focus: exact case keeps "X" from turning into an entry "x".
    if (QCompleter* completer = combo.completer()) {
        completer->setCaseSensitivity(Qt::CaseSensitive);
        // Matches are listed in a popup, so the typed text is not completed in place.
        completer->setCompletionMode(QCompleter::PopupCompletion);
    }
}

namespace {

QComboBox* MakeHistoryCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // Must come before OfferHistoryOnly, because making the box editable is what creates the
    // completer.
    combo->setEditable(true);
    // Pressing Enter does not insert the text as an entry; the closing buttons add to the history
    // themselves.
    combo->setInsertPolicy(QComboBox::NoInsert);
    OfferHistoryOnly(*combo);
    combo->setMaxCount(kSearchHistoryCount);
    combo->setMaxVisibleItems(kSearchHistoryCount);
    combo->setMinimumWidth(260);
    return combo;
}

// Replaces the entries with the first nine of the comma text; of twelve, the last three are
// dropped. Clearing the box also drops its edit text, so a text to be shown has to be set
// afterwards.
void SetHistory(QComboBox& combo, const std::string& commaText)
{
    vcl::TStringList items;
    items.SetCommaText(commaText);
    combo.clear();
    for (int i = 0; i < items.Count() && i < kSearchHistoryCount; ++i)
        combo.addItem(win::SjisToQString(items[i]));
}

void ShowText(QComboBox& combo, const std::string& text)
{
    // No entry may stay current behind a free text. The order matters: resetting the index blanks
    // the edit field, so the text goes in second.
    combo.setCurrentIndex(-1);
    combo.setEditText(win::SjisToQString(text));
}

QCheckBox* MakeBox(const std::string& sjis, QWidget* parent) { return new QCheckBox(win::SjisToQString(sjis), parent); }

// The option boxes in a grid, with the fuzzy button beside the fuzzy box.
QGridLayout* MakeOptionBoxes(T_FindOptionBoxes& boxes, QWidget* parent)
{
    boxes.chkCase = MakeBox("大小文字を区別(&C)"_sj, parent);
    boxes.chkWord = MakeBox("単語を検索(&W)"_sj, parent);
    boxes.chkRexp = MakeBox("正規表現(&E)"_sj, parent);
    boxes.chkFuzzy = MakeBox("あいまい検索(&F)"_sj, parent);
    boxes.btnFuzzy = new QPushButton(win::SjisToQString("設定(&Y)..."_sj), parent);
    auto* grid = new QGridLayout;
    grid->addWidget(boxes.chkCase, 0, 0);
    grid->addWidget(boxes.chkWord, 1, 0);
    grid->addWidget(boxes.chkRexp, 2, 0);
    auto* fuzzyRow = new QHBoxLayout;
    fuzzyRow->addWidget(boxes.chkFuzzy);
    fuzzyRow->addWidget(boxes.btnFuzzy);
    grid->addLayout(fuzzyRow, 3, 0);
    return grid;
}

// A push button that closes the dialog with `result`, running `before` first; a disabled
// button does nothing (the default button is reached by Enter even while disabled).
QPushButton* MakeClosingButton(QDialog& dialog, const std::string& sjis, int result, std::function<void()> before)
{
    auto* button = new QPushButton(win::SjisToQString(sjis), &dialog);
    button->setProperty("modalResult", result);
    // The dialog is the context object, so the connection ends with it. The lambda keeps its own
    // copies of the result and the action, as the parameters are gone by the time of a click.
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     vcl::GuardedSlot([&dialog, button, result, before = std::move(before)] {
        if (!button->isEnabled())
            return;
        // Runs while the dialog is still open, so the texts it stores are those the user
        // confirmed. An empty function, as the replace dialog passes for one button, is skipped.
        if (before)
            before();
        dialog.done(result);
    }));
    return button;
}

} // namespace

// Sets the ticks only; the enabled states follow when Update runs.
void T_FindOptionBoxes::Set(TFindOptions options)
{
    chkCase->setChecked(options.Contains(eFIND_CASE));
    chkWord->setChecked(options.Contains(eFIND_WORD));
    chkRexp->setChecked(options.Contains(eFIND_REXP));
    chkFuzzy->setChecked(options.Contains(eFIND_FUZZY));
}

// Builds a fresh set from the ticks alone, whether or not a box is enabled, and leaves the target
// flags to the dialogs.
TFindOptions T_FindOptionBoxes::Get() const
{
    TFindOptions options;
    if (chkCase->isChecked())
        options.Include(eFIND_CASE);
    if (chkWord->isChecked())
        options.Include(eFIND_WORD);
    if (chkRexp->isChecked())
        options.Include(eFIND_REXP);
    if (chkFuzzy->isChecked())
        options.Include(eFIND_FUZZY);
    return options;
}

// Word search can be chosen only while both the regular expression and the fuzzy box are unticked;
// the fuzzy settings button is available only with the fuzzy box ticked.
void T_FindOptionBoxes::Update()
{
    chkWord->setEnabled(!chkRexp->isChecked() && !chkFuzzy->isChecked());
    btnFuzzy->setEnabled(chkFuzzy->isChecked());
}

// Find dialog ------------------------------------------------------------------------------------

TfrmSearch::TfrmSearch(QWidget* owner, const QWidget* centreOver) : T_ModalForm(owner, "検索"_sj, centreOver)
{
    Label1 = new vcl::TLabel(win::SjisToQString("検索文字列(&S)："_sj), this);
    cmbFindStr = MakeHistoryCombo(this);
    Label1->setBuddy(cmbFindStr);
    QGridLayout* options = MakeOptionBoxes(boxes, this);

    auto* grpTarget = new QGroupBox(win::SjisToQString("検索対象(&T)："_sj), this);
    auto* targets = new QVBoxLayout(grpTarget);
    // The order fixes the meaning of the index in SetData, GetData and TargetIndex: 0 titles only,
    // 1 current node, 2 all nodes, 3 nodes below. These are plain UTF-8 literals, unlike the _sj
    // ones, hence fromUtf8.
    const char* names[4] = {"ノード名のみ", "現在ノードのみ", "全ノード", "配下ノード"};
    for (int i = 0; i < 4; ++i) {
        rdoTarget[i] = new QRadioButton(QString::fromUtf8(names[i]), grpTarget);
        targets->addWidget(rdoTarget[i]);
    }
    rdoTarget[1]->setChecked(true);
    vcl::TabStopOnChecked({rdoTarget[0], rdoTarget[1], rdoTarget[2], rdoTarget[3]});

    auto history = [this] { AddComboHistory(*cmbFindStr); };
    btnPrev = MakeClosingButton(*this, "前検索(&P)"_sj, vcl::mrYes, history);
    btnNext = MakeClosingButton(*this, "次検索(&N)"_sj, vcl::mrOk, history);
    btnNext->setDefault(true);
    // Closes with the same mrOk as the next button; list_ is what tells the two apart, and GetData
    // turns it into eFIND_LIST.
    btnList = MakeClosingButton(*this, "一覧で表示(&L)"_sj, vcl::mrOk, [this, history] {
        list_ = true;
        history();
    });
    btnCancel = MakeButton("キャンセル"_sj, vcl::mrCancel);

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(cmbFindStr);
    auto* middle = new QHBoxLayout;
    middle->addLayout(options);
    middle->addWidget(grpTarget);
    left->addLayout(middle);
    auto* right = new QVBoxLayout;
    right->addWidget(btnNext);
    right->addWidget(btnPrev);
    right->addWidget(btnList);
    right->addWidget(btnCancel);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    FixSize();

    // The clicked signal comes from the user's clicks, not from setChecked, so loading the options
    // does not run UpdateControls box by box.
    for (QCheckBox* box : {boxes.chkCase, boxes.chkWord, boxes.chkRexp, boxes.chkFuzzy})
        connect(box, &QCheckBox::clicked, this, vcl::GuardedSlot([this] { UpdateControls(); }));
    connect(cmbFindStr, &QComboBox::editTextChanged, this, vcl::GuardedSlot([this] { UpdateControls(); }));
    // The handler is looked up at the click, so it may be assigned after construction; without one
    // the button does nothing.
    connect(boxes.btnFuzzy, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
        if (OnFuzzySettings)
            OnFuzzySettings(this);
    }));
}

void TfrmSearch::SetData(const R_FindData& data)
{
    boxes.Set(data.FindOptions);
    const TFindOptions o = data.FindOptions;
    // Title-only wins over the other flags. Without it, no eFIND_TREE gives 1, eFIND_TREE alone
    // gives 2, and eFIND_TREE with eFIND_CHILD gives 3; eFIND_CHILD without eFIND_TREE counts as
    // 1.
    const int index = o.Contains(eFIND_TITLEONLY) ? 0 : !o.Contains(eFIND_TREE) ? 1 : o.Contains(eFIND_CHILD) ? 3 : 2;
    rdoTarget[index]->setChecked(true);
    SetHistory(*cmbFindStr, data.FindHist);
}

int TfrmSearch::TargetIndex() const
{
    for (int i = 0; i < 4; ++i)
        if (rdoTarget[i]->isChecked())
            return i;
    // The current node, the same choice the constructor ticks.
    return 1;
}

void TfrmSearch::GetData(R_FindData& data) const
{
    // Flags are only added here and below, never cleared, so whatever the caller's record already
    // holds stays in it.
    data.FindOptions |= boxes.Get();
    switch (TargetIndex()) {
    case 0: data.FindOptions.Include(eFIND_TITLEONLY); break;
    case 2: data.FindOptions.Include(eFIND_TREE); break;
    // The nodes below are stored as two flags, the pair SetData reads back as index 3; index 1
    // adds no flag at all.
    case 3: data.FindOptions.Include(eFIND_TREE).Include(eFIND_CHILD); break;
    default: break;
    }
    if (list_)
        data.FindOptions.Include(eFIND_LIST);
    data.FindHist = ComboHistoryText(*cmbFindStr);
}

void TfrmSearch::SetFindText(const std::string& text) { ShowText(*cmbFindStr, text); }

std::string TfrmSearch::GetFindText() const { return win::QStringToSjis(cmbFindStr->currentText()); }

void TfrmSearch::Prepare()
{
    // The list button sets this and nothing else clears it, so without the reset a later search
    // with the next button would still ask for the list.
    list_ = false;
    cmbFindStr->setFocus();
    // With the old text selected, typing replaces it at once.
    cmbFindStr->lineEdit()->selectAll();
    UpdateControls();
}

void TfrmSearch::UpdateControls()
{
    boxes.Update();
    // A search needs a text, but blanks count as one: only a completely empty field disables the
    // three buttons.
    const bool any = !cmbFindStr->currentText().isEmpty();
    btnPrev->setEnabled(any);
    btnNext->setEnabled(any);
    btnList->setEnabled(any);
}

// Replace dialog ---------------------------------------------------------------------------------

TfrmReplace::TfrmReplace(QWidget* owner, const QWidget* centreOver) : T_ModalForm(owner, "置換"_sj, centreOver)
{
    Label1 = new vcl::TLabel(win::SjisToQString("検索文字列(&S)："_sj), this);
    cmbFindStr = MakeHistoryCombo(this);
    Label1->setBuddy(cmbFindStr);
    Label2 = new vcl::TLabel(win::SjisToQString("置換文字列(&R)："_sj), this);
    cmbReplaceStr = MakeHistoryCombo(this);
    Label2->setBuddy(cmbReplaceStr);
    QGridLayout* options = MakeOptionBoxes(boxes, this);
    chkConfirm = MakeBox("置換前に確認する(&Q)"_sj, this);
    chkSelectArea = MakeBox("選択範囲のみ(&G)"_sj, this);
    options->addWidget(chkConfirm, 0, 1);
    options->addWidget(chkSelectArea, 1, 1);

    // Both texts are recorded together by the next, previous and replace-all buttons.
    auto history = [this] {
        AddComboHistory(*cmbFindStr);
        AddComboHistory(*cmbReplaceStr);
    };
    btnNext = MakeClosingButton(*this, "次置換(&N)"_sj, vcl::mrOk, history);
    btnNext->setDefault(true);
    btnPrev = MakeClosingButton(*this, "前置換(&P)"_sj, vcl::mrYes, history);
    btnAll = MakeClosingButton(*this, "ノード内全て置換(&A)"_sj, vcl::mrAll, history);
    // Closing with the under-the-node button leaves both histories as they were.
    btnRecurse = MakeClosingButton(*this, "配下ノードも全置換(&U)"_sj, vcl::mrYesToAll, nullptr);
    btnCancel = MakeButton("キャンセル"_sj, vcl::mrCancel);

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(cmbFindStr);
    left->addWidget(Label2);
    left->addWidget(cmbReplaceStr);
    left->addLayout(options);
    auto* right = new QVBoxLayout;
    for (QPushButton* button : {btnNext, btnPrev, btnAll, btnRecurse, btnCancel})
        right->addWidget(button);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    FixSize();

    for (QCheckBox* box : {boxes.chkCase, boxes.chkWord, boxes.chkRexp, boxes.chkFuzzy})
        connect(box, &QCheckBox::clicked, this, vcl::GuardedSlot([this] { UpdateControls(); }));
    connect(cmbFindStr, &QComboBox::editTextChanged, this, vcl::GuardedSlot([this] { UpdateControls(); }));
    connect(cmbReplaceStr, &QComboBox::editTextChanged, this, vcl::GuardedSlot([this] { UpdateControls(); }));
    // A replacement in the selected area and one in the nodes below exclude each other, so ticking
    // the area disables the recursive button.
    connect(chkSelectArea, &QCheckBox::clicked, this,
            vcl::GuardedSlot([this] { btnRecurse->setEnabled(!chkSelectArea->isChecked()); }));
    connect(boxes.btnFuzzy, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
        if (OnFuzzySettings)
            OnFuzzySettings(this);
    }));
}

// Indexes 0 and 1 are the find and replace texts, 2 and 3 their histories as comma text. Loading a
// history also shows its newest listed entry, the first, so a text that should differ has to be
// set after the history.
void TfrmReplace::SetText(int index, const std::string& text)
{
    switch (index) {
    case 0: ShowText(*cmbFindStr, text); break;
    case 1: ShowText(*cmbReplaceStr, text); break;
    case 2:
        SetHistory(*cmbFindStr, text);
        cmbFindStr->setCurrentIndex(cmbFindStr->count() ? 0 : -1);
        break;
    case 3:
        SetHistory(*cmbReplaceStr, text);
        cmbReplaceStr->setCurrentIndex(cmbReplaceStr->count() ? 0 : -1);
        break;
    default: break;
    }
}

std::string TfrmReplace::GetText(int index) const
{
    switch (index) {
    case 0: return win::QStringToSjis(cmbFindStr->currentText());
    case 1: return win::QStringToSjis(cmbReplaceStr->currentText());
    case 2: return ComboHistoryText(*cmbFindStr);
    case 3: return ComboHistoryText(*cmbReplaceStr);
    default: return {};
    }
}

void TfrmReplace::SetOptions(TFindOptions options) { boxes.Set(options); }

// Meaningful after the dialog has closed: result() tells which button ended it, and only the
// recursive button, with mrYesToAll, adds the two flags for the nodes below. eFIND_SKIPTITLE is
// set in every case.
TFindOptions TfrmReplace::GetOptions() const
{
    TFindOptions options = boxes.Get();
    if (result() == vcl::mrYesToAll)
        options.Include(eFIND_TREE).Include(eFIND_CHILD);
    options.Include(eFIND_SKIPTITLE);
    return options;
}

// Only the confirmation flag is shown in this dialog; other replace options are neither displayed
// here nor returned by GetOptionsEx.
void TfrmReplace::SetOptionsEx(TReplaceOptions options)
{
    chkConfirm->setChecked(options.Contains(TReplaceOption::eREPLACE_CONFIRM));
}

TReplaceOptions TfrmReplace::GetOptionsEx() const
{
    TReplaceOptions options;
    if (chkConfirm->isChecked())
        options.Include(TReplaceOption::eREPLACE_CONFIRM);
    return options;
}

void TfrmReplace::SetFlag(int index, bool value)
{
    // Index 1, the selected area, is the only flag known; setting another is ignored and GetFlag
    // answers false for it.
    if (index != 1)
        return;
    chkSelectArea->setChecked(value);
    // With false the box is both cleared and locked, so the user can only narrow the replacement
    // to an area when the caller has offered one.
    chkSelectArea->setEnabled(value);
    // setChecked does not emit clicked, so the slot that keeps this button opposite to the box
    // does not run and the state is set here.
    btnRecurse->setEnabled(!value);
}

bool TfrmReplace::GetFlag(int index) const { return index == 1 && chkSelectArea->isChecked(); }

void TfrmReplace::Prepare()
{
    cmbFindStr->setFocus();
    cmbFindStr->lineEdit()->selectAll();
    UpdateControls();
}

void TfrmReplace::UpdateControls()
{
    boxes.Update();
    const bool any = !cmbFindStr->currentText().isEmpty();
    btnPrev->setEnabled(any);
    btnNext->setEnabled(any);
    btnAll->setEnabled(any);
}

// Per-node confirmation ----------------------------------------------------------------------------

TfrmMsgDlgReplace::TfrmMsgDlgReplace(QWidget* owner) : T_ModalForm(owner, "置換確認"_sj, nullptr)
{
    auto* image = new vcl::TLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    image->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblText = new vcl::TLabel(win::SjisToQString("このノードの全ての置換を確定しますか？"_sj), this);
    lblText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    chkYesToAll = MakeBox("以降のノードは確認しない(&A)"_sj, this);
    btnYes = MakeButton("はい(&Y)"_sj, vcl::mrYes);
    btnYes->setDefault(true);
    btnNo = MakeButton("いいえ(&N)"_sj, vcl::mrNo);
    btnCancel = MakeButton("キャンセル"_sj, vcl::mrCancel);
    auto* top = new QHBoxLayout;
    top->addWidget(image);
    // The question stands beside its icon; the width the buttons need goes to its right.
    top->addWidget(lblText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkYesToAll);
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    FixSize();
}

void TfrmMsgDlgReplace::Prepare()
{
    // A tick from an earlier showing must not carry over and skip the questions that follow.
    chkYesToAll->setChecked(false);
    btnYes->setFocus();
}

void TfrmMsgDlgReplace::keyPressEvent(QKeyEvent* event)
{
    // As in the program's other questions, the letter of a button answers without Alt.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        for (QPushButton* button : {btnYes, btnNo}) {
            // The letter is taken from the caption: "はい(&Y)" yields Alt+Y, whose key part is
            // compared with the key pressed. Changing the caption's letter therefore changes the
            // shortcut too.
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            if (!mnemonic.isEmpty() && mnemonic[0].key() == event->key()) {
                // Goes through click so that the key answers exactly as the button does; returning
                // keeps the base class from handling the same key again.
                button->click();
                return;
            }
        }
    }
    // Everything else, such as Escape or a letter without a button, goes on to the base form.
    T_ModalForm::keyPressEvent(event);
}

} // namespace orrelin
