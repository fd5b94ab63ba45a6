/*
 * Runs a modal folder picker over a file system tree and hands the result back to its caller.
 * Execute builds a window from the dialog's options, runs it, and changes Folder and DisplayName
 * only after OK with a chosen path. Meanwhile the window reads options and texts straight from the
 * dialog it refers to, and reports start, selection and bad typed names through the dialog's Do
 * methods, which call whichever handlers are set. Each change of the current tree item drives the
 * OK button, the name box and the status line.
 */
#include "myVCL/ui/BrowseDlg.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

// Indexed by the ordinal of TBrowseOption, so the order here must follow the enum: boEditBox is
// member 4 and kOptionFlags[4] is 0x10. A member inserted there without the same change here would
// shift the flags after it. The next table follows TBrowseOption2 in the same way.
constexpr std::array<unsigned, 10> kOptionFlags = {0x1000, 0x2000, 0x4000, 0x2, 0x10, 0x8, 0x1, 0x4, 0x40, 0x20};
constexpr std::array<unsigned, 6> kOption2Flags = {0x80, 0x40, 0x200, 0x400, 0x8000, 0x100};

} // namespace

// The sets are merged by OR, so a flag named in both counts once. For example, boReturnOnlyFsDirs
// and boStatusText with bo2NewDialogStyle give 0x1 | 0x4 | 0x40 = 0x45.
unsigned BrowseFlags(TBrowseOptions options, TBrowseOptions2 options2)
{
    unsigned flags = 0;
    for (size_t i = 0; i < kOptionFlags.size(); ++i)
        if (options.Contains(static_cast<TBrowseOption>(i)))
            flags |= kOptionFlags[i];
    for (size_t i = 0; i < kOption2Flags.size(); ++i)
        if (options2.Contains(static_cast<TBrowseOption2>(i)))
            flags |= kOption2Flags[i];
    return flags;
}

// The browser window ------------------------------------------------------------------------------

T_BrowseWindow::T_BrowseWindow(T_BrowseDialog& owner, QWidget* parent)
    : QDialog(parent), lblTitle(new QLabel(this)), lblStatus(new QLabel(this)), tvFolders(new QTreeView(this)),
      edtName(new QLineEdit(this)), btnNewFolder(new QPushButton(Q("新しいフォルダの作成(&M)"_sj), this)),
      btnOk(new QPushButton(QStringLiteral("OK"), this)), btnCancel(new QPushButton(Q("キャンセル"_sj), this)),
      owner_(owner), model_(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("BrowseWindow"));
    setWindowTitle(Q("フォルダの参照"_sj));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const unsigned flags = BrowseFlags(owner.Options, owner.Options2);
    // Tested on the combined flags because a member of either option set can ask for this style.
    const bool newStyle = (flags & 0x40) != 0;
    setSizeGripEnabled(newStyle);

    lblTitle->setText(Q(owner.Title));
    lblTitle->setWordWrap(true);
    lblTitle->setVisible(!owner.Title.empty());
    lblStatus->setVisible(owner.Options.Contains(boStatusText));
    edtName->setVisible(owner.Options.Contains(boEditBox));
    btnNewFolder->setVisible(newStyle && !owner.Options2.Contains(bo2NoNewFolderButton));

    QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (owner.Options.Contains(boBrowseIncludeFiles))
        filter |= QDir::Files;
    model_->setFilter(filter);
    model_->setReadOnly(false);  // the new-folder button makes folders through the model
    const QString root = owner.RootPath();
    model_->setRootPath(root.isEmpty() ? QDir::rootPath() : root);
    tvFolders->setModel(model_);
    // Column 0 holds the names; the size, type and date columns are hidden.
    for (int column = 1; column < model_->columnCount(); ++column)
        tvFolders->hideColumn(column);
    tvFolders->setHeaderHidden(true);
    tvFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without a root the view keeps its invalid root index, which shows the top of the model.
    if (!root.isEmpty())
        tvFolders->setRootIndex(model_->index(root));
    tvFolders->setMinimumSize(300, 280);

    auto* column = new QVBoxLayout(this);
    column->addWidget(lblTitle);
    column->addWidget(lblStatus);
    column->addWidget(tvFolders, 1);
    column->addWidget(edtName);
    auto* row = new QHBoxLayout;
    row->addWidget(btnNewFolder);
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    column->addLayout(row);
    btnOk->setDefault(true);
    btnOk->setEnabled(false);

    // Must come after setModel, which gives the view the selection model that is connected here.
    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            vcl::GuardedSlot([this] { SelectionChanged(); }));
    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { OkClicked(); }));
    connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { reject(); }));
    connect(btnNewFolder, &QPushButton::clicked, this, vcl::GuardedSlot([this] { NewFolderClicked(); }));
    CenterCommonDialog(*this, parent);
}

