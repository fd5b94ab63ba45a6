#pragma once
// The fuzzy-search options ("あいまい検索の設定"): one check box per bit of the fuzzy option set,
// and four user dictionaries, each a check box holding its file with a browse button beside it.
// It works on the settings store's fuzzy record itself: loaded when shown, written on OK only.

#include "dialogs/ModalForm.h"
#include "storage/IniFile.h"

#include <array>
#include <string>

class QCheckBox;

namespace orrelin {

class TfrmFuzzy : public T_ModalForm {
public:
    // `fuzzy` outlives the dialog; the dialog is centred over `owner`, the dialog that opens it.
    TfrmFuzzy(QWidget* owner, R_Fuzzy& fuzzy);

    // Loads the options and the four files into the boxes.
    void Prepare() override;
    // OK stores every box and the four files; any other close stores nothing.
    void done(int result) override;
    // Each custom box: its designed caption and the file's name without its folder; disabled
    // without a file.
    void UpdateCustomCaptions();
    // The file custom box `index` (0-3) holds, as its hint shows it.
    std::string CustomFile(int index) const;

    QCheckBox* chkZenHanAlpha;
    QCheckBox* chkZenHanNum;
    QCheckBox* chkZenHanSymbol;
    QCheckBox* chkHyphen;
    QCheckBox* chkHyphenEx;
    QCheckBox* chkHiraKana;
    QCheckBox* chkNocase;
    QCheckBox* chkZenNum;
    std::array<QCheckBox*, 4> chkCustom{};
    std::array<QPushButton*, 4> btnCustom{};
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnReset;

private:
    // The boxes with the bit each stands for, custom boxes included.
    std::array<std::pair<QCheckBox*, int>, 12> Boxes() const;
    void SetCustomFile(int index, const std::string& fileName);
    void Browse(int index);
    void Reset();
    void Store();

    R_Fuzzy& fuzzy_;
    std::array<std::string, 4> files_;
};

// Shows the fuzzy options over `owner` through the prompter, on `fuzzy`: the modal result.
int ShowFuzzyDialog(QWidget* owner, R_Fuzzy& fuzzy);

} // namespace orrelin
