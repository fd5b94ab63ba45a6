/*
 * Lets the user choose what to search, where and how, and carries the choices to and from the
 * settings object. Prepare fills the fields from the settings and must run before Execute, which
 * only shows the dialog. OK checks the text, the folder and the mask, writes them with the options
 * to the settings in memory and accepts; Cancel stores none of the fields. The folder tree loads
 * in the background, so a small follow mechanism keeps the selected folder in sight until the user
 * touches the tree.
 */
#include "grep/ui/GrepDialog.h"

#include "dialogs/Fuzzy.h"
#include "dialogs/Search.h"
#include "grep/GrepSettings.h"
#include "grep/ui/Utf8Text.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace orrelin::grep {

using enum TGrepFindOption;

namespace {

// The limit for both histories: a tenth entry pushes the oldest out.
constexpr int kHistoryCount = 9;
// What the file box offers while its history is empty: the notebook files of a folder.
constexpr const char* kDefaultFileMask = "*.qon";

// Replaces the list. Adding the first item to the emptied box also makes it current, so a box
// filled from a history shows the newest entry.
void FillCombo(QComboBox* combo, const std::string& commaText)
{
    vcl::TStringList items;
    items.SetCommaText(commaText);
    combo->clear();
    for (int i = 0; i < items.Count(); ++i)
        combo->addItem(win::SjisToQString(items.Strings(i)));
}

std::string ComboText(const QComboBox* combo) { return win::QStringToSjis(combo->currentText()); }

// Keeps a lone "/" so that the root does not turn into an empty path: "/a//" gives "/a", "/" stays
// "/".
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// Moves `item` to the front instead of listing it twice. With a limit of 3, pushing "b" on "a,b,c"
// gives "b,a,c", and pushing "d" after that gives "d,b,a".
std::string PushHistory(const std::string& history, const std::string& item, int limit)
{
    vcl::TStringList items;
    items.SetCommaText(history);
    // Runs from the end because deleting an entry shifts the ones behind it.
    for (int i = items.Count() - 1; i >= 0; --i)
        if (items.Strings(i) == item)
            items.Delete(i);
    items.Insert(0, item);
    while (items.Count() > limit)
        items.Delete(items.Count() - 1);
    return items.CommaText();
}

// Builds the widgets and their connections only; the values come from Prepare.
TfrmGrep::TfrmGrep(T_GrepIniFile& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setWindowTitle(Q("Grep の実行"));
    auto* layout = new QVBoxLayout(this);
    auto* texts = new QGridLayout;
    cmbFindStr = new QComboBox(this);
    cmbFindStr->setEditable(true);
    cmbFile = new QComboBox(this);
    cmbFile->setEditable(true);
    // Both boxes complete from their history as the notebook program's find boxes do: by exact
    // case, so that a typed "PLAIN" or "/Notes" is searched as typed.
    OfferHistoryOnly(*cmbFindStr);
    OfferHistoryOnly(*cmbFile);
    auto* lblFindStr = new vcl::TLabel(Q("検索する文字列(&S)："), this);
    lblFindStr->setBuddy(cmbFindStr);
    auto* lblFile = new vcl::TLabel(Q("検索するファイル(&F)："), this);
    lblFile->setBuddy(cmbFile);
    texts->addWidget(lblFindStr, 0, 0);
    texts->addWidget(cmbFindStr, 0, 1);
    texts->addWidget(lblFile, 1, 0);
    texts->addWidget(cmbFile, 1, 1);
    layout->addLayout(texts);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Setting a root path is what makes the model start loading and watching folders. The view
    // keeps its default root, so the tree begins at the top.
    folders_->setRootPath(QStringLiteral("/"));
    tvwTree = new QTreeView(this);
    tvwTree->setModel(folders_);
    // Leaves only column 0, the name; the model's other columns are details of no use for choosing
    // a folder.
    for (int column = 1; column < folders_->columnCount(); ++column)
        tvwTree->hideColumn(column);
    tvwTree->setHeaderHidden(true);
    layout->addWidget(tvwTree, 1);
    sbrStatus = new vcl::TLabel(this);
    layout->addWidget(sbrStatus);

    auto* options = new QGridLayout;
    chkWord = new QCheckBox(Q("単語の検索(&W)"), this);
    chkCase = new QCheckBox(Q("大小文字を区別(&C)"), this);
    chkRegexp = new QCheckBox(Q("正規表現(&E)"), this);
    chkFuzzy = new QCheckBox(Q("あいまい検索(&Z)"), this);
    btnFuzzy = new QPushButton(Q("設定(&U)..."), this);
    chkTitle = new QCheckBox(Q("ノード名のみ検索(&T)"), this);
    chkNode = new QCheckBox(Q("ノード単位で表示(&N)"), this);
    chkFile = new QCheckBox(Q("ファイル単位で表示(&L)"), this);
    chkSubDir = new QCheckBox(Q("サブフォルダも検索(&R)"), this);
    chkSkipPassword = new QCheckBox(Q("暗号化ファイルは無視する(&K)"), this);
    chkPage = new QCheckBox(Q("ページ [AND/NOT] 検索(&G)"), this);
    options->addWidget(chkWord, 0, 0);
    options->addWidget(chkCase, 1, 0);
    options->addWidget(chkRegexp, 2, 0);
    auto* fuzzyRow = new QHBoxLayout;
    fuzzyRow->addWidget(chkFuzzy);
    fuzzyRow->addWidget(btnFuzzy);
    options->addLayout(fuzzyRow, 3, 0);
    options->addWidget(chkTitle, 0, 1);
    options->addWidget(chkNode, 1, 1);
    options->addWidget(chkFile, 2, 1);
    options->addWidget(chkSubDir, 3, 1);
    options->addWidget(chkSkipPassword, 4, 0);
    options->addWidget(chkPage, 4, 1);
    layout->addLayout(options);

    auto* grpDocType = new QGroupBox(Q("検索ノード(&D)"), this);
    auto* docRow = new QHBoxLayout(grpDocType);
    rdoPlain = new QRadioButton(Q("プレーン"), grpDocType);
    rdoRich = new QRadioButton(Q("リッチ"), grpDocType);
    rdoBoth = new QRadioButton(Q("両方"), grpDocType);
    docRow->addWidget(rdoPlain);
    docRow->addWidget(rdoRich);
    docRow->addWidget(rdoBoth);
    layout->addWidget(grpDocType);

    auto* passwordRow = new QHBoxLayout;
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    auto* lblPassword = new vcl::TLabel(Q("デフォルトパスワード(&P)："), this);
    lblPassword->setBuddy(edtPassword);
    passwordRow->addWidget(lblPassword);
    passwordRow->addWidget(edtPassword, 1);
    layout->addLayout(passwordRow);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(Q("キャンセル"), this);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { OkClicked(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The notebook program's fuzzy options dialog, on the grep tool's own fuzzy settings.
    connect(btnFuzzy, &QPushButton::clicked, this,
            vcl::GuardedSlot([this] { ShowFuzzyDialog(this, settings_.FuzzyData); }));
    for (QCheckBox* box : {chkWord, chkCase, chkRegexp, chkFuzzy, chkTitle, chkNode, chkFile, chkSubDir,
                           chkSkipPassword, chkPage})
        connect(box, &QCheckBox::toggled, this, vcl::GuardedSlot([this] { UpdateStates(); }));
    // The model reads each folder on a thread of its own and inserts and sorts its rows when
    // done: the selected folder is brought into sight again after each such change, once the
    // view has laid the rows out, until the user works the tree.
    reveal_ = new QTimer(this);
    // With an interval of 0 the timer fires when control returns to the event loop, and starting
    // it again while it waits does not add a second shot. A burst of row changes therefore costs
    // one reveal.
    reveal_->setSingleShot(true);
    reveal_->setInterval(0);
    connect(reveal_, &QTimer::timeout, this, vcl::GuardedSlot([this] { RevealSelectedFolder(); }));
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] { SelectedFolderMoved(); });
    connect(folders_, &QAbstractItemModel::rowsInserted, this, [this] { SelectedFolderMoved(); });
    connect(folders_, &QAbstractItemModel::rowsRemoved, this, [this] { SelectedFolderMoved(); });
    connect(folders_, &QAbstractItemModel::layoutChanged, this, [this] { SelectedFolderMoved(); });
    // What the user does to the tree ends the following: a click, the wheel, a key, the scroll bar.
    for (QObject* part : {static_cast<QObject*>(tvwTree), static_cast<QObject*>(tvwTree->viewport()),
                          static_cast<QObject*>(tvwTree->verticalScrollBar()),
                          static_cast<QObject*>(tvwTree->horizontalScrollBar())})
        part->installEventFilter(this);
    // Connected after setModel, which gives the view a new selection model; a connection made to
    // the earlier one would miss the changes.
    connect(tvwTree->selectionModel(), &QItemSelectionModel::currentChanged, this, vcl::GuardedSlot([this] {
        sbrStatus->setText(win::SjisToQString(SelectedFolder()));
    }));
    resize(520, 560);
    // The dialog cannot be made smaller than it was designed.
    setMinimumSize(size());
}

std::string TfrmGrep::Caption() const { return win::QStringToSjis(windowTitle()); }

// Empty when nothing is selected, which OkClicked relies on. The path passes through the file
// system's own encoding on its way to code page 932, the reverse of the way SelectFolder takes.
std::string TfrmGrep::SelectedFolder() const
{
    const QModelIndex index = tvwTree->currentIndex();
    if (!index.isValid())
        return {};
    return win::SjisPath(QFile::encodeName(folders_->filePath(index)));
}

// On false the earlier selection stays, so callers can try several folders in turn and ignore the
// result.
bool TfrmGrep::SelectFolder(const std::string& folder)
{
    if (!win::DirectoryExists(folder))
        return false;
    const QModelIndex index = folders_->index(QFile::decodeName(win::NativePath(WithoutTrailingSlash(folder))));
    if (!index.isValid())
        return false;
    tvwTree->setCurrentIndex(index);
    FollowSelectedFolder();
    return true;
}

void TfrmGrep::RevealSelectedFolder()
{
    const QModelIndex index = tvwTree->currentIndex();
    if (!index.isValid())
        return;
    // Opens the ancestors but not the folder itself, so its subfolders stay folded until the user
    // wants them.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tvwTree->expand(parent);
    tvwTree->scrollTo(index);
}

// Begins following anew, even if the user had ended it by working the tree: a folder chosen by the
// program has to be seen.
void TfrmGrep::FollowSelectedFolder()
{
    following_ = true;
    RevealSelectedFolder();
}

void TfrmGrep::SelectedFolderMoved()
{
    // While the dialog is hidden there is nothing to bring into sight; showEvent makes up for the
    // changes missed.
    if (following_ && isVisible())
        reveal_->start();
}

// Prepare selects the folder while the dialog may still be hidden, so the reveal is repeated once
// it is shown.
void TfrmGrep::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FollowSelectedFolder();
}

