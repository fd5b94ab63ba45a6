#pragma once
// The dialog "詳細表示の設定" that edits the column layout of a node list in the column frame
// (TfraColumnCust). OK becomes possible only after a change; "デフォルト(&D)" asks the caller to
// keep the layout as the default for new lists as well.

#include "dialogs/ModalForm.h"

#include <string>

class QCheckBox;

namespace orrelin {

class TfraColumnCust;

class TfrmColDetail : public T_ModalForm {
public:
    explicit TfrmColDetail(QWidget* owner = nullptr);

    // OK starts disabled.
    void Prepare() override;

    // The layout text (T_ColumnItemList's comma text) edited by the frame.
    void SetText(const std::string& text);
    std::string GetText() const;
    bool GetDefault() const;

    QWidget* pnlMain;
    TfraColumnCust* fraColumnCust;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QCheckBox* chkDefault;
};

} // namespace orrelin
