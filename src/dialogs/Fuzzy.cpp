/*
 * Edits a fuzzy-search record held by reference without touching it until OK. Prepare loads the
 * option bits into the check boxes and the four dictionary paths into files_; browsing and
 * resetting change just those, and done writes them back through Store. Boxes is the one table
 * tying a box to its option, and it serves both loading and storing. The custom boxes' captions
 * and enabled state derive from files_, so UpdateCustomCaptions has to run after files_ changes.
 */
#include "dialogs/Fuzzy.h"

#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/FileDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;
using enum TFuzzyOption;

namespace {

// Each caption ends in " - " so that a file name can be appended directly. An index outside 0 to 3
// throws from at().
const std::string& CustomCaption(int index)
{
    static const std::array<std::string, 4> captions = {"カスタム&1 - "_sj, "カスタム&2 - "_sj, "カスタム&3 - "_sj,
                                                        "カスタム&4 - "_sj};
    return captions.at(static_cast<size_t>(index));
}

int Bit(TFuzzyOption option) { return static_cast<int>(option); }

} // namespace

TfrmFuzzy::TfrmFuzzy(QWidget* owner, R_Fuzzy& fuzzy)
    : T_ModalForm(owner, "あいまい検索の設定"_sj, owner), fuzzy_(fuzzy)
{
    const auto box = [this](const std::string& sjis) { return new QCheckBox(win::SjisToQString(sjis), this); };
    chkZenHanAlpha = box("英字の半角/全角を同一視する(&A)"_sj);
    chkZenHanNum = box("数字の半角/全角を同一視する(&N)"_sj);
    chkZenHanSymbol = box("記号の半角/全角を同一視する(&S)"_sj);
    chkHyphen = box("英字の「－」とかなの「ー」を同一視する(&K)"_sj);
    chkHyphenEx = box("英字の「－」とかなの「ー」と「～」を同一視する(&L)"_sj);
    chkHiraKana = box("ひらがなとカタカナを同一視する(&I)"_sj);
    chkNocase = box("大きい「あ」と小さい「ぁ」を同一視する(&B)"_sj);
    chkZenNum = box("「１,一,①,Ⅰ,壱」を同一視する(&O)"_sj);

    auto* left = new QGridLayout;
    int row = 0;
    for (QCheckBox* b : {chkZenHanAlpha, chkZenHanNum, chkZenHanSymbol, chkHyphen, chkHyphenEx, chkHiraKana,
                         chkNocase, chkZenNum})
        left->addWidget(b, row++, 0, 1, 2);
    // The row counter runs on from the eight boxes above, so these take rows 8 to 11. It advances
    // only with the button, which keeps a box and its button on one row.
    for (int i = 0; i < 4; ++i) {
        chkCustom[static_cast<size_t>(i)] = box(CustomCaption(i));
        QPushButton* browse = new QPushButton(win::SjisToQString("参照..."_sj), this);
        btnCustom[static_cast<size_t>(i)] = browse;
        // The index is captured by value because the loop variable is gone by the time of a click.
        connect(browse, &QPushButton::clicked, this, vcl::GuardedSlot([this, i] { Browse(i); }));
        left->addWidget(chkCustom[static_cast<size_t>(i)], row, 0);
        left->addWidget(browse, row++, 1);
    }
    left->setColumnStretch(0, 1);

    btnOk = MakeButton("OK", vcl::mrOk);
    btnOk->setDefault(true);
    btnCancel = MakeButton("キャンセル"_sj, vcl::mrCancel);
    btnReset = new QPushButton(win::SjisToQString("リセット(&R)"_sj), this);
    connect(btnReset, &QPushButton::clicked, this, vcl::GuardedSlot([this] { Reset(); }));
    auto* right = new QVBoxLayout;
    right->addWidget(btnOk);
    right->addWidget(btnCancel);
    right->addWidget(btnReset);
    right->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    FixSize();
}

