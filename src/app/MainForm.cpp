#include "app/MainForm.h"
#include "app/MainToolCommands.h"
#include "app/MenuImages.h"
#include "app/MainPopups.h"
#include "app/MainDesktop.h"
#include "app/ProgramIcon.h"

#include "app/ActionUpdater.h"
#include "automation/Find.h"
#include "automation/KeyMacro.h"
#include "editors/ColorFmt.h"
#include "editors/EditorExData.h"
#include "myVCL/ui/SysUtils.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "pages/NotebookTrust.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/QonProtocolLog.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "platform/win/GlobalHotKey.h"
#include "storage/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

// How long the start-up's loading waits for the window's first drawing at most.
constexpr int kPaintWaitMs = 1000;

// The tool bars as designed: component name, the action that shows and hides the bar (whose
// caption the bar bears) and the buttons by action name (an empty field is a separator). The
// user's layouts from the settings replace these.
struct R_ToolBarDesign {
    const char* Name;
    const char* ShowAction;
    const char* Layout;
};
constexpr R_ToolBarDesign kToolBars[] = {
    {"tbrStandard", "acViewStandard", "acFileNew,acFileOpen,acFileSave,,acFindFirst,acFindNext,,acMovePrev,acMoveNext"},
    {"tbrEdit", "acViewEdit", "acEditCut,acEditCopy,acEditPaste,,acEditUndo,acEditRedo,,acEditReadOnly,acEditReadFile"},
    {"tbrRich", "acViewRich",
     "acRichBold,acRichItalic,acRichUnderline,acRichStrikeOut,,acRichColor,acRichEditColor,,"
     "acRichAlignLeft,acRichAlignCenter,acRichAlignRight,acRichBullets"},
    {"tbrNode", "acViewNode", "acNodeAdd,acNodeAddChild,,acNodeUp,acNodeDown,acNodeLeft,acNodeRight,,acNodeIcon,acNodeColor"},
};

// The two bands that hold panels rather than buttons; their contents come with the font and
// colour-format bars.
constexpr const char* kPanelBands[] = {"pnlColorFmt", "pnlFont"};

// Actions whose tool buttons are check buttons.
constexpr const char* kCheckButtons[] = {
    "acEditReadFile", "acEditReadOnly", "acRichAlignCenter", "acRichAlignLeft", "acRichAlignRight",
    "acRichBold", "acRichBullets", "acRichItalic", "acRichLink", "acRichStrikeOut", "acRichUnderline",
    "acToolCrypt", "acToolTitleDialog", "acViewBrowser", "acViewFolder", "acViewLock", "acViewMemo",
    "acViewNodeDate", "acViewPopupImg", "acViewRichMark", "acViewStayOnTop", "acViewTreeAlign",
    "acViewWordWrap",
};

// Status panel widths at 96 dpi; the last panel also takes the rest of the bar.
constexpr int kPanelWidths[TfrmOrrelin::kStatusPanelCount] = {64, 50, 70, 70, 24, 24, 50, 50};

} // namespace

TfrmOrrelin::TfrmOrrelin(std::string settingsFileName, QWidget* parent)
    : QMainWindow(parent), actions_(std::make_unique<T_MainActions>())
{
    setObjectName(QStringLiteral("frmOrrelin"));
    FillMenuImages(imlMenu_);
    actions_->Menu().SetImages(&imlMenu_);
    actions_->Attach().SetImages(&imlMenu_);
    actions_->ListEx().SetImages(&imlMenu_);
    // The standard exit action closes the window, which runs the shut-down.
    (*actions_)["acFileExit"].OnExecute = [this](vcl::TObject*) { close(); };
    BindFamilies();
    // The window carries every action, so that its keys work before any menu has been opened
    // (a menu takes its entries only when it opens).
    for (vcl::TActionList* list : {static_cast<vcl::TActionList*>(&actions_->Menu()), &actions_->Attach(), &actions_->ListEx()})
        for (int i = 0; i < list->Count(); ++i)
            addAction(list->Actions(i)->QtAction());
    actionUpdater_ = std::make_unique<T_ActionUpdater>(
        *this, std::vector<vcl::TActionList*>{&actions_->Menu(), &actions_->Attach(), &actions_->ListEx()});
    CreateBands();
    pnlPages_ = new QWidget(this);
    pnlPages_->setObjectName(QStringLiteral("pnlPages"));
    auto* pagesLayout = new QVBoxLayout(pnlPages_);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(pnlPages_);
    CreateMemoPanel();
    CreateStatusBar();
    resize(800, 600);
    // As designed: the smallest size the window can be dragged to; dropped files are taken
    // anywhere in the window; keys of every control are previewed (eventFilter).
    setMinimumSize(360, 160);
    setAcceptDrops(true);
    qApp->installEventFilter(this);
    KeepWindowsOnScreen(*this);
    // The store exists from the start, unloaded, because the page control keeps a reference to
    // it; its fields are read and applied where the creation order loads it.
    settings_ = settingsFileName.empty() ? std::make_unique<T_IniFile>(this)
                                         : std::make_unique<T_IniFile>(this, std::move(settingsFileName));
    UpdateStatus(-2);
}