// Selecting the start folder goes through SelectionChanged, so OnSelChanged can fire before
// OnInitialized. A start folder the model does not find is passed over, and the window opens
// without a selection.
void T_BrowseWindow::Prepare()
{
    chosen_.clear();
    if (!owner_.Folder.empty())
        SelectFolder(owner_.Folder);
    if (owner_.Options.Contains(boStatusText) && !owner_.StatusText.empty())
        lblStatus->setText(Q(owner_.StatusText));
    tvFolders->setFocus();
    owner_.DoInitialized();
}

int T_BrowseWindow::ShowModal() { return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string T_BrowseWindow::Caption() const { return win::QStringToSjis(windowTitle()); }

bool T_BrowseWindow::SelectFolder(const std::string& path)
{
    // The path is normalised before the lookup, so "/data/docs/" and "/data/x/../docs" both find
    // "/data/docs".
    const QModelIndex index = model_->index(QDir::cleanPath(Q(path)));
    if (!index.isValid())
        return false;
    // Moving the current index emits currentChanged, so the button, the name box and the handler
    // follow as they do for a click.
    tvFolders->setCurrentIndex(index);
    tvFolders->scrollTo(index);
    return true;
}

std::string T_BrowseWindow::SelectedPath() const
{
    const QModelIndex index = tvFolders->currentIndex();
    return index.isValid() ? win::QStringToSjis(model_->filePath(index)) : std::string();
}

void T_BrowseWindow::SelectionChanged()
{
    const QModelIndex index = tvFolders->currentIndex();
    const bool folder = index.isValid() && model_->isDir(index);
    // With boReturnOnlyFsDirs a listed file leaves OK disabled; without it any valid item can be
    // chosen.
    btnOk->setEnabled(folder || (index.isValid() && !owner_.Options.Contains(boReturnOnlyFsDirs)));
    // OkClicked compares the box with this same name to tell typed text from text filled in here.
    if (index.isValid())
        edtName->setText(model_->fileName(index));
    const std::string path = SelectedPath();
    owner_.DoSelChanged(path);
    // Read after the handler has run, so a StatusText set in OnSelChanged shows at once.
    if (owner_.Options.Contains(boStatusText))
        lblStatus->setText(Q(owner_.StatusText.empty() ? path : owner_.StatusText));
}

// Starts from the selected item and lets a typed name that is a folder replace it. Without
// boValidate a typed name that is no folder is dropped and the selected item stands.
void T_BrowseWindow::OkClicked()
{
    const QModelIndex index = tvFolders->currentIndex();
    QString chosen = index.isValid() ? model_->filePath(index) : QString();
    const QString typed = edtName->text().trimmed();
    // The name filled in by the selection does not count as typed. Otherwise OK on "/data/docs"
    // would look for "/data/docs/docs".
    if (owner_.Options.Contains(boEditBox) && !typed.isEmpty() && (!index.isValid() || typed != model_->fileName(index))) {
        // A typed name is read against the selected folder unless it is a whole path.
        const QString base = index.isValid() && model_->isDir(index) ? model_->filePath(index) : QString();
        // With "/data" selected, typing "docs" gives "/data/docs", while "/tmp" is taken as it is.
        const QString candidate = QDir::isAbsolutePath(typed) || base.isEmpty() ? typed : QDir(base).filePath(typed);
        if (QFileInfo(candidate).isDir()) {
            chosen = QDir::cleanPath(candidate);
        } else if (owner_.Options.Contains(boValidate)) {
            // CloseOnInvalid only sets the starting value; the OnValidateFailed handler gets it by
            // reference and has the last word.
            int result = owner_.CloseOnInvalid ? 0 : 1;
            owner_.DoValidateFailed(win::QStringToSjis(typed), result);
            if (result != 0)
                return;
            reject();  // closed on the invalid name: nothing was chosen
            return;
        }
    }
    // Nothing selected and no usable name: the window stays open.
    if (chosen.isEmpty())
        return;
    chosen_ = chosen;
    accept();
}

void T_BrowseWindow::NewFolderClicked()
{
    const QModelIndex parent = tvFolders->currentIndex();
    if (!parent.isValid() || !model_->isDir(parent))
        return;
    const QString base = Q("新しいフォルダ"_sj);
    QString name = base;
    // Counts up until a name is free: the plain name first, then the same name with " (2)", then "
    // (3)".
    for (int n = 2; QFileInfo::exists(QDir(model_->filePath(parent)).filePath(name)); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    const QModelIndex made = model_->mkdir(parent, name);
    // Selecting the new folder runs SelectionChanged, so OK would then choose it. When mkdir fails
    // the old selection stays.
    if (made.isValid())
        tvFolders->setCurrentIndex(made);
}

// The component -----------------------------------------------------------------------------------

T_BrowseDialog::T_BrowseDialog(QWidget* owner) : ParentWindow(owner ? owner->window() : nullptr) {}

QString T_BrowseDialog::RootPath() const
{
    // A set Root takes precedence even when it is no folder: the result is then empty, and
    // RootFolderId is not consulted.
    if (!Root.empty()) {
        const QString root = QDir::cleanPath(Q(Root));
        if (QFileInfo(root).isDir())
            return root;
        return {};
    }
    switch (RootFolderId) {
    case 0x05: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 0x10: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 0x28: return QDir::homePath();
    default: return {};
    }
}

bool T_BrowseDialog::Execute()
{
    T_BrowseWindow window(*this, ParentWindow);
    DialogWindow = &window;
    // Declared after the window, so it is destroyed first: DialogWindow is null again before the
    // window goes, on every return and when an exception passes through.
    struct TClear {
        T_BrowseWindow*& window;
        ~TClear() { window = nullptr; }
    } clear{DialogWindow};
    if (vcl::RunModal(window) != vcl::mrOk || window.Chosen().isEmpty())
        return false;
    Folder = win::QStringToSjis(window.Chosen());
    DisplayName = win::QStringToSjis(QFileInfo(window.Chosen()).fileName());
    if (DisplayName.empty())
        DisplayName = Folder;  // the root of the file system
    return true;
}

bool T_BrowseDialog::ExecuteFor(QWidget* window)
{
    // The exchange saves the old parent and puts in the new one in a single step; the destructor
    // puts the old one back even when Execute throws.
    struct TRestore {
        QWidget*& parent;
        QWidget* saved;
        ~TRestore() { parent = saved; }
    } restore{ParentWindow, std::exchange(ParentWindow, window)};
    return Execute();
}

void T_BrowseDialog::DoInitialized()
{
    if (OnInitialized)
        OnInitialized(*this);
}

void T_BrowseDialog::DoSelChanged(const std::string& path)
{
    if (OnSelChanged)
        OnSelChanged(*this, path);
}

void T_BrowseDialog::DoValidateFailed(const std::string& name, int& result)
{
    if (OnValidateFailed)
        OnValidateFailed(*this, name, result);
}

} // namespace orrelin
