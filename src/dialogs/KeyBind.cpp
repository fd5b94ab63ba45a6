/*
 * Edits the keyboard shortcuts of live actions in a modal dialog and implements the key-capturing
 * field inside it. Execute applies the given bindings, takes a text snapshot, runs the dialog and
 * applies the snapshot again on any result but OK. The field filters Qt key events and hands
 * captured ones through callbacks to HotKeyDown and HotKeyUp, which show the combination;
 * AddShortCut later reads it back from the field's text. Edits go straight into the actions, so
 * UpdateButtons has to follow a change of selection, captured text or Modified. Bounds and
 * selected path outlive the dialog in file-level variables.
 */
#include "dialogs/KeyBind.h"

#include "dialogs/KeyBindText.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ControlKeys.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/FileDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr int kActionRole = Qt::UserRole;

// What the dialog remembers for the run of the program.
std::optional<QRect> gBounds;
// None before the dialog was first closed: an empty path is that of an unnamed category.
std::optional<std::string> gPath;

using win::Q;

std::string KeyBindFilter() { return "キー割り付けファイル(*.kbd)|*.kbd|すべてのファイル(*.*)|*.*"_sj; }

// Keys that type a character: without Ctrl or Alt they cannot be shortcuts.
bool TypesCharacter(int vk)
{
    // The ranges are inclusive virtual-key codes. The letter A is 65 and lies in 48 to 90, so it
    // needs Ctrl or Alt; F1 is 112 and falls in the gap between 111 and 146, so it can be bound
    // alone.
    return vk == 32 || (vk >= 48 && vk <= 90) || (vk >= 96 && vk <= 111) || (vk >= 146 && vk <= 245);
}

// Shared by export and import, so both open in the folder of the file last chosen in either one.
// With no file chosen yet the initial folder is left empty.
void PrepareFileDialog(T_OpenDialog& dialog, const std::string& fileName)
{
    dialog.Filter = KeyBindFilter();
    dialog.FileName = fileName;
    dialog.InitialDir = fileName.empty() ? std::string() : vcl::ExtractFileDir(fileName);
    dialog.OldStyle = true;
}

} // namespace

// Read-only stops the user from changing the text by other ways than the keys, such as pasting;
// setText from the dialog still works.
THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }

void THotKeyEdit::TakeNextKey()
{
    takeNext_ = true;
    setPlaceholderText(Q("次に押すキーをそのまま割り当てます"_sj));
    setFocus(Qt::OtherFocusReason);
}

// Runs on the first captured key that is not a bare modifier and on loss of focus, so the wait
// covers one combination at most.
void THotKeyEdit::EndTakeNextKey()
{
    takeNext_ = false;
    setPlaceholderText({});
}

bool THotKeyEdit::IsDialogKey(const QKeyEvent& event) const
{
    // While the next key is awaited nothing belongs to the dialog, which is what makes Tab, Enter
    // and the access keys bindable.
    if (takeNext_)
        return false;
    // The keypad flag is masked out so that Enter on the keypad counts as a plain Enter below.
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift is left out of the test on purpose of Shift+Tab: it still moves the focus, while
        // Ctrl+Tab is captured.
        return !(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is the dialog's only without modifiers; Shift+Enter or Ctrl+Enter is captured as a
        // combination.
        return held == Qt::NoModifier;
    default:
        break;
    }
    if (held != Qt::AltModifier)
        return false;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(event.key())));
    for (const QAbstractButton* button : window()->findChildren<QAbstractButton*>())
        if (button->isVisible() && QKeySequence::mnemonic(button->text()) == pressed)
            return true;
    return false;
}

