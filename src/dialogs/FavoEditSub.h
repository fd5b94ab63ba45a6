#pragma once
// "お気に入りの編集": the title and, for a document, the file of one favourite. The browse button
// opens TFavoFileDialog through the prompter.

#include "dialogs/ModalForm.h"

#include <QFileDialog>

#include <string>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orrelin {

// The open-file dialog of the browse button: "お気に入りファイルの選択", any file that exists,
// starting at `current` (a file or a folder), centred over `owner` each time it shows.
class TFavoFileDialog : public vcl::TModalDialog {
public:
    TFavoFileDialog(QWidget* owner, const std::string& current);
    int ShowModal() override;
    std::string Caption() const override;
    // The file chosen (code page 932); empty when none.
    std::string FileName() const;

    QFileDialog& Dialog() { return dialog_; }

private:
    QFileDialog dialog_;
};

class TfrmFavoEditSub : public T_ModalForm {
public:
    explicit TfrmFavoEditSub(QWidget* owner = nullptr);

    // A folder has no file: its field and the browse button are disabled.
    void SetItem(const std::string& title, const std::string& fileName, bool isFolder);
    std::string Title() const;
    std::string FileName() const;

    void Prepare() override;

    QLabel* lblTitle;
    QLineEdit* edtTitle;
    QLabel* lblFileName;
    QLineEdit* edtFileName;
    QToolButton* spbFileName;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void UpdateOk();
    void Browse();

    bool isFolder_ = false;
};

} // namespace orrelin