TfrmOrrelin::~TfrmOrrelin()
{
    // Grabbed keys are let go with their display connection.
    hotKeys_.reset();
    // The page control's pages read the store while they go.
    delete pages_;
    pages_ = nullptr;
    SetFindFuzzySettings(nullptr);
    // The bars show the action manager's actions and the drop-down menus of popup members, which
    // go with the members, before Qt deletes the window's children: the bars go first.
    for (Band& band : bands_) {
        delete band.bar;
        band.bar = nullptr;
        band.toolBar = nullptr;
    }
    delete ammBar_;
    ammBar_ = nullptr;
}

void TfrmOrrelin::CreateBands()
{
    ammBar_ = new vcl::TActionMainMenuBar(&actions_->Menu(), this);
    ammBar_->setObjectName(QStringLiteral("ammBar"));
    actions_->BuildMainMenu(*ammBar_);
    setMenuBar(ammBar_);
    AddBand("ammBar", nullptr, nullptr);

    toolButtons_ = std::make_unique<T_ToolButtonEx>(&actions_->Menu());
    for (const char* name : kCheckButtons)
        toolButtons_->AddCheckAction(&(*actions_)[name]);
    AddPopupDropDowns();
    CreateNotebookMenus();
    CreateOpenMenus();
    // The drop-down buttons (open, find, list, back, forward, node colour and icon, text and
    // background colour, macro menu) get their menus with the popups they open.
    for (const R_ToolBarDesign& design : kToolBars) {
        auto* bar = new vcl::TToolBar(this);
        bar->setObjectName(QString::fromLatin1(design.Name));
        bar->SetCaption((*actions_)[design.ShowAction].Caption());
        bar->SetImages(&imlMenu_);
        // The pictures are drawn at 16 pixels; larger buttons would only pad them.
        bar->setIconSize(QSize(16, 16));
        toolButtons_->SetLayout(*bar, design.Layout);
        addToolBar(Qt::TopToolBarArea, bar);
        AddBand(design.Name, bar, bar);
    }
    for (const char* name : kPanelBands) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        addToolBar(Qt::TopToolBarArea, bar);
        bar->hide();
        AddBand(name, bar, nullptr);
    }
    CreatePopupBands();
}

void TfrmOrrelin::AddBand(std::string name, QToolBar* bar, vcl::TToolBar* toolBar)
{
    Band band;
    band.name = std::move(name);
    band.bar = bar;
    band.toolBar = toolBar;
    bands_.push_back(std::move(band));
}