// Qt offers a key first as ShortcutOverride and, if that is accepted, delivers it as KeyPress.
// Both stages ask IsDialogKey, so a dialog key that no shortcut took reaches OnDialogKey twice;
// RestoreCapture copes, since its second call finds nothing saved.
bool THotKeyEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Declining lets the window's access keys have the key; any other key then comes back
        // here as a key press.
        if (IsDialogKey(*static_cast<QKeyEvent*>(event))) {
            if (OnDialogKey)
                OnDialogKey();
            event->ignore();
            return false;
        }
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto& key = *static_cast<QKeyEvent*>(event);
        if (IsDialogKey(key)) {
            if (OnDialogKey)
                OnDialogKey();
            if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
                // QLineEdit's own event handling is bypassed for key presses, so the focus has to
                // be moved here. Backtab and Tab with Shift both go backwards.
                focusNextPrevChild(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
                return true;
            }
            // Enter, and an access key of a control that is off, go on to the dialog.
            event->ignore();
            return false;
        }
        // A bare modifier does not end the wait. After TakeNextKey, Shift followed by Tab is
        // therefore still captured as Shift+Tab: the Shift press leaves takeNext_ set, and
        // IsDialogKey has already let the Tab through when the wait ends here.
        const bool modifierAlone =
            key.key() == Qt::Key_Shift || key.key() == Qt::Key_Control || key.key() == Qt::Key_Alt;
        if (!modifierAlone)
            EndTakeNextKey();
        down_.insert(key.key());
        if (OnKeyDown)
            OnKeyDown(key);
        return true;
    }
    case QEvent::KeyRelease: {
        // Only a key whose press was captured here: the Tab that brought the focus in is not.
        auto& key = *static_cast<QKeyEvent*>(event);
        if (!down_.remove(key.key())) {
            event->ignore();
            return false;
        }
        if (OnKeyUp)
            OnKeyUp(key);
        return true;
    }
    default:
        return QLineEdit::event(event);
    }
}

void THotKeyEdit::focusOutEvent(QFocusEvent* event)
{
    EndTakeNextKey();
    // Releases of keys still held now go to another widget. Entries left behind would make a later
    // release here look like the end of a captured press.
    down_.clear();
    QLineEdit::focusOutEvent(event);
}