// Only watches: the event goes on to the base class and the tree handles it as usual.
bool TfrmGrep::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        following_ = false;
        // A reveal may already be waiting; without this it would pull the tree back just after the
        // user moved it.
        reveal_->stop();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Tries three folders, each overriding the one before if it exists: the current directory, the
// folder of the newest file history entry, and StartFolder. A history folder that has since been
// deleted thus leaves the current directory selected.
void TfrmGrep::Prepare()
{
    const R_FindData& find = settings_.FindData;
    const R_FileData& file = settings_.FileData;
    SelectFolder(win::SjisPath(QFile::encodeName(QDir::currentPath())));
    FillCombo(cmbFindStr, find.FindStrHist);
    cmbFindStr->setCurrentIndex(cmbFindStr->count() > 0 ? 0 : -1);
    FillCombo(cmbFile, find.FileHist);
    if (cmbFile->count() > 0) {
        const std::string first = ComboText(cmbFile);
        cmbFile->setEditText(win::SjisToQString(vcl::ExtractFileName(first)));
        SelectFolder(vcl::ExtractFileDir(first));
    } else {
        cmbFile->setEditText(QString::fromLatin1(kDefaultFileMask));
    }
    // The folder the tool was started for comes before the history, once.
    if (!StartFolder.empty()) {
        SelectFolder(StartFolder);
        StartFolder.clear();
    }
    const TGrepFindOptions o = find.Options;
    chkWord->setChecked(o.Contains(eFIND_WORD));
    chkCase->setChecked(o.Contains(eFIND_CASE));
    chkRegexp->setChecked(o.Contains(eFIND_REGEXP));
    chkFuzzy->setChecked(o.Contains(eFIND_FUZZY));
    chkTitle->setChecked(o.Contains(eFIND_TITLE));
    chkNode->setChecked(o.Contains(eFIND_NODE));
    chkFile->setChecked(o.Contains(eFIND_FILE));
    chkSubDir->setChecked(o.Contains(eFIND_SUBDIR));
    chkPage->setChecked(o.Contains(eFIND_PAGE));
    chkSkipPassword->setChecked(file.SkipPassword);
    edtPassword->setText(win::SjisToQString(file.DefaultPassword));
    // Compares whole sets, so an empty set also ends up as "both".
    if (file.DocTypes == TDocTypes{TDocType::eDOC_RTF})
        rdoRich->setChecked(true);
    else if (file.DocTypes == TDocTypes{TDocType::eDOC_TXT})
        rdoPlain->setChecked(true);
    else
        rdoBoth->setChecked(true);
    // The status line names the folder the search will run in.
    sbrStatus->setText(win::SjisToQString(SelectedFolder()));
    // Needed although the boxes are connected to it: setChecked raises toggled only on a change,
    // so a box that already had its value would not update the others.
    UpdateStates();
    cmbFindStr->setFocus();
}