// A box left out of this table is neither loaded nor stored, and its option would be lost on OK,
// since Store builds the set from these entries alone. The pairs hold the box pointers, so the
// constructor must have created the boxes first.
std::array<std::pair<QCheckBox*, int>, 12> TfrmFuzzy::Boxes() const
{
    return {{
        {chkCustom[0], Bit(eFUZZY_CUSTOM1)},
        {chkCustom[1], Bit(eFUZZY_CUSTOM2)},
        {chkCustom[2], Bit(eFUZZY_CUSTOM3)},
        {chkCustom[3], Bit(eFUZZY_CUSTOM4)},
        {chkHyphen, Bit(eFUZZY_HYPHEN)},
        {chkHyphenEx, Bit(eFUZZY_HYPHENEX)},
        {chkHiraKana, Bit(eFUZZY_HIRAKANA)},
        {chkNocase, Bit(eFUZZY_NOCASE)},
        {chkZenHanAlpha, Bit(eFUZZY_ZENHAN_ALPHA)},
        {chkZenHanNum, Bit(eFUZZY_ZENHAN_NUM)},
        {chkZenHanSymbol, Bit(eFUZZY_ZENHAN_SYMBOL)},
        {chkZenNum, Bit(eFUZZY_ZENNUM)},
    }};
}

void TfrmFuzzy::Prepare()
{
    for (const auto& [b, bit] : Boxes())
        b->setChecked(fuzzy_.Fuzzys.Contains(static_cast<TFuzzyOption>(bit)));
    for (int i = 0; i < 4; ++i)
        SetCustomFile(i, fuzzy_.Custom[static_cast<size_t>(i)]);
    UpdateCustomCaptions();
    // Keeps the dialog from opening with a control focused; focusWidget() is null when none has
    // had the focus yet.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void TfrmFuzzy::UpdateCustomCaptions()
{
    for (int i = 0; i < 4; ++i) {
        const std::string& file = files_[static_cast<size_t>(i)];
        // An "&" of the file's name is shown as it stands, not taken as a hot key.
        const QString name = win::SjisToQString(vcl::ExtractFileName(file)).replace('&', QStringLiteral("&&"));
        QCheckBox* b = chkCustom[static_cast<size_t>(i)];
        // With the file C:\dic\words.txt, the first box reads its own caption followed by
        // "words.txt". With no file the name is empty and the box is disabled below.
        b->setText(win::SjisToQString(CustomCaption(i)) + name);
        b->setEnabled(!file.empty());
    }
}

std::string TfrmFuzzy::CustomFile(int index) const { return files_.at(static_cast<size_t>(index)); }

void TfrmFuzzy::SetCustomFile(int index, const std::string& fileName)
{
    files_.at(static_cast<size_t>(index)) = fileName;
    chkCustom[static_cast<size_t>(index)]->setToolTip(win::SjisToQString(fileName));
}

// Starts from the file already held, and cancelling leaves it as it was. Choosing a file enables
// the box but does not tick it.
void TfrmFuzzy::Browse(int index)
{
    T_OpenDialog dialog(this);
    dialog.OldStyle = true;
    dialog.Title = "開く"_sj;
    dialog.FileName = files_.at(static_cast<size_t>(index));
    dialog.Filter = "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*"_sj;
    if (!dialog.Execute())
        return;
    SetCustomFile(index, dialog.FileName);
    UpdateCustomCaptions();
}

// Clears the four custom entries only; the eight fixed options keep their state, and the record is
// unchanged until OK.
void TfrmFuzzy::Reset()
{
    for (int i = 0; i < 4; ++i) {
        SetCustomFile(i, {});
        // Disabling a box does not untick it, and Store looks at the tick alone, so it is cleared
        // here explicitly.
        chkCustom[static_cast<size_t>(i)]->setChecked(false);
    }
    UpdateCustomCaptions();
}

void TfrmFuzzy::done(int result)
{
    // Stored before the base class ends the dialog, so the record is up to date once the caller
    // gets the result.
    if (result == vcl::mrOk)
        Store();
    T_ModalForm::done(result);
}

// Replaces the record's option set as a whole instead of merging into it, so an unticked box
// switches its option off.
void TfrmFuzzy::Store()
{
    TFuzzyOptions options;
    for (const auto& [b, bit] : Boxes())
        if (b->isChecked())
            options.Include(static_cast<TFuzzyOption>(bit));
    fuzzy_.Fuzzys = options;
    fuzzy_.Custom = files_;
}

int ShowFuzzyDialog(QWidget* owner, R_Fuzzy& fuzzy)
{
    TfrmFuzzy dialog(owner, fuzzy);
    return vcl::RunModal(dialog);
}

} // namespace orrelin