// Builds the controls, lays them out and wires them up. The widgets are children of the dialog, so
// Qt deletes them with it. Signals are connected before the tree is filled, which means that
// selecting a node while loading already runs SelectionChange.
TfrmKeyBind::TfrmKeyBind(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(Q("キー割当"_sj));
    setModal(true);
    setMinimumSize(400, 224);
    resize(520, 380);

    tvwCmd = new QTreeWidget(this);
    tvwCmd->setObjectName(QStringLiteral("tvwCmd"));
    tvwCmd->setHeaderHidden(true);
    tvwCmd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstOldKey = new QListWidget(this);
    lstOldKey->setObjectName(QStringLiteral("lstOldKey"));
    edtHotKey = new THotKeyEdit(this);
    edtHotKey->setObjectName(QStringLiteral("edtHotKey"));
    lblAssign = new vcl::TLabel(this);
    lblAssign->setObjectName(QStringLiteral("lblAssign"));
    auto makeButton = [this](const char* name, const std::string& caption) {
        auto* button = new QPushButton(Q(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        // QDialog would otherwise make whichever push button has the focus the default one,
        // overriding the choice UpdateButtons makes for Enter.
        button->setAutoDefault(false);
        return button;
    };
    btnOk = makeButton("btnOk", "OK");
    btnOk->setDefault(true);
    btnCancel = makeButton("btnCancel", "キャンセル"_sj);
    btnAdd = makeButton("btnAdd", "追加(&A)"_sj);
    btnDel = makeButton("btnDel", "削除(&D)"_sj);
    btnInit = makeButton("btnInit", "初期化(&I)"_sj);
    btnNextKey = makeButton("btnNextKey", "次のキーをそのまま(&K)"_sj);
    btnNextKey->setToolTip(Q("Tab や Enter、このダイアログの Alt+文字キーも、次に押したキーをそのまま新しい割当にします"_sj));
    auto makeSpeed = [this](const char* name, const std::string& hint, QStyle::StandardPixmap icon) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(Q(hint));
        button->setIcon(style()->standardIcon(icon));
        button->setAutoRaise(true);
        return button;
    };
    spbCopy = makeSpeed("spbCopy", "キー割付状態をクリップボードへコピー"_sj, QStyle::SP_FileDialogDetailedView);
    spbExport = makeSpeed("spbExport", "エクスポート"_sj, QStyle::SP_DialogSaveButton);
    spbImport = makeSpeed("spbImport", "インポート"_sj, QStyle::SP_DialogOpenButton);
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("sbrStatus"));
    statusBar->setSizeGripEnabled(true);
    status_ = new vcl::TLabel(statusBar);
    statusBar->addWidget(status_, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(new vcl::TLabel(Q("コマンド："_sj), this));
    left->addWidget(tvwCmd, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new vcl::TLabel(Q("現在の割当："_sj), this));
    right->addWidget(lstOldKey, 1);
    right->addWidget(new vcl::TLabel(Q("新しい割当：(消去=ESC)"_sj), this));
    right->addWidget(edtHotKey);
    auto* nextKeyRow = new QHBoxLayout;
    nextKeyRow->addWidget(btnNextKey);
    nextKeyRow->addStretch();
    right->addLayout(nextKeyRow);
    right->addWidget(new vcl::TLabel(Q("割当状態："_sj), this));
    right->addWidget(lblAssign);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(btnAdd);
    editRow->addWidget(btnDel);
    editRow->addWidget(btnInit);
    right->addLayout(editRow);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(spbCopy);
    bottom->addWidget(spbExport);
    bottom->addWidget(spbImport);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
    layout->addWidget(statusBar);
    // Tab goes as the eye reads: the tree, the keys and what edits them, the file buttons, then
    // OK and Cancel.
    const QList<QWidget*> order{tvwCmd, lstOldKey, edtHotKey, btnNextKey, btnAdd, btnDel, btnInit,
                                spbCopy, spbExport, spbImport, btnOk, btnCancel};
    // Each call places a widget directly after its predecessor, so the pairs must be linked from
    // first to last for the chain to hold.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Both lists show their selection alike with and without the focus, and the keys of a
    // command with none nothing at all.
    vcl::ShowFocusFrame(*tvwCmd);
    vcl::ShowFocusFrame(*lstOldKey);

    connect(tvwCmd, &QTreeWidget::currentItemChanged, this, vcl::GuardedSlot([this] { SelectionChange(); }));
    connect(lstOldKey, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { UpdateButtons(); }));
    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrOk); }));
    connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrCancel); }));
    connect(btnAdd, &QPushButton::clicked, this, vcl::GuardedSlot([this] { AddShortCut(); }));
    connect(btnDel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { DeleteShortCut(); }));
    connect(btnInit, &QPushButton::clicked, this, vcl::GuardedSlot([this] { ResetBindings(); }));
    connect(btnNextKey, &QPushButton::clicked, this, vcl::GuardedSlot([this] { edtHotKey->TakeNextKey(); }));
    connect(spbCopy, &QToolButton::clicked, this, vcl::GuardedSlot([this] { CopyToClipboard(); }));
    connect(spbExport, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ExportBindings(); }));
    connect(spbImport, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ImportBindings(); }));
    edtHotKey->OnKeyDown = [this](const QKeyEvent& event) { HotKeyDown(event); };
    edtHotKey->OnKeyUp = [this](const QKeyEvent&) { HotKeyUp(); };
    edtHotKey->OnDialogKey = [this] { RestoreCapture(); };
    UpdateButtons();
}

TfrmKeyBind::~TfrmKeyBind() = default;

// The remembered values are shared by every instance, so this affects the next dialog opened: it
// is centred again and starts on the first node.
void TfrmKeyBind::ForgetPlacement()
{
    gBounds.reset();
    gPath.reset();
}