// Disables fields without clearing them. A disabled box keeps its tick, and StoreSettings stores
// that tick like the rest, so the choice is back when the field is enabled again.
void TfrmGrep::UpdateStates()
{
    chkNode->setEnabled(!chkFile->isChecked());
    chkWord->setEnabled(!chkRegexp->isChecked() && !chkFuzzy->isChecked());
    btnFuzzy->setEnabled(chkFuzzy->isChecked());
    edtPassword->setEnabled(!chkSkipPassword->isChecked());
}

// An empty field or an unselected folder gets the focus and the dialog stays open. The settings
// are untouched until all the checks have passed.
void TfrmGrep::OkClicked()
{
    if (cmbFindStr->currentText().isEmpty()) {
        cmbFindStr->setFocus();
        return;
    }
    if (cmbFile->currentText().isEmpty()) {
        cmbFile->setFocus();
        return;
    }
    const std::string treeFolder = SelectedFolder();
    if (treeFolder.empty()) {
        tvwTree->setFocus();
        return;
    }
    const std::string fileText = ComboText(cmbFile);
    std::string folder;
    const std::string joined = vcl::ExtractFileDir(treeFolder + "/" + fileText);
    if (win::DirectoryExists(joined)) {
        folder = joined;
    } else if (const std::string typed = vcl::ExtractFileDir(fileText); !typed.empty() && win::DirectoryExists(typed)) {
        folder = typed;
    } else {
        sbrStatus->setText(Q("パスが見つかりません。"));
        return;
    }
    folder = WithoutTrailingSlash(folder);
    // Both sides are trimmed so that a trailing slash does not count as a move. After a real move
    // the tree shows the new folder and the box only the mask, so a second OK finds the same
    // folder and goes through.
    const bool moved = folder != WithoutTrailingSlash(treeFolder);
    if (moved)
        SelectFolder(folder);
    // Empty when the text ends in a slash, as in "sub/". The box is then emptied and the dialog
    // waits for a mask.
    const std::string mask = vcl::ExtractFileName(fileText);
    cmbFile->setEditText(win::SjisToQString(mask));
    if (moved || mask.empty())
        return;  // the user sees the change first

    R_FindData& find = settings_.FindData;
    // Read before the box is refilled below, since that clears its text.
    find.FindStr = ComboText(cmbFindStr);
    find.FindStrHist = PushHistory(find.FindStrHist, find.FindStr, kHistoryCount);
    // Stored with its folder, so that Prepare can bring back both the folder and the mask from one
    // entry.
    find.FileHist = PushHistory(find.FileHist, folder + "/" + mask, kHistoryCount);
    find.FileMask = mask;
    find.Folder = folder;
    FillCombo(cmbFindStr, find.FindStrHist);
    FillCombo(cmbFile, find.FileHist);
    // The refill left the joined folder and mask in the box; the mask alone belongs there, as the
    // tree shows the folder.
    cmbFile->setEditText(win::SjisToQString(mask));
    // Changes the directory of the whole process; Prepare reads it next time as its first choice
    // of folder.
    QDir::setCurrent(QFile::decodeName(win::NativePath(folder)));
    // Comes before accept, so that the options are in the settings when Execute returns to its
    // caller.
    StoreSettings();
    accept();
}