void TfrmOrrelin::CreateStatusBar()
{
    sbrStatus_ = new QStatusBar(this);
    sbrStatus_->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus_->setSizeGripEnabled(true);
    for (int i = 0; i < kStatusPanelCount; ++i) {
        auto* label = new vcl::TLabel(sbrStatus_);
        label->setMinimumWidth(kPanelWidths[i]);
        label->setAlignment(i == 7 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        sbrStatus_->addWidget(label, i == 7 ? 1 : 0);
        panels_[static_cast<size_t>(i)] = label;
    }
    setStatusBar(sbrStatus_);
}

void TfrmOrrelin::FormCreate(const QStringList& arguments)
{
    // 1. Alt-key underlines need no repair here; the menu bar keeps the desktop's font.
    // 2. The program's icon goes to every window of the program, this one first.
    QApplication::setWindowIcon(ProgramIcon());
    setWindowIcon(QApplication::windowIcon());
    UpdateStatus(-2);
    // 3.
    vcl::TFormatSettings& formats = vcl::FormatSettings();
    formats.LongDateFormat = "yyyy'年''M'月'd'日'"_sj;
    formats.LongTimeFormat = "h:mm:ss";
    formats.ShortDateFormat = "yyyy/MM/dd";
    formats.ShortTimeFormat = "h:mm";
    formats.DateSeparator = '/';
    formats.TimeSeparator = ':';
    // 4. The colour-format band is laid out with the colour-format bar.
    // 5. The list extraction by icon carries its images from the action table.
    // 6.
    favoTree_.SetImages(&imlMenu_);
    favoTree_.SetImageIndex(T_FavoTree::ikFolder, 9);
    favoTree_.SetImageIndex(T_FavoTree::ikOpenFolder, 10);
    favoTree_.SetImageIndex(T_FavoTree::ikDocument, 11);
    // 7.
    CreateTaskTray();
    // 8.
    CreatePageControl();
    BindPageControl();
    BindNotebookMenus();
    // 9.
    CreateToolMenus();
    // 10. The keystroke recorder is made with the keystroke commands (BindKeyCommands).
    // 11. The colour formats come with the colour-format bar; the notepad dock with the notepad
    // (step 37).
    // 12. The macro host comes with macros.
    // 13. The tab groups and the tool commands are members of the window.
    // 14. The node-title, input-assist and paste-position dialogs come with those dialogs; the
    // notepad is made with its dock once the settings are loaded (step 37).
    // 15.
    CreateEditorPopups();
    // 16. The recent lists of opening come with the menu bar and the Open button; here the file
    // tabs' list. The history lists come with the menus.
    CreateOpenLists();
    CreateViewMenus();
    // 17. The colour popups come with the colour bar.
    // 18. The tool buttons were made with the tool bars (CreateBands).
    // 19.
    settings_->Load();
    settingsLoaded_ = true;
    // The record of trusted notebooks names the user's notebooks: one that an older version left
    // readable by other accounts is the user's alone from the start, not from the first notebook
    // opened.
    T_NotebookTrust(T_NotebookTrust::RecordFileOf(*settings_)).RestrictRecord();
    // Every fuzzy search reads the options and user dictionaries the fuzzy dialog keeps here.
    SetFindFuzzySettings(settings_->GetFuzzyData());
    UpdateStatus(-2);
    // 20. The browser pane's selection colour comes with the browser pane.
    // 21.
    if (settings_->QonFactoryDebug)
        pages_->ProtocolFactory().LogPipe().Connect();
    // 22.
    ApplyPageControlSettings();
    // The arguments are the shell's: their relative names are relative to the folder the program
    // started in, whatever notebook opens first. The first notebook is read while the rest of the
    // window is built.
    const std::string startFolder = win::QStringToSjis(QDir::currentPath());
    std::vector<std::string> targets;
    for (const QString& argument : arguments)
        targets.push_back(win::QStringToSjis(argument));
    if (!targets.empty())
        PreloadStartFile(startFolder, targets.front());
    // 23.
    (*actions_)["acViewPopupImg"].SetChecked(settings_->NodeLinkPopupImg);
    // 24. The font bar comes with the font band. 25. The node-title dialog comes with it.
    // 26.
    ApplyNodeIconImage();
    // 27. The result list takes its options when it is made and shown.
    PresetDialogOptions();
    // 28.
    toolCmds_.LoadFromIni(*settings_, "ToolCmd");
    // 29. (with the node colours of step 32)
    ApplyMenuSettings();
    // 30.
    tabGroups_.LoadFromFile(settings_->CompanionFileName(".tab"));
    // 31. The editor popups take their stored layouts and their tool submenus the tools; the node
    // colours come with their menus. The image preview's limits, 32. the colour palettes and the
    // font bar:
    ApplyPopupLayouts();
    SetToolPopups(&pmnEditor_, &pmnRich_);
    ApplyPopupSettings();
    // 33. The favourites.
    try {
        favoTree_.LoadFromFile(settings_->CompanionFileName(".fav"));
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
    // 34. Renumbering by category comes with key binding and customisation.
    // 35.
    InitColorFmts();
    // 36.
    LoadEditorDefinitions();
    // 37.
    InitMemo();
    // 38.
    if (!hotKeys_)
        SetGlobalHotKeys(win::CreateGlobalHotKey(QGuiApplication::platformName().toStdString()));
    if (settings_->AutoClipHotKey != 0)
        RegisterClipHotKey(settings_->AutoClipHotKey);
    // 39.
    ApplyTrayOptions();
    // FormShow: the auto-save timer runs from the AutoSave setting.
    StartAutoSave();
    // 40.
    ApplyStayOnTop();
    // 41. The arguments, or the notebooks of the last exit, open once the event loop runs and
    // the window is drawn: a large notebook takes a while, during which the user sees the window
    // with its busy state.
    if (!targets.empty()) {
        // The first paint already shows the busy state the loads keep.
        BeginBusy("読込中..."_sj);
        RunWhenPainted([this, startFolder, targets] {
            try {
                OpenParams(startFolder, targets);
            } catch (...) {
                pages_->DropPreload();
                EndBusy({});
                throw;
            }
            pages_->DropPreload();
            EndBusy({});
        });
    } else if (settings_->SysOptions.Contains(TSysOption::eSYS_FILERELOAD)) {
        RunWhenPainted([this] { WMLoadExit(); });
    }
    // 42. The input method is the desktop's.
    // 43.
    WriteWikiFiles();
    BindLinkServices();
    // 44.
    RebuildMacroPopup();
    UpdateAllStatus();
}

void TfrmOrrelin::RunWhenPainted(std::function<void()> work)
{
    if (painted_ || !isVisible() || isMinimized()) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
        return;
    }
    afterPaint_.push_back(std::move(work));
    // A window the desktop does not draw (on another workspace, say) still gets its files.
    QTimer::singleShot(kPaintWaitMs, this, vcl::GuardedSlot([this] { RunAfterPaint(); }));
}

void TfrmOrrelin::RunAfterPaint()
{
    painted_ = true;
    for (std::function<void()>& work : std::exchange(afterPaint_, {}))
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// A file that cannot be read is reported and the definitions read up to the fault are kept; the
// standard definition is added when none is left. Nothing is written back here: a file read only
// in part is kept aside before the list is first saved over it.
void TfrmOrrelin::LoadEditorDefinitions()
{
    T_PropList& definitions = pages_->EditorDefinitions();
    try {
        definitions.LoadFromFile(settings_->CompanionFileName(".edt"));
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
    PrepareStartupDefinitions(definitions);
}

void TfrmOrrelin::CreatePageControl()
{
    pages_ = new T_PageControl(*settings_, pnlPages_);
    pages_->setObjectName(QStringLiteral("Pages"));
    pnlPages_->layout()->addWidget(pages_);
    pages_->setFocusPolicy(Qt::NoFocus);
    pages_->setVisible(false);
    pages_->OnBusyStart = [this](T_PageControl*, const std::string& text) { PageBusyStart(text); };
    pages_->OnBrowserChange = [this](T_PageControl*) { PageBrowserChange(); };
    pages_->OnActiveStatusText = [this](T_PageControl*, const std::string& text) { PageActiveStatusText(text); };
    clipboardUnread_ =
        std::make_unique<vcl::TClipboardUnreadHandler>([this](const std::string& text) { SetStatusText(-1, text); });
    pages_->OnCaretMove = [this](T_PageControl*) { PagePositionChange(); };
    pages_->OnChange = [this](vcl::TPageControl*) { PagesChange(); };
    pages_->OnBusyEnd = [this](T_PageControl*, const std::string& text) { PageBusyEnd(text); };
    pages_->OnOpenLink = [this](T_PageControl*, const std::string& target) { PageOpenLink(target); };
    pages_->OnNoteChange = [this](T_PageControl*) { PageSheetChange(); };
    pages_->OnOverwriteChange = [this](T_PageControl*) { PageModeChange(); };
    pages_->OnPageRemoved = [this](T_CustomPageControl*) { PagesHiddenRefresh(); };
    pages_->OnStatusText = [this](T_PageControl*, const std::string& text) { PageStatusText(text); };
    pages_->OnNodeChange = [this](T_PageControl*) { PageNodeChange(); };
    pages_->OnCommandDone = [this](T_PageControl*) { PageCommandDone(); };
    // A runnable attachment the user chose to save goes through the window's save dialog.
    pages_->OnChooseSaveAttachment = [this](TfraPage*, const std::string& name, std::string& fileName) {
        return ChooseSaveFile("名前を付けて保存"_sj, name, fileName);
    };
    pages_->OnChooseAttachFiles = [this](TfraPage* page, std::vector<std::string>& files) {
        return ChooseAttachFiles(*page, files);
    };
    pages_->OnOpenWith = [this](const std::string& path) { return OpenWith(path); };
}

void TfrmOrrelin::ApplyNodeIconImage()
{
    const int iconNum = settings_->IconNum;
    // A number outside the icon order (a damaged settings file) keeps the first icon.
    const int entry = iconNum >= 0 && iconNum < static_cast<int>(std::size(kNodeIconOrder)) ? kNodeIconOrder[iconNum]
                                                                                           : kNodeIconOrder[0];
    (*actions_)["acNodeIcon"].SetImageIndex(entry + kNodeIconImageBase);
}

TfraPage* TfrmOrrelin::ActivePage() const
{
    return pages_ && !pages_->isHidden() ? pages_->GetActivePage() : nullptr;
}

T_NoteSheet* TfrmOrrelin::ActiveNoteSheet() const
{
    return ActivePage() ? pages_->GetActiveSheet() : nullptr;
}

} // namespace orrelin