int TfrmKeyBind::Execute(vcl::TActionManager& manager, const std::string& bindsText, const std::string& defaultBinds,
                         std::string& result)
{
    if (gBounds)
        setGeometry(*gBounds);
    else
        CenterCommonDialog(*this, parentWidget());
    Modified = false;
    DefaultBinds = defaultBinds;
    ActionManager = &manager;
    setWindowTitle(Q("キー割当"_sj));
    // Tests the caller's defaults, not the member, which is filled with a fallback further down.
    // Without defaults from the caller there is no reset button.
    btnInit->setVisible(!defaultBinds.empty());
    LoadActions(manager, bindsText);
    // Taken after bindsText has been applied, so this snapshot, and with it what Cancel brings
    // back, includes those bindings and not what the actions held before the call.
    result = GetBindsText();
    if (tvwCmd->topLevelItemCount() == 0)
        return vcl::mrCancel;
    if (DefaultBinds.empty())
        DefaultBinds = result;
    // A node is already current here when AddAction recognised the path remembered from the last
    // run of the dialog.
    if (!tvwCmd->currentItem())
        SelectFirstNode();
    tvwCmd->scrollToItem(tvwCmd->currentItem());
    UpdateButtons();
    const int modalResult = vcl::RunModal(*this);
    if (modalResult == vcl::mrOk)
        result = GetBindsText();
    else
        ApplyBindsText(actions_, result);
    // Bounds and path are kept after OK and Cancel alike, but not on the early return above, where
    // the dialog was never shown.
    gBounds = geometry();
    gPath = PathOf(tvwCmd->currentItem());
    return modalResult;
}

// Rebuilds the tree from scratch. The items and actions_ hold plain pointers to the manager's
// actions, so those actions must outlive their listing here.
void TfrmKeyBind::LoadActions(vcl::TActionManager& manager, const std::string& bindsText)
{
    ActionManager = &manager;
    tvwCmd->clear();
    actions_ = KeyBindActions(manager);
    for (vcl::TAction* action : actions_)
        AddAction(action);
    // An empty text leaves the actions' present shortcuts alone; passing it on would clear them
    // all.
    if (!bindsText.empty())
        ApplyBindsText(actions_, bindsText);
    // AddAction may have selected a node before the bindings were applied, so the key list is
    // filled again from the final shortcuts.
    SelectionChange();
}

void TfrmKeyBind::AddAction(vcl::TAction* action)
{
    const std::string category = vcl::StripHotkey(action->Category());
    QTreeWidgetItem* parent = nullptr;
    // Finds the category by its displayed text, converted back to the program's encoding. Captions
    // that differ only in their access-key mark share one node, as the mark is stripped first.
    for (int i = 0; i < tvwCmd->topLevelItemCount() && !parent; ++i)
        if (win::QStringToSjis(tvwCmd->topLevelItem(i)->text(0)) == category)
            parent = tvwCmd->topLevelItem(i);
    if (!parent) {
        parent = new QTreeWidgetItem(tvwCmd, {Q(category)});
        QIcon icon(style()->standardIcon(QStyle::SP_DirClosedIcon));
        icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        parent->setIcon(0, icon);
        if (category == gPath)
            tvwCmd->setCurrentItem(parent);
    }
    auto* item = new QTreeWidgetItem(parent, {Q(vcl::StripHotkey(action->Caption()))});
    // The pointer is stored as a void* made from a TAction*, so readers must cast it back to
    // exactly that type. Category nodes carry no such data.
    item->setData(0, kActionRole, QVariant::fromValue(static_cast<void*>(action)));
    const vcl::TCustomImageList* images = action->ActionList() ? action->ActionList()->Images() : nullptr;
    const QIcon image = images ? images->Icon(action->ImageIndex()) : QIcon();
    item->setIcon(0, image.isNull() ? style()->standardIcon(QStyle::SP_FileIcon) : image);
    // When two commands of a category have the same caption their paths are equal, and the one
    // added later ends up selected.
    if (PathOf(item) == gPath)
        tvwCmd->setCurrentItem(item);
}

