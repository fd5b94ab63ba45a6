// The file side of the file-tab control: notebooks opened into tabs, new and imported notebooks,
// the session lines that bring the tabs back at the next start, tab groups, the program's
// temporary folder and the view settings of every page.

#include "pages/PageControl.h"

#include "myVCL/TabGroup.h"
#include "pages/BrowserView.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/NotebookFile.h"
#include "pages/Page.h"
#include "pages/PageProps.h"
#include "pages/TreeImages.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/FontFaces.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateFolders.h"
#include "storage/IniFile.h"
#include "storage/NotebookPreload.h"
#include "storage/ui/TreeInitApply.h"
#include "storage/ui/TreeViewEx.h"
#include "myVCL/ui/ListView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QMetaObject>
#include <QTabBar>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

// Opens, creates and imports notebooks as tabs, and records the open tabs as session lines or tab
// groups that bring them back later. Session lines, tab groups and recovered work files go through
// OpenFile, which reuses the tab of a file already open or adds one, makes it active, and removes
// it when loading fails. The restoring methods depend on this: after a successful call they take
// the active page as the one to give its stored state. A preload helps only when it is started
// before the OpenFile for the same file. The temporary folder is created at the first request and
// then kept.
void SetViewColors(QWidget& widget, vcl::TColor back, vcl::TColor fore)
{
    QPalette palette = widget.palette();
    // A colour that converts to an invalid QColor leaves the palette's present entry in place, so
    // background and text can be overridden independently of each other.
    if (const QColor color = vcl::ToQColor(back); color.isValid())
        palette.setColor(QPalette::Base, color);
    if (const QColor color = vcl::ToQColor(fore); color.isValid())
        palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

// The absolute index of the tree's selected node, 0 when none is selected.
int SelectedIndexOf(const T_TreeViewEx& tree)
{
    const vcl::TTreeNode* selected = tree.Selected();
    return selected ? selected->AbsoluteIndex() : 0;
}

} // namespace

// Folds the path into 16 bits, one byte at a time, starting from 0. For "ab" the first byte gives
// 0 ^ 97 = 97, the second 97 ^ (194 + 98) = 325. TempFolderPrefix puts the result into folder
// names that SweepAbandonedFolders looks for later, so a change here would stop folders made
// earlier from matching.
uint16_t TempFolderHash(std::string_view path)
{
    unsigned h = 0;
    // The cast keeps Shift_JIS bytes above 127 positive, so the hash does not depend on whether
    // char is signed. The mask in each round keeps h within 16 bits.
    for (const char c : path)
        h = (h ^ (2 * h + static_cast<unsigned char>(c))) & 0xFFFF;
    return static_cast<uint16_t>(h);
}

// Packs the fields as Name=value items into one comma text. Notes is itself a comma text, and the
// outer CommaText quotes it, so RestoreLine has to unpack twice: first the line, then the value of
// Notes. The names must match those RestoreLine asks for.
std::string SessionLineText(const R_SessionLine& line)
{
    vcl::TStringList items;
    items.Add("FileName=" + line.FileName);
    items.Add("ReadOnly=" + std::string(line.ReadOnly ? "1" : "0"));
    items.Add("TreeVisible=" + std::string(line.TreeVisible ? "1" : "0"));
    items.Add("Notes=" + line.Notes);
    items.Add("ActiveNote=" + vcl::IntToStr(line.ActiveNote));
    items.Add("ActivePage=" + std::string(line.ActivePage ? "1" : "0"));
    return items.CommaText();
}

// Opening -------------------------------------------------------------------------------------------