// Changes the settings in memory only; writing the file and the keyring is left to
// T_GrepIniFile::Save.
void TfrmGrep::StoreSettings()
{
    TGrepFindOptions o;
    const std::pair<QCheckBox*, TGrepFindOption> boxes[] = {
        {chkWord, eFIND_WORD}, {chkCase, eFIND_CASE},   {chkRegexp, eFIND_REGEXP},
        {chkFuzzy, eFIND_FUZZY}, {chkTitle, eFIND_TITLE}, {chkNode, eFIND_NODE},
        {chkFile, eFIND_FILE}, {chkSubDir, eFIND_SUBDIR}, {chkPage, eFIND_PAGE},
    };
    // Starts from an empty set, so an option whose box is not ticked is removed from the stored
    // ones.
    for (const auto& [box, option] : boxes)
        if (box->isChecked())
            o.Include(option);
    settings_.FindData.Options = o;
    R_FileData& file = settings_.FileData;
    file.SkipPassword = chkSkipPassword->isChecked();
    file.DefaultPassword = win::QStringToSjis(edtPassword->text());
    // Anything but plain or rich counts as both, so the stored set always has at least one type.
    file.DocTypes = rdoPlain->isChecked()  ? TDocTypes{TDocType::eDOC_TXT}
                    : rdoRich->isChecked() ? TDocTypes{TDocType::eDOC_RTF}
                                           : TDocTypes{TDocType::eDOC_RTF, TDocType::eDOC_TXT};
}

int TfrmGrep::Execute() { return vcl::RunModal(*this); }

} // namespace orrelin::grep