// A command "Open" under "File" gives "File\Open", the category itself just "File". No item gives
// an empty string.
std::string TfrmKeyBind::PathOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return "";
    const std::string caption = win::QStringToSjis(item->text(0));
    return item->parent() ? win::QStringToSjis(item->parent()->text(0)) + "\\" + caption : caption;
}

std::string TfrmKeyBind::GetBindsText() const { return orrelin::GetBindsText(actions_); }

vcl::TAction* TfrmKeyBind::SelectedAction() const
{
    const QTreeWidgetItem* item = tvwCmd->currentItem();
    // Only child nodes stand for actions. A category or an empty selection yields nullptr, and on
    // that UpdateButtons disables the editing controls.
    return item && item->parent() ? static_cast<vcl::TAction*>(item->data(0, kActionRole).value<void*>()) : nullptr;
}

bool TfrmKeyBind::SelectAction(const vcl::TAction* action)
{
    for (int i = 0; i < tvwCmd->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tvwCmd->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            if (category->child(j)->data(0, kActionRole).value<void*>() == action) {
                // Changing the current item triggers SelectionChange, which discards a combination
                // captured for the previous action.
                tvwCmd->setCurrentItem(category->child(j));
                return true;
            }
        }
    }
    return false;
}

void TfrmKeyBind::SelectFirstNode()
{
    // The commands of the popup-only lists have no menu title; their unnamed category is no
    // place to start from while a named one exists.
    for (int i = 0; i < tvwCmd->topLevelItemCount(); ++i) {
        if (!tvwCmd->topLevelItem(i)->text(0).isEmpty()) {
            tvwCmd->setCurrentItem(tvwCmd->topLevelItem(i));
            return;
        }
    }
    if (tvwCmd->topLevelItemCount() > 0)
        tvwCmd->setCurrentItem(tvwCmd->topLevelItem(0));
}

std::string TfrmKeyBind::StatusText() const { return win::QStringToSjis(status_->text()); }

void TfrmKeyBind::SetStatus(const std::string& text) { status_->setText(Q(text)); }

// Drops any capture in progress and shows the selected node's shortcuts. List rows follow the
// order DeleteShortCut counts in: row 0 is the primary shortcut, row 1 the first secondary one.
void TfrmKeyBind::SelectionChange()
{
    lstOldKey->clear();
    captured_ = vcl::scNone;
    HotKeyCode = 0;
    // Otherwise RestoreCapture could bring back a combination that was captured while another node
    // was selected.
    beforeModifiers_.reset();
    edtHotKey->clear();
    lblAssign->clear();
    SetStatus("");
    if (const vcl::TAction* action = SelectedAction()) {
        const std::string hint = vcl::GetLongHint(action->Hint());
        SetStatus(hint.empty() ? vcl::StripHotkey(action->Caption()) : hint);
        if (action->ShortCut() != vcl::scNone) {
            lstOldKey->addItem(Q(vcl::ShortCutToText(action->ShortCut())));
            for (const vcl::TShortCut shortCut : action->SecondaryShortCuts())
                lstOldKey->addItem(Q(vcl::ShortCutToText(shortCut)));
        }
        lstOldKey->setCurrentRow(lstOldKey->count() > 0 ? 0 : -1);
    }
    // Needed besides the row signal, which does not fire when the list stays empty and its row
    // remains -1.
    UpdateButtons();
}

