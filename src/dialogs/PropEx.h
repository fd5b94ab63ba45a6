#pragma once
// The notebook properties dialog "ファイルプロパティ": the facts of the notebook file (node count,
// file times, read-only attribute) and the settings the notebook keeps in its header, on pages
// chosen from a tree at the left. The dialog edits a record of those values; the page reads them
// into it and applies what changed (pages/PageProps.h).

#include "dialogs/ModalForm.h"
#include "myVCL/Types.h"

#include <QIcon>
#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vcl {
class TCustomImageList;
}

namespace orrelin {

// The eight icon slots of a notebook show the icon images 2 to 8 and 11; images 0 and 1 (and
// the others) have no slot.
inline constexpr int kIconSlotCount = 8;
int IconImageOfSlot(int slot);  // -1 for no slot
int IconSlotOfImage(int image);  // -1 for an image without a slot

// A user-icon bitmap holds 24 images of 16 x 16 side by side; its top-left pixel is the
// transparent colour.
inline constexpr int kUserIconWidth = 384;
inline constexpr int kUserIconHeight = 16;
std::vector<QIcon> SliceUserIcons(const QImage& bitmap);

// The list-bar choice: items 0 to 6 store their index, the last item ("アイコン指定") stores
// 8 + the icon chosen; a stored 7 has no item of its own and shows as the last item with no icon.
inline constexpr int kListBarIconItem = 7;
void ListBarChoice(uint8_t visibleListEx, int& item, int& icon);
uint8_t ListBarValue(int item, int icon);

struct R_PropEx {
    // Facts of the file.
    int NodeCount = 0;
    std::string CreationTime, WriteTime, AccessTime;  // "yyyy/mm/dd hh:nn:ss"; empty: unknown
    bool FileExists = false;
    bool ReadOnlyAttr = false;
    // The notebook's settings.
    std::string NewTitle;
    bool NewTitleIsDateFormat = false;
    int DefaultIconSlot = -1;
    uint8_t VisibleDateEx = 0;
    uint8_t NewEditor = 0;
    T_FontData RichFont;
    std::string DefaultExt;
    uint8_t MarkSave = 0;
    uint8_t VisibleListEx = 0;
    bool NotifyLimitToday = false;
    bool NotifyLimitOut = false;
    int DrawIconSlot = -1;  // the icon the tree marks with "(+)"; -1 none
    uint8_t IconMenuVisible = 0xFF;
    std::array<std::string, 8> IconNames;
    QImage UserIcon;  // null: the notebook has no user icons
    bool UserIconChanged = false;
};

// The icon names of another open notebook, offered for copying.
struct R_OtherIconNames {
    std::string Caption;  // its tab caption
    std::array<std::string, 8> Names;
    uint8_t Visible = 0xFF;
};

class TfrmPropEx : public T_ModalForm {
public:
    explicit TfrmPropEx(QWidget* mainForm = nullptr);

    // Fills the dialog from `props`, shows it, and on OK writes the dialog's values back into
    // `props`. With `readOnly` only the first page can be changed. `images`: the notebook's icon
    // images (may be null); `userIconDir`: the folder the user-icon dialog starts in, which takes
    // the folder of a chosen file. The modal result.
    int Execute(R_PropEx& props, bool readOnly, const vcl::TCustomImageList* images,
                const std::vector<R_OtherIconNames>& others, std::string& userIconDir);

    void done(int result) override;

    // Loads a user-icon bitmap file; a bitmap that is not 384 x 16 is refused with
    // "ビットマップサイズが不正です。". True when it was taken.
    bool LoadUserIcon(const std::string& fileName);

    QTreeWidget* tvwMenu;
    QStackedWidget* tbsPage;
    // 基本設定
    QLabel* lblNodeCount;
    QLabel* lblCreationTime;
    QLabel* lblWriteTime;
    QLabel* lblAccessTime;
    QCheckBox* chkReadOnly;
    // ノード
    QLineEdit* edtNewNodeName;
    QCheckBox* chkIsDateTimeFormat;
    QComboBox* cmbDefaultIcon;
    QGroupBox* grpNodeDateVisible;
    // エディタ, リッチテキスト, プレーンテキスト
    QGroupBox* grpNewEditor;
    QLabel* pnlRichFont;
    QPushButton* btnRichFont;
    QLineEdit* edtDefaultExt;
    // マーク, リストバー, 通知
    QGroupBox* grpMarkSave;
    QGroupBox* grpListBarVisible;
    QLabel* lblNodeListIcon;
    QComboBox* cmbNodeListIcon;
    QCheckBox* chkNotifyLimitToday;
    QCheckBox* chkNotifyLimitOut;
    // アイコン, アイコン名, ユーザー定義
    QComboBox* cmbDrawIconNum;
    QListWidget* lvwIconNames;
    QWidget* pnlIconNames;
    QComboBox* cmbIconNames;
    QPushButton* btnIconNamesCopy;
    QGroupBox* grpUserIcon;
    QLabel* imgUserIcon;
    QPushButton* btnUserIconLoad;
    QPushButton* btnUserIconClear;
    QCheckBox* chkUserIconTransparent;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The chosen item of a radio group of the dialog; -1 none.
    static int ItemIndex(const QGroupBox* group);
    static void SetItemIndex(QGroupBox* group, int index);
    // Shows the page captioned `caption` (the tree's choice).
    void ShowPage(const std::string& caption);

private:
    QWidget* AddPage(const std::string& caption);
    // A page holding one radio group.
    QGroupBox* AddRadioPage(const std::string& caption, const std::string& groupCaption,
                            const std::vector<std::string>& items);
    QGroupBox* MakeRadioGroup(QWidget* parent, const std::string& caption, const std::vector<std::string>& items);
    void BuildPages();
    void LoadControls(const R_PropEx& props);
    void StoreControls(R_PropEx& props) const;
    void SetPagesEnabled(bool enabled);
    void FillIconNames(const std::array<std::string, 8>& names, uint8_t visible);
    void IconNameChanged(QListWidgetItem* item);
    void RefreshIcons();
    void RefreshListBarIcon();
    void ShowRichFont();
    void btnRichFontClick();
    void btnUserIconLoadClick();
    void btnUserIconClearClick();
    void btnIconNamesCopyClick();

    std::vector<R_OtherIconNames> others_;
    std::array<std::string, 8> shownNames_;  // the captions as they stand, for undoing an empty edit
    const vcl::TCustomImageList* pageImages_ = nullptr;
    std::vector<QIcon> userIcons_;
    QImage userIcon_;
    bool userIconChanged_ = false;
    T_FontData richFont_;
    std::string* userIconDir_ = nullptr;
    bool filling_ = false;
};

} // namespace orrelin