int T_PageControl::OpenFile(const std::string& fileName, bool readOnly, bool force)
{
    int index = -1;
    for (int i = 0; i < PageCount(); ++i) {
        const TfraPage* page = GetPage(i);
        // Untitled pages have an empty FileName and are passed over, so they cannot match a file
        // that is being opened.
        if (page && !page->FileName.empty() && vcl::SameFileName(page->FileName, fileName)) {
            index = i;
            break;
        }
    }

    TfraPage* page = nullptr;
    std::unique_ptr<T_PreloadedNotebook> preloaded;
    if (index < 0) {
        page = AddPage(vcl::ExpandFileName(fileName));
        index = page->GetPageIndex();
        // The preload is used for a newly added tab only, and only when its name equals the page's
        // expanded path. A preload of another file stays for a later call. Once taken it is
        // dropped, so that a later load reads the file itself.
        if (preload_ && preload_->FileName() == page->FileName) {
            preloaded = preload_->Take(page->FileName, sysOptions_, TfraPage::RootTitle());
            preload_.reset();
        }
    } else {
        page = GetPage(index);
        // The tab comes to the front before the early returns below, so a result of 0 still leaves
        // the requested notebook active. RestoreLine and OpenTabGroup count on that.
        SetActivePageIndex(index);
        if (!force) {
            if (!page->FileChangedOnDisk())
                return 0;
            // The question is asked only when both sides changed, the file on disk and the page.
            // An unmodified page is read again without asking.
            if (page->Modified() &&
                ShowMessageDlg("ファイルが更新されています。\r\n変更を破棄して読み直しますか？"_sj, vcl::mtWarning,
                               vcl::mbYesNo.ToBits()) != vcl::mrYes)
                return 0;
        } else {
            page->Tree()->ResetRoot(TfraPage::RootTitle());
        }
    }

    SetActivePageIndex(index);
    bool loaded = false;
    try {
        loaded = page->LoadFile(page->FileName, preloaded.get());
    } catch (...) {
        DeletePage(page->GetPageIndex());
        throw;
    }
    if (!loaded) {
        DeletePage(page->GetPageIndex());
        return -1;
    }
    // The flag is only ever added here: a page that is read-only after loading stays so even when
    // the caller passed false.
    if (!page->GetState(TfraPage::kStateReadOnly))
        page->SetState(TfraPage::kStateReadOnly, readOnly);
    DoChange();
    // Told once the open is through, so that the notebook shows first and a session being
    // restored finishes before a second tab opens.
    QMetaObject::invokeMethod(
        this, vcl::GuardedSlot([this, notebook = page->FileName] { OfferLeftWorkFile(notebook); }),
        Qt::QueuedConnection);
    return 1;
}