void TfrmKeyBind::UpdateButtons()
{
    const bool actionNode = SelectedAction() != nullptr;
    lstOldKey->setEnabled(actionNode);
    edtHotKey->setEnabled(actionNode);
    btnDel->setEnabled(actionNode && lstOldKey->currentRow() >= 0);
    btnNextKey->setEnabled(actionNode);
    const QString text = edtHotKey->text();
    // Add needs a shown combination that this action does not list yet. One held by another action
    // is fine, since AddShortCut takes it away there.
    btnAdd->setEnabled(actionNode && !text.isEmpty() && lstOldKey->findItems(text, Qt::MatchExactly).isEmpty());
    btnOk->setEnabled(Modified);
    // Enter adds the captured key while it can be added, and is OK otherwise.
    (btnAdd->isEnabled() ? btnAdd : btnOk)->setDefault(true);
}

// A holder is named even for a combination that is not allowed; `allowed` matters only when nobody
// holds it, where a key that cannot be bound gets no "unassigned" text. A held one reads like
// "[File] - Open".
std::string TfrmKeyBind::AssignText(vcl::TShortCut shortCut, bool allowed) const
{
    if (const vcl::TAction* holder = HolderOf(actions_, shortCut))
        return "[" + vcl::StripHotkey(holder->Category()) + "] - " + vcl::StripHotkey(holder->Caption());
    return allowed ? "[未割当]"_sj : "";
}

// Shows the pressed combination and leaves HotKeyCode at 0 unless it may be bound; HotKeyUp uses
// that to decide whether the text stays. The buttons are not updated until the release or a
// RestoreCapture.
void TfrmKeyBind::HotKeyDown(const QKeyEvent& event)
{
    const int key = event.key();
    Qt::KeyboardModifiers held = event.modifiers();
    const bool modifierAlone = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt;
    if (!modifierAlone)
        beforeModifiers_.reset();
    else if (!beforeModifiers_)
        beforeModifiers_ = TCapture{edtHotKey->text(), lblAssign->text(), captured_, HotKeyCode};
    captured_ = vcl::scNone;
    HotKeyCode = 0;
    if (modifierAlone) {
        // The press of a modifier need not be reported in the event's own modifiers, so it is
        // added by hand.
        held |= key == Qt::Key_Shift ? Qt::ShiftModifier : key == Qt::Key_Control ? Qt::ControlModifier : Qt::AltModifier;
        vcl::TShortCut modifiers = vcl::scNone;
        if (held & Qt::ShiftModifier)
            modifiers |= vcl::scShift;
        if (held & Qt::ControlModifier)
            modifiers |= vcl::scCtrl;
        if (held & Qt::AltModifier)
            modifiers |= vcl::scAlt;
        edtHotKey->setText(Q(vcl::ModifiersText(modifiers)));
        lblAssign->clear();
    } else if (key == Qt::Key_Escape) {
        edtHotKey->clear();
        lblAssign->clear();
    } else {
        const uint8_t vk = vcl::VirtualKeyOfQtKey(key, held & Qt::KeypadModifier);
        vcl::TShortCut shortCut = vk;
        if (held & Qt::ShiftModifier)
            shortCut |= vcl::scShift;
        if (held & Qt::ControlModifier)
            shortCut |= vcl::scCtrl;
        if (held & Qt::AltModifier)
            shortCut |= vcl::scAlt;
        // A key without a virtual-key code gives 0. It is shown as nothing instead of as its
        // modifiers alone, and nothing is captured.
        const std::string text = vk ? vcl::ShortCutToText(shortCut) : std::string();
        edtHotKey->setText(Q(text));
        if (text.empty()) {
            lblAssign->clear();
        } else {
            // Shift does not count as a modifier here: Shift+A still types a character. A or
            // Shift+A gives vk 65 but HotKeyCode 0, so the text goes on release; Ctrl+A keeps 65
            // and stays.
            const bool plain = !(held & (Qt::ControlModifier | Qt::AltModifier));
            const bool allowed = !(plain && TypesCharacter(vk));
            lblAssign->setText(Q(AssignText(shortCut, allowed)));
            captured_ = shortCut;
            HotKeyCode = allowed ? vk : 0;
        }
    }
    edtHotKey->end(false);
}

