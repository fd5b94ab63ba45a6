#pragma once
// The search dialog: the search text, the folder, the file masks, the options and the default
// password of a run. It is filled from the settings before it shows and writes them back on OK.

#include "platform/vcl/Prompter.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeView;

namespace orrelin::grep {

class T_GrepIniFile;

class TfrmGrep : public QDialog, public vcl::TModalDialog {
public:
    TfrmGrep(T_GrepIniFile& settings, QWidget* parent = nullptr);

    // Fills the controls from the settings, shows the dialog (through the prompter) and on OK
    // stores the controls into the settings. The modal result.
    int Execute();

    void Prepare() override;
    int ShowModal() override { return exec(); }
    std::string Caption() const override;

    // The folder the next dialog starts in, before the one of the file history; used once. The
    // notebook program starts the tool for the folder of its active notebook.
    std::string StartFolder;

    // The folder selected in the tree (empty when none).
    std::string SelectedFolder() const;
    // Selects `folder` in the tree; false when it cannot be selected.
    bool SelectFolder(const std::string& folder);

    QComboBox* cmbFindStr;
    QComboBox* cmbFile;
    QTreeView* tvwTree;
    QLabel* sbrStatus;
    QCheckBox* chkWord;
    QCheckBox* chkCase;
    QCheckBox* chkRegexp;
    QCheckBox* chkFuzzy;
    QPushButton* btnFuzzy;
    QCheckBox* chkTitle;
    QCheckBox* chkNode;
    QCheckBox* chkFile;
    QCheckBox* chkSubDir;
    QCheckBox* chkSkipPassword;
    QRadioButton* rdoPlain;
    QRadioButton* rdoRich;
    QRadioButton* rdoBoth;
    QLineEdit* edtPassword;
    QCheckBox* chkPage;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the folders above the selected one and scrolls it into sight.
    void RevealSelectedFolder();
    // Keeps the selected folder in sight from now until the user works the tree himself: the
    // model reads folders on a thread of its own and inserts and sorts their rows long after the
    // dialog showed, each time moving the selected folder.
    void FollowSelectedFolder();
    void SelectedFolderMoved();
    void UpdateStates();
    void OkClicked();
    void StoreSettings();

    T_GrepIniFile& settings_;
    QFileSystemModel* folders_;
    QTimer* reveal_;
    bool following_ = false;
};

// Puts `item` at the top of the comma-text history `history`, without duplicates, at most
// `limit` entries.
std::string PushHistory(const std::string& history, const std::string& item, int limit);

} // namespace orrelin::grep