// Looks for the work file of an interrupted save beside the notebook. One that cannot be read to
// its end is only reported; a whole one can be kept under a new name and opened in a tab.
// Answering no leaves the work file where it is.
void T_PageControl::OfferLeftWorkFile(const std::string& notebook)
{
    std::optional<R_LeftWorkFile> left;
    {
        // A large work file takes a moment to read through.
        const vcl::TWaitCursor wait;
        left = FindLeftWorkFile(notebook);
    }
    if (!left)
        return;
    const std::string found = "\r\n\r\n　"_sj + left->FileName + "\r\n　（"_sj + FileTimeText(left->LastWriteTime) +
                              " に書き込まれたもの）\r\n\r\n"_sj;
    if (!left->Whole) {
        ShowMessageDlg("ノート \""_sj + notebook + "\" の横に、途中で止まった保存の作業ファイルが残っています。"_sj + found +
                           "このファイルは書き込みの途中で止まったため、ノートとして最後まで読み込めません。"
                           "ノートは保存が止まる前のままです。\r\n作業ファイルはそのまま残します"
                           "（このノートを次に保存すると消えます）。"_sj,
                       vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
        return;
    }
    // Cuts the four characters of ".$$$" off the end, so "memo.dat.$$$" becomes "memo.dat", and
    // builds the name shown in the question from the rest and the write time. The work file's name
    // must end in that suffix, as the length is subtracted without a test.
    const std::string keptName = vcl::ExtractFileName(RecoveredName(
        left->FileName.substr(0, left->FileName.size() - std::string_view(".$$$").size()), left->LastWriteTime));
    const std::string question =
        "ノート \""_sj + notebook + "\" の保存が途中で止まったときの作業ファイルが残っています。"_sj + found +
        "このファイルはノートとして最後まで読み込めます。ノートより新しい内容かもしれません。\r\n\""_sj + keptName +
        "\" という名前にして開きますか？\r\n\r\n"
        "「いいえ」では作業ファイルをそのまま残します（このノートを次に保存すると消えます）。"_sj;
    if (ShowMessageDlg(question, vcl::mtConfirmation, vcl::mbYesNo.ToBits()) != vcl::mrYes)
        return;
    // Opens the name that KeepLeftWorkFile returns, not the one shown in the question. As with
    // other opens, this queues a further look for a work file, now beside the recovered notebook.
    OpenFile(KeepLeftWorkFile(*left), false, false);
}

// Replaces an earlier preload, used or not. The options and root title are the same ones OpenFile
// hands to Take.
void T_PageControl::PreloadFile(const std::string& fileName)
{
    preload_ = std::make_unique<T_NotebookPreload>(fileName, sysOptions_, TfraPage::RootTitle());
}

void T_PageControl::DropPreload() { preload_.reset(); }

void T_PageControl::NewFile()
{
    TfraPage* page = AddPage("");
    page->SetUserIcons(nullptr);
    page->Tree()->ResetRoot(TfraPage::RootTitle());
    SetActivePageIndex(page->GetPageIndex());
    // The icon file is optional: a missing, unreadable or throwing one leaves the page with the
    // null icons set above, and the new notebook opens all the same.
    const std::string& iconFile = settings_.NewFileUserIcon;
    if (!iconFile.empty() && win::FileExists(iconFile)) {
        try {
            const QImage bitmap(win::SjisToQString(iconFile));
            if (!bitmap.isNull())
                page->SetUserIcons(&bitmap);
        } catch (...) {
        }
    }
    page->SetState(TfraPage::kStateListVisible, sysOptions_.Contains(TSysOption::eSYS_VISIBLELIST));
    // Nothing of a new notebook needs saving yet.
    page->SetState(TfraPage::kStateModified, false);
    DoChange();
}

// Imports into a fresh untitled tab. Node types other than text and RTF leave the tree's default
// document type alone. If the import throws, the half-filled tab is removed before the exception
// goes on to the caller.
void T_PageControl::ImportToNewPage(const R_Export& options)
{
    TfraPage* page = AddPage("");
    if (options.NodeType == TNodeType::eNODE_TXT)
        page->Tree()->SetDefaultDocType(T_TreeNode::kDocTxt);
    else if (options.NodeType == TNodeType::eNODE_RTF)
        page->Tree()->SetDefaultDocType(T_TreeNode::kDocRtf);
    SetActivePageIndex(page->GetPageIndex());
    // Draws the empty page at once, as the import below runs within this call and a queued paint
    // would have to wait for the event loop.
    page->repaint();
    page->OnImportEvent = [this](int counter, int total) {
        if (OnStatusText)
            OnStatusText(this, vcl::Format("%d / %d", {counter, total}));
        if (OnImportProgress)
            OnImportProgress(counter, total);
    };
    // The token and the progress handler must be in place before ImportFile, which runs to its end
    // before returning.
    page->ExportCancelToken = ImportCancelToken;
    try {
        page->ImportFile(options);
        page->SetState(TfraPage::kStateListVisible, sysOptions_.Contains(TSysOption::eSYS_VISIBLELIST));
    } catch (...) {
        DeletePage(page->GetPageIndex());
        throw;
    }
}

// Leaves out pages whose saving is prohibited, while IsAnyEdited counts them. With one edited page
// that may not be saved, this gives false and IsAnyEdited true.
bool T_PageControl::IsAnyModified() const
{
    for (const TfraPage* page : AllPages()) {
        if (page->GetState(TfraPage::kStateModified) && !page->SaveProhibited)
            return true;
    }
    return false;
}

bool T_PageControl::IsAnyEdited() const
{
    const auto pages = AllPages();
    return std::any_of(pages.begin(), pages.end(),
                       [](const TfraPage* page) { return page->GetState(TfraPage::kStateModified); });
}

// Session lines ----------------------------------------------------------------------------------

void T_PageControl::SaveSession(vcl::TStringList& lines) const
{
    // The old lines are kept aside because they come back at the end when no tab has a file name.
    // A session with only untitled tabs thus does not wipe the previous list.
    const std::string previous = lines.CommaText();
    lines.Clear();
    const int active = GetActivePageIndex();
    for (int i = 0; i < PageCount(); ++i) {
        TfraPage* page = GetPage(i);
        if (!page || page->FileName.empty())
            continue;
        R_SessionLine line;
        line.FileName = page->FileName;
        line.ReadOnly = page->GetState(TfraPage::kStateReadOnly);
        line.TreeVisible = page->GetState(TfraPage::kStateTreeVisible);
        vcl::TStringList notes;
        const T_NoteControl& tabs = *page->Notes();
        for (int j = 0; j < tabs.PageCount(); ++j) {
            const T_NoteSheet* sheet = tabs.GetSheet(j);
            if (sheet->Node())
                notes.Add((sheet->Locked() ? "1" : "0") + vcl::IntToStr(sheet->Node()->AbsoluteIndex()));
        }
        line.Notes = notes.CommaText();
        line.ActiveNote = tabs.GetActiveSheetIndex();
        line.ActivePage = i == active;
        lines.Add(SessionLineText(line));
    }
    if (lines.Count() == 0)
        lines.SetCommaText(previous);
}

// Opens the lines in order and activates the marked tab only after the last one, since each
// OpenFile brings its own tab to the front. If several lines are marked, the last that opened
// wins. Missing files are collected and reported in one message at the end instead of stopping the
// loop.
void T_PageControl::RestoreSession(const vcl::TStringList& lines)
{
    int activate = -1;
    std::vector<std::string> missing;
    vcl::TStringList items;
    for (int i = 0; i < lines.Count(); ++i) {
        items.SetCommaText(lines[i]);
        const std::string fileName = items.Values("FileName");
        if (!fileName.empty() && !win::FileExists(fileName)) {
            missing.push_back(fileName);
            continue;
        }
        // The tab a line opened is known exactly, whatever lines before it failed or named a
        // file that was open already.
        if (RestoreLine(items) == 1)
            activate = GetActivePageIndex();
    }
    if (activate >= 0 && activate < PageCount())
        ActivateIndex(activate);
    ShowTree();
    if (!missing.empty()) {
        std::string text = "前回開いていたファイルが見つかりません。"_sj;
        for (const std::string& name : missing)
            text += "\r\n" + name;
        ShowMessageDlg(text, vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
    }
}

// 1 the line's tab is to be the active one, 0 another tab, -1 nothing was opened.
int T_PageControl::RestoreLine(const vcl::TStringList& items)
{
    const int result = items.Values("ActivePage") == "1" ? 1 : 0;
    const std::string fileName = items.Values("FileName");
    if (fileName.empty() || !win::FileExists(fileName))
        return -1;
    if (OpenFile(fileName, items.Values("ReadOnly") == "1", false) < 0)
        return -1;
    TfraPage* page = GetActivePage();
    if (!page)
        return -1;
    // Only an explicit "0" hides the tree. A line without the entry yields an empty value and
    // keeps the page's own state.
    if (items.Values("TreeVisible") == "0")
        page->SetState(TfraPage::kStateTreeVisible, false);

    T_TreeViewEx& tree = *page->Tree();
    vcl::TStringList notes;
    notes.SetCommaText(items.Values("Notes"));
    T_TreeNode* unlocked = nullptr;
    // Runs from the last entry to the first, so the earliest unlocked entry is the one left in
    // unlocked. For "012,17,020" the nodes 20, 7 and 12 are shown in that order, and 12 remains.
    for (int j = notes.Count() - 1; j >= 0; --j) {
        const std::string& item = notes[j];
        if (item.size() < 2)
            continue;
        const int index = vcl::StrToIntDef(std::string_view(item).substr(1), -1);
        // The notebook may have fewer nodes than when the session was written, so indexes outside
        // the tree are skipped, as are entries whose number cannot be read.
        if (index < 0 || index >= tree.Items().Count())
            continue;
        T_TreeNode* node = T_TreeViewEx::AsNode(tree.Items().Item(index));
        page->ShowNode(node, true);
        if (item[0] == '0')
            unlocked = node;
    }
    T_NoteControl& tabs = *page->Notes();
    // The lock is cleared after the loop, when the sheets have all been shown, and on one sheet
    // only.
    if (unlocked) {
        if (const int index = tabs.IndexOfNode(unlocked); index >= 0)
            tabs.GetSheet(index)->SetFlag(T_NoteSheet::kFlagLocked, false);
    }
    const int activeNote = vcl::StrToIntDef(items.Values("ActiveNote"), 0);
    if (activeNote >= 0 && activeNote < tabs.PageCount())
        tabs.SelectSheet(activeNote);
    if (vcl::TTreeNode* selected = tree.Selected())
        tree.MakeVisible(selected);
    return result;
}

// Does nothing for the page that is already active, which spares a needless switch.
void T_PageControl::ActivateIndex(int index)
{
    if (index != GetActivePageIndex())
        SetActivePageIndex(index);
}

// Tab groups ---------------------------------------------------------------------------------------

void T_PageControl::SaveTabGroup(T_TabGroup& group) const
{
    group.Clear();
    group.Title.clear();
    const TfraPage* active = GetActivePage();
    group.ActivePage = active && !active->FileName.empty() ? GetActivePageIndex() : 0;
    int untitledBefore = 0;
    for (int i = 0; i < PageCount(); ++i) {
        const TfraPage* page = GetPage(i);
        if (!page)
            continue;
        if (page->FileName.empty()) {
            if (i < group.ActivePage)
                ++untitledBefore;
            continue;
        }
        T_TabItem* item = group.Add();
        item->FileName = page->FileName;
        item->ReadOnly = page->GetState(TfraPage::kStateReadOnly);
        item->ReadFile = page->SaveProhibited;
        item->SelectedIndex = SelectedIndexOf(*page->Tree());
        item->TreeVisible = page->GetState(TfraPage::kStateTreeVisible);
    }
    group.ActivePage -= untitledBefore;
}

// Opens the items one after another and carries on past those that are missing, fail or throw. The
// tab to activate is counted from the number of tabs present at the start.
void T_PageControl::OpenTabGroup(const T_TabGroup& group)
{
    if (group.Count() == 0)
        return;
    const int base = PageCount();
    int position = group.ActivePage;
    for (int j = 0; j < group.Count(); ++j) {
        const T_TabItem& item = *group.GetItem(j);
        bool failed = true;
        if (win::FileExists(item.FileName)) {
            try {
                if (OpenFile(item.FileName, item.ReadOnly, false) >= 0) {
                    failed = false;
                    // Prohibits saving where the item says so, but does not lift a prohibition
                    // that the page already has after opening.
                    if (TfraPage* page = GetActivePage(); page && !page->SaveProhibited)
                        page->SetState(TfraPage::kStateSaveProhibited, item.ReadFile);
                }
            } catch (...) {
            }
        }
        if (!failed)
            continue;
        // A failed item leaves no tab, so a wanted position behind it moves up: position 2 becomes
        // 1 when item 0 fails. When the wanted item itself fails, the position falls back to 0,
        // and later failures no longer change it.
        if (j == position)
            position = 0;
        else if (j < position)
            --position;
    }
    if (position != -1 && base + position < PageCount())
        ActivateIndex(base + position);
    ShowTree();
}

// The temporary folder -----------------------------------------------------------------------------

std::string T_PageControl::TempFolderPrefix(const std::string& programPath)
{
    const std::string program = programPath.empty() ? win::QStringToSjis(QCoreApplication::applicationFilePath()) : programPath;
    const std::string withoutExt = vcl::ChangeFileExt(program, "");
    std::string prefix = vcl::ExtractFileName(withoutExt);
    if (prefix.empty())
        prefix = "Orrelin";
    return prefix + "." + vcl::IntToHex(TempFolderHash(withoutExt), 4) + ".";
}

// Returns the sum of both sweeps, the program's own folders and those of the browser view. The
// path must be the one GetTempFolder uses, or the prefixes differ and nothing matches.
int T_PageControl::SweepAbandonedFolders(const std::string& programPath)
{
    return win::SweepPrivateFolders(TempFolderPrefix(programPath)) + win::SweepPrivateFolders(T_BrowserView::kArchivePrefix);
}

std::string T_PageControl::GetTempFolder(bool)
{
    // Base and prefix are read once. Changing TempFolderBase or ProgramPath after the first call
    // has no effect on the folder already made.
    if (!tempFolder_) {
        const QByteArray base = TempFolderBase.empty() ? win::PrivateFolderBase() : win::NativePath(TempFolderBase);
        tempFolder_ = std::make_unique<win::PrivateFolder>(base, TempFolderPrefix(ProgramPath));
    }
    return tempFolder_->Path();
}

// View settings ------------------------------------------------------------------------------------

void T_PageControl::ApplyViewSettings()
{
    const std::vector<TfraPage*> pages = AllPages();
    TfraPage* active = GetActivePage();
    const bool showsIcons = active && active->Tree()->Images() != nullptr;
    // The active page speaks for the others as to whether icons are shown now. Without an active
    // page only a changed icon size leads to the reload.
    if (treeSettings_->IconSize != appliedIconSize_ || (active && showsIcons != treeSettings_->IconVisible)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The images are loaded before they are handed out, as the pages receive a plain pointer
        // to the set that treeImages_ owns.
        if (treeSettings_->IconSize != appliedIconSize_)
            LoadTreeImages();
        for (TfraPage* page : pages) {
            page->SetTreeImages(treeSettings_->IconVisible ? treeImages_.get() : nullptr);
            page->Notes()->RefreshIcons();
        }
        QApplication::restoreOverrideCursor();
    }

    for (TfraPage* page : pages) {
        T_TreeViewEx& tree = *page->Tree();
        ApplyToTree(*treeSettings_, tree);
        tree.SetColor(settings_.TreeBackColor);
        tree.SetFontColor(settings_.TreeForeColor);
        tree.TreeForeColor = settings_.TreeForeColor;
        T_NodeListView& list = *page->List();
        ApplyToList(static_cast<const T_FontData&>(*treeSettings_), list);
        // The column captions are the window's, as every other header: set whole, since a font
        // taken over unchanged would still follow the list's.
        QFont header = font();
        header.setResolveMask(QFont::AllPropertiesResolved);
        list.header()->setFont(header);
        SetViewColors(list, settings_.ListBackColor, settings_.ListForeColor);
        list.viewport()->update();
        T_NoteControl& tabs = *page->Notes();
        tabs.SetCaretPosTab(richSettings_->CaretPosTab);
        tabs.SetEditMarks(richSettings_->EditMarks);
        tabs.SetTabWidth(richSettings_->NewTabSize);
        const vcl::TRect& border = richSettings_->BorderWidth;
        tabs.SetMargins(border.Left, border.Top, border.Right, border.Bottom);
        for (int i = 0; i < tabs.PageCount(); ++i) {
            T_NoteSheet* sheet = tabs.GetSheet(i);
            if (sheet->Node())
                sheet->SetCaption(sheet->Node()->Text());
        }
        ApplyTreeSettings(*page);
        tree.viewport()->update();
    }

    // The strip's own font: the node tabs, lists and panels inside keep the window's.
    auto* strip = findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!strip)
        return;
    QFont font = strip->font();
    font.setFamilies(vcl::FontFamilies(treeSettings_->FontName));
    // A size of 0 or less means that the strip keeps its present point size and only the family
    // changes.
    if (treeSettings_->FontSize > 0)
        font.setPointSize(treeSettings_->FontSize);
    strip->setFont(font);
    // The tabs grow with the font, so that no caption loses its descenders.
    SetTabHeight(TabHeightFor(font));
}

} // namespace orrelin