// Example: Ctrl+K is captured, then Alt goes down on the way to Alt+A and replaces the display.
// When A arrives as an access key, this puts Ctrl+K back before the Add button acts on it.
void TfrmKeyBind::RestoreCapture()
{
    if (!beforeModifiers_)
        return;
    edtHotKey->setText(beforeModifiers_->shown);
    lblAssign->setText(beforeModifiers_->assign);
    captured_ = beforeModifiers_->shortCut;
    HotKeyCode = beforeModifiers_->hotKeyCode;
    beforeModifiers_.reset();
    UpdateButtons();
}

void TfrmKeyBind::HotKeyUp()
{
    // Nothing bindable was captured, so the text goes. This also holds for a modifier pressed and
    // released alone: the earlier combination is not brought back, as its saved copy is dropped
    // here.
    if (HotKeyCode == 0) {
        edtHotKey->clear();
        beforeModifiers_.reset();
    }
    UpdateButtons();
}

void TfrmKeyBind::AddShortCut()
{
    vcl::TAction* action = SelectedAction();
    const vcl::TShortCut shortCut = vcl::TextToShortCut(win::QStringToSjis(edtHotKey->text()));
    if (!action || shortCut == vcl::scNone)
        return;
    // Taking the combination from every listed action first keeps it with a single holder. It has
    // to come before the assignment, or it would remove the new shortcut as well.
    RemoveShortCut(actions_, shortCut);
    // The first shortcut of an action becomes its primary one, later ones are appended as
    // secondaries. Adding the row at the end below keeps rows and shortcuts in step.
    if (lstOldKey->count() == 0) {
        action->SetShortCut(shortCut);
    } else {
        std::vector<vcl::TShortCut> secondaries = action->SecondaryShortCuts();
        secondaries.push_back(shortCut);
        action->SetSecondaryShortCuts(std::move(secondaries));
    }
    lstOldKey->addItem(edtHotKey->text());
    lstOldKey->setCurrentRow(lstOldKey->count() - 1);
    edtHotKey->clear();
    lblAssign->clear();
    captured_ = vcl::scNone;
    HotKeyCode = 0;
    Modified = true;
    UpdateButtons();
}

void TfrmKeyBind::DeleteShortCut()
{
    vcl::TAction* action = SelectedAction();
    const int row = lstOldKey->currentRow();
    if (!action || row < 0)
        return;
    orrelin::DeleteShortCut(*action, row);
    // takeItem removes the row from the list and passes ownership to the caller, hence the delete.
    delete lstOldKey->takeItem(row);
    // Stays at the same position, or moves to the new last row: deleting row 2 of three selects
    // min(2, 1) = 1, and deleting the only row gives -1, no selection.
    lstOldKey->setCurrentRow(std::min(row, lstOldKey->count() - 1));
    Modified = true;
    UpdateButtons();
}

int TfrmKeyBind::Ask(const std::string& text)
{
    vcl::TDlgPlacement placement;
    const QRect frame = frameGeometry();
    // QRect::right() and bottom() lie one pixel inside the edge, so the far corner is computed
    // from width and height.
    placement.Over = vcl::TRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    return vcl::MessageDlg(text, vcl::mtWarning, vcl::mbYesNo, placement);
}

void TfrmKeyBind::ResetBindings()
{
    if (!ActionManager)
        return;
    if (Ask("キー割当をインストール時の状態に戻します。"_sj + "\n" + "よろしいですか？"_sj) != vcl::mrYes)
        return;
    LoadActions(*ActionManager, DefaultBinds);
    Modified = true;
    // Loading may have selected the remembered path again; a reset starts from the top instead.
    SelectFirstNode();
    // Modified was set after loading, and selecting a node that is already current sends no
    // signal, so OK has to be enabled explicitly.
    UpdateButtons();
}

