#pragma once
// The extension entry dialog: one text-node extension (the letters after the dot), typed or
// picked from the recent ones. The extension chooses the node's plain-editor definition and,
// for html, wiki and mht, its browser view.

#include "dialogs/ModalForm.h"

#include <string>
#include <string_view>

class QComboBox;
class QLabel;

namespace orrelin {

class TfrmEditExt : public T_ModalForm {
public:
    // Centred over its owner's window each time it shows; the callers set their own caption.
    explicit TfrmEditExt(QWidget* owner = nullptr);

    // The combo's items := `commaList` (comma text), its text := `preset`; shows the dialog and
    // answers the modal result.
    int Execute(const std::string& commaList, const std::string& preset);
    void SetCaption(const std::string& caption);
    // The combo's text (code page 932) and its items as comma text.
    std::string Text() const;
    std::string ItemsCommaText() const;

    QLabel* lblExt;
    QComboBox* cmbExt;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// An extension as the user typed it, as a node keeps it: lower case, one leading "." dropped.
std::string ExtOfEntry(std::string_view entry);

// The recent extensions after `ext` was chosen: the offered `items` (comma text) in lower case,
// `ext` first, at most 9 entries.
std::string ExtHistoryAfter(const std::string& ext, const std::string& items);

} // namespace orrelin