void TfrmKeyBind::CopyToClipboard()
{
    vcl::TStringList lines;
    for (int i = 0; i < tvwCmd->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = tvwCmd->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            const auto* action = static_cast<const vcl::TAction*>(category->child(j)->data(0, kActionRole).value<void*>());
            std::string keys = vcl::ShortCutToText(action->ShortCut());
            if (!action->SecondaryShortCuts().empty()) {
                vcl::TStringList secondaries;
                for (const vcl::TShortCut shortCut : action->SecondaryShortCuts())
                    secondaries.Add(vcl::ShortCutToText(shortCut));
                keys += "," + secondaries.CommaText();
            }
            // Pads short key texts so that the categories line up: "Ctrl+S" has 6 characters and
            // gets 10 spaces. Longer texts are kept whole and push their category to the right.
            if (keys.size() < 16)
                keys.resize(16, ' ');
            lines.Add(keys + " [" + win::QStringToSjis(category->text(0)) + "] "
                      + win::QStringToSjis(category->child(j)->text(0)));
        }
    }
    QApplication::clipboard()->setText(win::SjisToDesktopText(lines.Text()));
    SetStatus("キー割当をクリップボードにコピーしました。"_sj);
}

void TfrmKeyBind::ExportBindings()
{
    T_SaveDialog dialog(this);
    PrepareFileDialog(dialog, KbdFileName);
    dialog.OverwritePrompt = true;
    if (!dialog.Execute())
        return;
    // Remembered before writing, so after a failure the next dialog still proposes this file.
    KbdFileName = dialog.FileName;
    try {
        // Declared inside the try block so that it is destroyed before the handler shows its
        // message.
        const vcl::TWaitCursor wait;
        win::WriteFileAtomic(KbdFileName, KeyBindFileText(GetBindsText()));
    } catch (const std::exception& e) {
        vcl::ShowException(e);
        return;
    }
    SetStatus("キー割当をファイルに保存しました。"_sj);
}

void TfrmKeyBind::ImportBindings()
{
    T_OpenDialog dialog(this);
    PrepareFileDialog(dialog, KbdFileName);
    if (!dialog.Execute() || !ActionManager)
        return;
    KbdFileName = dialog.FileName;
    std::string bindsText;
    try {
        // The file is read and checked in full before any action is touched, so a failure leaves
        // the current bindings as they are.
        if (!ReadKeyBindFile(win::ReadFileBytes(KbdFileName), bindsText))
            throw vcl::Exception("キー割当ファイル内容が異常です。"_sj);
    } catch (const std::exception& e) {
        vcl::ShowException(e);
        return;
    }
    LoadActions(*ActionManager, bindsText);
    SelectFirstNode();
    Modified = true;
    UpdateButtons();
    // Must come last, because loading and selecting run SelectionChange, which overwrites the
    // status line.
    SetStatus("キー割当を読み込みました。"_sj);
}

void TfrmKeyBind::showEvent(QShowEvent* event)
{
    // The control that has the focus shows it from the start, not only after a first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QDialog::showEvent(event);
}

int TfrmKeyBind::ShowModal() { return exec(); }

std::string TfrmKeyBind::Caption() const { return win::QStringToSjis(windowTitle()); }

// Every way of closing passes through here, including Esc and the window's close button by way of
// reject. Returning without calling QDialog::done keeps the dialog open: for OK while nothing has
// changed, and for Cancel when the user declines to discard the changes.
void TfrmKeyBind::done(int result)
{
    if (result == vcl::mrOk && !btnOk->isEnabled())
        return;
    if (result != vcl::mrOk && Modified && Ask("変更を破棄しますか？"_sj) != vcl::mrYes)
        return;
    QDialog::done(result);
}

void TfrmKeyBind::reject() { done(vcl::mrCancel); }

} // namespace orrelin
