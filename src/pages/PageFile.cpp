#include "pages/Page.h"

#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "myVCL/Rtf2text.h"
#include "myVCL/TextFileCodes.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/TreeImages.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "platform/win/HeldFileStatus.h"
#include "platform/win/MessageBoxFlags.h"
#include "storage/IniFile.h"
#include "storage/NotebookPreload.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <stdexcept>
#include <utility>
#include <vector>

namespace orrelin {

using namespace win::literals;

namespace {

std::vector<T_TreeNode*> NodesInTreeOrder(const T_TreeViewEx& tree)
{
    std::vector<T_TreeNode*> nodes;
    for (vcl::TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
        nodes.push_back(T_TreeViewEx::AsNode(n));
    return nodes;
}

} // namespace

uint8_t DocTypeFor(uint8_t newEditor, const TSysOptions& options)
{
    switch (newEditor) {
    case 1:
        return T_TreeNode::kDocRtf;
    case 2:
        return T_TreeNode::kDocTxt;
    default:
        return options.Contains(TSysOption::eSYS_DEFAULT_RTF) ? T_TreeNode::kDocRtf : T_TreeNode::kDocTxt;
    }
}

// What the node list shows after a load, by the notebook's VisibleListEx.
R_ListAtLoad ListAtLoad(uint8_t visibleListEx, const TSysOptions& options, bool listModeRoot)
{
    static constexpr int kIconOfValue[] = {2, 3, 4, 5, 6, 7, 8, 11};
    switch (visibleListEx) {
    case 1:
        return {false};
    case 2:
        return {true, 0};
    case 3:
        return {true, 3, -1, true};
    case 4:
        return {true, 2, -1, true};
    case 5:
        return {true, 6, -1, true};
    case 6:
        return {true, 7, -1, true};
    case 7:
        return {true, 8, -1, true};
    default:
        if (visibleListEx >= 8 && visibleListEx <= 15)
            return {true, 5, kIconOfValue[visibleListEx - 8], !listModeRoot};
        return {options.Contains(TSysOption::eSYS_VISIBLELIST), 0};
    }
}

// Loading ------------------------------------------------------------------------------------------

const std::string& TfraPage::RootTitle()
{
    static const std::string title = "ルート"_sj;
    return title;
}

bool TfraPage::LoadFile(const std::string& fileName, T_PreloadedNotebook* preloaded)
{
    inUseElsewhere_ = false;
    if (fileName.empty() || !win::PathExists(fileName)) {
        Trusted = true;  // made here
        tree_->ResetRoot(RootTitle());
        SetState(kStateListVisible, sysOptions_.Contains(TSysOption::eSYS_VISIBLELIST));
        return true;
    }
    // Only a regular file holds a notebook. A folder or a device taken for a new notebook would
    // look empty, and the user would learn of it only when no save could write it.
    if (!win::GetFileStatus(fileName)) {
        throw vcl::Exception((win::DirectoryExists(fileName) ? "フォルダはノートファイルとして開けません。\r\n"_sj
                                                              : "通常のファイルではないため、ノートファイルとして開けません。\r\n"_sj) +
                             fileName);
    }

    loadProblem_.clear();
    damageReported_ = false;
    // Nothing of the file runs until the load tells what it read.
    Trusted = false;
    fileDigest_.clear();
    HoldLoadedArea(nullptr);
    {
        T_ModifyLock lock(*this);
        T_TreeUpdate update(*tree_);
        if (tree_->Items().Count() == 0) {
            // The root is always a rich-text node.
            const uint8_t docType = tree_->DefaultDocType();
            tree_->SetDefaultDocType(T_TreeNode::kDocRtf);
            tree_->ResetRoot(RootTitle());
            tree_->SetDefaultDocType(docType);
        } else {
            // Only a new page takes a read made before it existed.
            preloaded = nullptr;
        }
        repaint();

        int result = ReadNotebook(fileName, preloaded);
        if (result == kLoadCancelled)
            return false;
        if (result == kLoadNotNotebook) {
            result = LoadXmlNotebook(fileName);
            if (result == kLoadCancelled)
                return false;
            if (result == kLoadNotNotebook)
                throw vcl::Exception("この形式のファイルは読み込めません。\r\n"_sj + fileName);
        }
        TakeReadOnlyState(fileName);
    }
    // The record is compared with the bytes the load took, not with the file as it is by now.
    Trusted = trust_.IsTrusted(fileName, fileDigest_);

    if (vcl::TTreeNode* root = tree_->Items().GetFirstNode())
        root->SetExpanded(true);
    if (T_NoteSheet* active = notes_->GetActiveSheet())
        active->SetNode(nullptr);
    vcl::TTreeNode* current = tree_->CurrentNode() ? tree_->CurrentNode() : tree_->Items().GetFirstNode();
    ShowLoadedNode(T_TreeViewEx::AsNode(current));

    if (sysOptions_.Contains(TSysOption::eSYS_SAVELINEMARK) && !sysOptions_.Contains(TSysOption::eSYS_KEEPLINEMARK)) {
        for (int i = 0; i < notes_->PageCount(); ++i) {
            T_NoteSheet* sheet = notes_->GetSheet(i);
            T_TreeNode* node = sheet->Node();
            if (node && node->DocType == T_TreeNode::kDocTxt) {
                for (const int32_t line : node->LineMarks)
                    sheet->PlainEditor().SetRowMark(line, true);
            }
        }
    }

    ApplyVisibleListEx();
    const uint8_t dateEx = fileProp_.VisibleDateEx;
    notes_->SetDatePanelVisible(dateEx == 2 || (dateEx != 1 && sysOptions_.Contains(TSysOption::eSYS_VISIBLEDATE)));

    RecordFileStamp();
    readStamp_ = fileStamp_;
    tree_->viewport()->update();
    SetState(kStateModified, false);

    if (inUseElsewhere_)
        TellInUseElsewhere(fileName);
    if (!loadProblem_.empty())
        ReportDamage(fileName, loadProblem_);
    return true;
}

namespace {

// Whether `fileName` is no longer the file a page last read or wrote, as `stamp` and `digest`
// record it: another time, size or inode, or other bytes. False without a record.
bool RewrittenSince(const std::string& fileName, const std::optional<R_FileStamp>& stamp, const std::string& digest)
{
    if (fileName.empty() || !stamp)
        return false;
    if (RecordFileStamp(fileName) != stamp)
        return true;
    // The same size and time can hide a rewrite within the grain of the file system's clock.
    return !digest.empty() && T_NotebookTrust::FileDigest(fileName) != digest;
}

} // namespace

void TfraPage::ReportDamage(const std::string& fileName, const std::string& problem)
{
    // Whatever was read stays for reading; saving it would replace the file with a part of it.
    SetState(kStateSaveProhibited, true);
    SetState(kStateReadOnly, true);
    damageReported_ = true;
    // A file another program rewrote since the page read it is not damaged: the page holds the
    // user's edits of it, which the user keeps under another name.
    const std::string text =
        fileName == FileName && RewrittenSince(FileName, readStamp_, fileDigest_)
            ? "読み込みの後でファイルが他のプログラムによって書き換えられたため、\""_sj + fileName +
                  "\" に上書き保存できません。表示しているのはあなたが編集した内容です。"
                  "残すには「ファイル → 名前を付けて保存」で別の名前で保存してください。\r\n"
                  "ファイルは壊れていません。このノートは読み取り専用になりました。"
                  "ファイルから読めなくなった本文や添付ファイルは、別の名前で保存するときに示します。"_sj
            : "ファイル \""_sj + fileName + "\" は壊れています。\r\n"_sj +
                  "読み込めた部分を読み取り専用で表示します。上書き保存はできません。\r\n\r\n"_sj + problem;
    ShowMessageDlg(text, vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
}


T_BodyStore::FinishedHandler TfraPage::BodiesReadHandler(const std::string& fileName)
{
    // A body the file lost after the load makes the notebook as damaged as a load cut short.
    return [page = QPointer<TfraPage>(this), fileName](const std::string& problem) {
        if (problem.empty())
            return;
        QMetaObject::invokeMethod(
            qApp,
            vcl::GuardedSlot([page, fileName, problem] {
                // A save that met the loss first has told the user already; a page saved under
                // another name since holds nothing of this file any more.
                if (page && !page->damageReported_ && page->FileName == fileName)
                    page->ReportDamage(fileName, problem);
            }),
            Qt::QueuedConnection);
    };
}

int TfraPage::ReadNotebook(const std::string& fileName, T_PreloadedNotebook* preloaded)
{
    shareLock_.Close();

    T_NoteFile ownFile;
    int nodesRead = 0;
    int result = kLoadOk;
    std::exception_ptr error;
    std::optional<win::FileStatus> loadedStatus;
    if (preloaded) {
        // The nodes read while the window was built take the new root's place.
        tree_->TakeRoot(preloaded->Nodes());
        preloaded->OnBodiesRead(BodiesReadHandler(fileName));
        nodesRead = preloaded->NodesRead;
        result = preloaded->Result;
        error = preloaded->Error;
        loadedStatus = preloaded->LoadedStatus;
    } else {
        ownFile.OnPassword = OnPassword;
        ownFile.OnNodeRead = [&nodesRead](T_TreeNode&) { ++nodesRead; };
        ownFile.HoldAttachmentArea = true;
        // The bodies stay in the file until a node needs one or the reader thread has fetched
        // them: the notebook shows without waiting for all of them.
        ownFile.OnBodiesRead = BodiesReadHandler(fileName);
        loadedStatus = win::GetFileStatus(fileName);
        T_TreeNode* root = T_TreeViewEx::AsNode(tree_->Items().GetFirstNode());
        try {
            result = ownFile.LoadFromFile(fileName, root, sysOptions_, false);
        } catch (...) {
            error = std::current_exception();
        }
    }
    const T_NoteFile& file = preloaded ? preloaded->File : ownFile;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const vcl::Exception& e) {
            // A file that could not be read at all fails the load; one that broke after some
            // nodes opens with what was read.
            if (nodesRead == 0)
                throw;
            loadProblem_ = e.Message();
            result = kLoadOk;
        }
    }
    if (result == kLoadNotNotebook && nodesRead > 0) {
        loadProblem_ = "ノードの記録が壊れています。"_sj;
        result = kLoadOk;
    }
    if (result < 0)
        return result;
    if (loadProblem_.empty())
        loadProblem_ = file.Damage;
    fileDigest_ = file.LoadDigest;
    HoldLoadedArea(file.LoadedArea);

    AttachCount = file.AttachCount;
    Version = file.Version;
    TakeHeader(file);
    const int dueToday = fileProp_.NotifyLimitToday ? file.LimitTodayCount : 0;
    const int overdue = fileProp_.NotifyLimitOut ? file.LimitOutCount : 0;

    TakeReadOnlyState(fileName);
    const bool lockWanted = !ReadOnlyFile && (sysOptions_.Contains(TSysOption::eSYS_SHAREOPEN) || AttachCount > 0);
    if (lockWanted)
        OpenShareLock();
    // Another copy may have taken the lock since the test: the file is then as read-only.
    if (inUseElsewhere_)
        TakeReadOnlyState(fileName);
    if (!lockWanted || inUseElsewhere_)
        fileLock_.Unlock();
    if (AttachCount > 0 && loadProblem_.empty()) {
        // The area the load found is this file's while nobody wrote it since.
        const std::optional<win::FileStatus> status = win::GetFileStatus(fileName);
        const bool unchanged = status && loadedStatus && win::SameFileState(*status, *loadedStatus);
        loadProblem_ = AttachmentDamage(unchanged ? file.AttachmentAreaStart : -1);
    }

    notes_->SetModified(false);
    if (T_NoteSheet* active = notes_->GetActiveSheet())
        active->SetNode(T_TreeViewEx::AsNode(tree_->Selected()));

    if (sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH))
        RestoreTreePosition();

    if (sysOptions_.Contains(TSysOption::eSYS_KEEPNODE)) {
        if (sysOptions_.Contains(TSysOption::eSYS_KEEPFIXEDTAB))
            ReopenKeptTabs();
        ShowLoadedNode(tree_->GetSavedSelection());
    }

    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this, dueToday, overdue] { WMLoadNotice(dueToday, overdue); }),
                              Qt::QueuedConnection);
    notes_->SetModified(false);
    return kLoadOk;
}

int TfraPage::LoadXmlNotebook(const std::string& fileName)
{
    T_NoteFile file;
    file.OnPassword = OnPassword;
    const int result = file.LoadXmlFile(fileName, T_TreeViewEx::AsNode(tree_->Items().GetFirstNode()));
    if (result < 0)
        return result;
    fileDigest_ = file.LoadDigest;
    Version = file.Version;
    Password = file.Verifier;
    PasswordHint = file.PasswordHint;
    T_FontData richFont = notes_->Font();
    richFont.FontCharset = file.RichFont.FontCharset;
    if (!file.RichFont.FontName.empty())
        richFont.FontName = file.RichFont.FontName;
    if (file.RichFont.FontSize != 0)
        richFont.FontSize = file.RichFont.FontSize;
    notes_->SetFont(richFont);
    SetState(kStateRichWordWrap, file.WordWrap);
    notes_->SetModified(false);
    return result;
}

void TfraPage::TakeHeader(const T_NoteFile& file)
{
    fileProp_.IconMenuVisible = file.IconMenuVisible;
    fileProp_.IconNames = file.IconNames;
    keepTreeAlignTop_ = file.KeepTreeAlignTop;
    keepTreeHeight_ = file.KeepTreeHeight;
    keepTreeWidth_ = file.KeepTreeWidth;
    fileProp_.MarkSave = file.MarkSave;
    fileProp_.NewEditor = file.NewEditor;
    if (sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH)) {
        TakeListColumns(file.NodeViewColumn);
        SetSize(kSizeListHeight, file.NodeViewHeight);
    }
    fileProp_.NotifyLimitOut = file.NotifyLimitOut;
    fileProp_.NotifyLimitToday = file.NotifyLimitToday;
    Password = file.Verifier;
    PasswordHint = file.PasswordHint;
    list_->IconNames = fileProp_.IconNames;
    notes_->SetFont(file.RichFont);
    tree_->SetDefaultExt(file.DefaultExt);
    tree_->SetDefaultIcon(file.DefaultIcon);
    tree_->IconFilter = file.DrawIconNum;
    tree_->RecountIconFilter();
    tree_->NewTitleIsDateFormat = file.IsDateTimeFormat;
    tree_->NewTitle = file.NewNodeName;
    SetUserIconBitmap(file.UserIcon);
    SetState(kStateRichWordWrap, file.WordWrap);
    fileProp_.VisibleDateEx = file.VisibleDateEx;
    fileProp_.VisibleListEx = file.VisibleListEx;
    tree_->SetDefaultDocType(DocTypeFor(fileProp_.NewEditor, sysOptions_));
}

void TfraPage::GiveHeader(T_NoteFile& file)
{
    file.DefaultExt = tree_->DefaultExt();
    file.DefaultIcon = tree_->DefaultIcon();
    file.DrawIconNum = tree_->IconFilter;
    file.IconMenuVisible = fileProp_.IconMenuVisible;
    file.IconNames = fileProp_.IconNames;
    file.IsDateTimeFormat = tree_->NewTitleIsDateFormat;
    file.KeepTreeAlignTop = keepTreeAlignTop_;
    // Only the side the tree uses now is stored.
    if (GetState(kStateTreeTop))
        file.KeepTreeHeight = keepTreeHeight_ != 0 ? keepTreeHeight_ : GetSize(kSizeTreeHeight);
    else
        file.KeepTreeWidth = keepTreeWidth_ != 0 ? keepTreeWidth_ : GetSize(kSizeTreeWidth);
    file.MarkSave = fileProp_.MarkSave;
    file.NewEditor = fileProp_.NewEditor;
    file.NewNodeName = tree_->NewTitle;
    file.NodeViewColumn = ListColumnText();
    file.NodeViewHeight = GetSize(kSizeListHeight);
    file.NotifyLimitOut = fileProp_.NotifyLimitOut;
    file.NotifyLimitToday = fileProp_.NotifyLimitToday;
    file.Verifier = Password;
    file.PasswordHint = PasswordHint;
    const T_FontData richFont = notes_->Font();
    file.RichFont.FontCharset = richFont.FontCharset;
    file.RichFont.FontName = richFont.FontName;
    file.RichFont.FontSize = richFont.FontSize;
    file.UserIcon = userIconBitmap_;
    file.VisibleDateEx = fileProp_.VisibleDateEx;
    file.VisibleListEx = fileProp_.VisibleListEx;
    file.WordWrap = GetState(kStateRichWordWrap);
    file.Version = Version;
}

void TfraPage::TakeReadOnlyState(const std::string& fileName)
{
    // Decided by the permission bits for this user, as the read-only attribute would be: a
    // trial open for writing would succeed for the superuser on every file. A file that another
    // copy of the program holds locked (OpenShareLock) cannot be written either, as a file
    // another program holds open without sharing its writes.
    if (!inUseElsewhere_ && !fileLock_.Holds(fileName))
        inUseElsewhere_ = win::LockedElsewhere(fileName);
    ReadOnlyFile = IsReadOnlyNotebook(fileName) || inUseElsewhere_;
    if (!ReadOnlyFile)
        return;
    SetState(kStateSaveProhibited, true);
    SetState(kStateReadOnly, true);
}

void TfraPage::TellInUseElsewhere(const std::string& fileName)
{
    ShowMessageDlg("ファイル \""_sj + fileName + "\" は他のプログラムで使用中です。\r\n読み取り専用で開きます。"_sj,
                   vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
}

void TfraPage::ShowLoadedNode(T_TreeNode* node)
{
    if (!node)
        return;
    {
        // The tree's own change notice would show the node a second time.
        T_TreeView::ChangeLock changeLock(*tree_);
        SyncLock sync(*this);
        tree_->SetSelected(node);
        notes_->ShowNodeActive(node);
        if (GetState(kStateListVisible))
            list_->SyncToNode(node);
    }
}

void TfraPage::RestoreTreePosition()
{
    SetState(kStateTreeTop, keepTreeAlignTop_);
    if (keepTreeAlignTop_)
        SetSize(kSizeTreeHeight, keepTreeHeight_);
    else
        SetSize(kSizeTreeWidth, keepTreeWidth_);
}

void TfraPage::ReopenKeptTabs()
{
    const auto keepIndexOf = [this](int tab) {
        const T_TreeNode* node = notes_->GetSheet(tab)->Node();
        return node ? node->KeepIndex : -1;
    };
    for (T_TreeNode* node : NodesInTreeOrder(*tree_)) {
        if (node->KeepIndex == -1)
            continue;
        ShowLoadedNode(node);
        int index = notes_->IndexOfNode(node);
        if (index < 0)
            continue;
        T_NoteSheet* sheet = notes_->GetSheet(index);
        sheet->SetFlag(T_NoteSheet::kFlagLocked, true);
        // Behind the rightmost tab of a node kept before this one.
        int target = 0;
        for (int i = 0; i < notes_->PageCount(); ++i) {
            if (i != index && keepIndexOf(i) != -1 && keepIndexOf(i) < node->KeepIndex)
                target = i + 1;
        }
        if (target > index)
            --target;
        if (target != index)
            sheet->SetPageIndex(target);
    }
    for (int i = 0; i < notes_->PageCount(); ++i) {
        T_NoteSheet* sheet = notes_->GetSheet(i);
        if (!sheet->Node() || !(sheet->Node()->StateFlags & T_TreeNode::kStateFixedTab)) {
            sheet->SetFlag(T_NoteSheet::kFlagLocked, false);
            break;
        }
    }
}

void TfraPage::WMLoadNotice(int dueToday, int overdue)
{
    std::string counts;
    if (dueToday > 0 && overdue > 0)
        counts = vcl::Format("　期限当日ノードが %d 個\r\n　期限切れノードが %d 個"_sj, {dueToday, overdue});
    else if (dueToday > 0)
        counts = vcl::Format("　期限当日ノードが %d 個"_sj, {dueToday});
    else if (overdue > 0)
        counts = vcl::Format("　期限切れノードが %d 個"_sj, {overdue});
    else
        return;
    ShowMessageDlg("以下のノードが見つかりました。\r\n\r\n"_sj + counts, vcl::mtInformation,
                   vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
}

void TfraPage::ApplyVisibleListEx()
{
    const R_ListAtLoad choice = ListAtLoad(fileProp_.VisibleListEx, sysOptions_, settings_.ListModeRoot);
    if (choice.Visible && fileProp_.VisibleListEx >= 2 && fileProp_.VisibleListEx <= 15)
        ShowList(choice.Mode, choice.WholeTree, choice.Icon);
    else
        SetState(kStateListVisible, choice.Visible);
}

// Saving -------------------------------------------------------------------------------------------

void TfraPage::SaveFile(const std::string& name, int backupCount, const std::string& backupFolder)
{
    const std::string fileName = name.empty() ? FileName : name;
    // Another copy of the program holds that file for writing.
    if (!fileLock_.Holds(fileName) && win::LockedElsewhere(fileName))
        throw vcl::Exception("ファイル \""_sj + fileName + "\" は他のプログラムで使用中のため、保存できません。"_sj);
    if (fileName == FileName)
        ConfirmOverwriteIfRewritten(fileName, fileStamp_);
    // Another program that writes the file from here on is asked about again before the new
    // file takes its place.
    const std::optional<R_FileStamp> atStart = orrelin::RecordFileStamp(fileName);

    // The tab a replace works in keeps its text: its node goes out as the replace found it.
    for (int i = 0; i < notes_->PageCount(); ++i)
        if (T_NoteSheet* sheet = notes_->GetSheet(i); !HeldByReplace(sheet))
            sheet->StoreText(true);
    if (sysOptions_.Contains(TSysOption::eSYS_SAVEKEEPNODE))
        StoreNodeStates();
    else
        StoreTabIndexes();
    // Attachments still in the old file are streamed from a copy of its attachment area, which
    // lies in the work folder.
    const std::string source = HoldForSave(fileName);
    // The file's lock stays until the new file holds its own: a copy of the program that opens
    // the notebook meanwhile finds it in use.
    shareLock_.Close();

    T_NoteFile file;
    file.OnPassword = OnPassword;
    GiveHeader(file);
    std::string backup;
    try {
        backup = SaveNotebookWithBackupsFrom(file, fileName, source, sysOptions_, workFolder_,
                                             T_TreeViewEx::AsNode(tree_->Items().GetFirstNode()), backupCount,
                                             backupFolder, [&] { ConfirmOverwriteIfRewritten(fileName, atStart); });
    } catch (...) {
        // The old file is still there, and so are the attachments the page reads from it.
        if (sysOptions_.Contains(TSysOption::eSYS_SHAREOPEN) || AttachCount > 0)
            OpenShareLock();
        throw;
    }
    AttachCount = file.AttachCount;
    Version = file.Version;
    if (!backup.empty())
        MovedToBackup = true;
    if (fileName != FileName && damageReported_ && !ReadOnlyFile) {
        // The damaged file stays as it was; the page now holds the whole of the file just written.
        damageReported_ = false;
        SetState(kStateSaveProhibited, false);
        SetState(kStateReadOnly, false);
    }
    FileName = fileName;
    RecordFileStamp();
    readStamp_ = fileStamp_;
    const bool wasInUse = inUseElsewhere_;
    if (sysOptions_.Contains(TSysOption::eSYS_SHAREOPEN) || AttachCount > 0)
        OpenShareLock();
    if (!fileLock_.Holds(FileName))
        fileLock_.Unlock();
    SetState(kStateModified, false);
    ++saveCount_;
    // A tab a replace works in shows a text the file does not hold.
    for (int i = 0; i < notes_->PageCount(); ++i) {
        if (T_NoteSheet* sheet = notes_->GetSheet(i); HeldByReplace(sheet)) {
            sheet->SetModified(true);
            MarkModified();
        }
    }
    RecordTrust();
    // Another copy took the new file's lock between its rename and this page's lock.
    if (inUseElsewhere_ && !wasInUse) {
        TakeReadOnlyState(FileName);
        TellInUseElsewhere(FileName);
    }
}

// The file as the program has just written it is what the record holds of a trusted notebook;
// the name of an untrusted one is taken out, as it now holds untrusted content.
void TfraPage::RecordTrust()
{
    // The attachments now lie in the new file, read back here with its digest.
    HoldLoadedArea(T_LoadedArea::ReadBack(FileName, fileDigest_));
    try {
        if (Trusted)
            trust_.Record(FileName, fileDigest_);
        else
            trust_.Withdraw(FileName);
    } catch (const std::exception&) {
        // The notebook is saved. A record that cannot be written leaves it untrusted when it is
        // opened again, and the user can allow it then.
    }
}

void TfraPage::AllowNotebook()
{
    if (!FileName.empty() && win::FileExists(FileName))
        trust_.Allow(FileName, fileDigest_);
    Trusted = true;
}

void TfraPage::ChangeTrust(bool trusted)
{
    try {
        if (trusted)
            AllowNotebook();
        else
            WithdrawTrust();
    } catch (const vcl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, {vcl::mbOK});
        return;
    }
    for (int i = 0; i < notes_->PageCount(); ++i) {
        T_NoteSheet* sheet = notes_->GetSheet(i);
        if (sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing))
            sheet->ExtensionChanged();
    }
}

void TfraPage::WithdrawTrust()
{
    Trusted = false;
    if (!FileName.empty())
        trust_.Withdraw(FileName);
}

std::optional<std::string> TfraPage::CopyAttachmentsAsRead()
{
    if (FileName.empty() || !readStamp_)
        return std::nullopt;
    // The descriptor the page holds still reads the file as read when another program put a new
    // file in its place; without one the name is opened. Either is taken only while its status is
    // the one recorded at the read, before and after the copy: one written meanwhile is not.
    std::optional<win::ReadOnlyFile> opened;
    const win::ReadOnlyFile* file = shareLock_.File();
    if (!file) {
        try {
            if (auto byName = win::ReadOnlyFile::OpenIfExists(FileName))
                opened.emplace(std::move(*byName));
        } catch (const vcl::Exception&) {
            // Not readable: what it held cannot be had.
        }
        if (!opened)
            return std::nullopt;
        file = &*opened;
    }
    const auto asRead = [&] {
        const std::optional<win::FileStatus> status = win::GetFileStatus(*file);
        return status && StampOf(*status) == *readStamp_;
    };
    if (!asRead())
        return std::nullopt;
    win::MakePrivateFolder(GetWorkFolder());
    std::string source;
    try {
        source = PrepareAttachmentSource(*file, workFolder_);
    } catch (const vcl::Exception&) {
        // A file cut short under the copy was written by another program, which is the reason.
        if (!asRead())
            return std::nullopt;
        throw;
    }
    if (!asRead()) {
        if (!source.empty())
            win::DeleteFile(source);
        return std::nullopt;
    }
    return source;
}

std::string TfraPage::HoldForSave(const std::string& target)
{
    // A save writes only what the page holds. Every body comes into memory first, and the
    // attachments still in the file are copied from the file as it was read. Over the page's own
    // file, what could not be had stops the save before anything is written. Under another name
    // the rest is written once the user has agreed, and the page lets go of what it lost.
    T_TreeNode* root = T_TreeViewEx::AsNode(tree_->Items().GetFirstNode());
    std::vector<T_TreeNode*> lostBodies;
    std::string bodyProblem;
    for (T_TreeNode* node : NodesInTreeOrder(*tree_)) {
        std::string why;
        if (!node->Body.Hold(why)) {
            lostBodies.push_back(node);
            if (bodyProblem.empty())
                bodyProblem = why.empty() ? "ノードの本文を読み込めません。"_sj : why;
        }
    }
    std::string source;
    bool fileAsRead = true;
    std::vector<R_MissingAttachment> missing;
    if (AttachmentsInFile(root)) {
        const std::optional<std::string> copied = CopyAttachmentsAsRead();
        fileAsRead = copied.has_value();
        source = copied.value_or(std::string());
        missing = MissingAttachments(source, root);
    }
    if (lostBodies.empty() && missing.empty())
        return source;
    const auto dropSource = [&] {
        if (!source.empty())
            win::DeleteFile(source);
    };
    const auto attachmentName = [](const R_MissingAttachment& m) {
        return "ノード「"_sj + m.node->Text() + "」の添付ファイル「"_sj + m.fileName + "」"_sj;
    };

    if (target == FileName) {
        dropSource();
        std::string problem = bodyProblem;
        if (problem.empty())
            problem = fileAsRead ? attachmentName(missing.front()) + "のデータが見つかりません。"_sj
                                 : "読み込みの後でファイルが他のプログラムによって書き換えられたため、ファイル内の添付ファイルを読み込めません。"_sj;
        ReportDamage(FileName, problem);
        throw ESaveDeclined();
    }

    std::vector<std::string> lost;
    for (const T_TreeNode* node : lostBodies)
        lost.push_back("ノード「"_sj + node->Text() + "」の本文"_sj);
    for (const R_MissingAttachment& m : missing)
        lost.push_back(attachmentName(m));
    if (!AgreeToSaveWithout(target, lost, fileAsRead ? std::string() : "読み込みの後でファイルが他のプログラムによって書き換えられました。"_sj)) {
        dropSource();
        throw ESaveDeclined();
    }
    // What the new file gets is what the page holds from now on.
    for (T_TreeNode* node : lostBodies)
        node->Body = std::string();
    for (const R_MissingAttachment& m : missing)
        m.node->DeleteAttachment(m.number);
    for (int i = 0; i < notes_->PageCount(); ++i) {
        T_NoteSheet* sheet = notes_->GetSheet(i);
        if (sheet->Node() && sheet->AttachList())
            sheet->FillAttachList();
    }
    tree_->viewport()->update();
    MarkModified();
    return source;
}

bool TfraPage::AgreeToSaveWithout(const std::string& target, const std::vector<std::string>& lost,
                                  const std::string& reason)
{
    constexpr size_t kListed = 10;
    std::string list;
    for (size_t i = 0; i < lost.size() && i < kListed; ++i)
        list += "　"_sj + lost[i] + "\r\n";
    if (lost.size() > kListed)
        list += vcl::Format("　ほか %d 件\r\n"_sj, {static_cast<int>(lost.size() - kListed)});
    const std::string why = reason.empty() ? std::string() : reason + "\r\n"_sj;
    const std::string question = why + "次のものはファイル \""_sj + FileName + "\" から読み込めないため、保存されません。\r\n\r\n"_sj +
                                 list + "\r\nそれ以外のすべてを \""_sj + target + "\" に保存しますか？"_sj;
    return vcl::MessageDlg(question, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
}

std::string TfraPage::RotateBackups(int count, const std::string& folder)
{
    const std::string backup = orrelin::RotateBackups(FileName, count, folder);
    if (!backup.empty())
        MovedToBackup = true;
    return backup;
}

void TfraPage::StoreTabIndexes()
{
    // A node made in this session starts with tab index 0; stored so, it would come back as a
    // kept tab at the next load.
    for (T_TreeNode* node : NodesInTreeOrder(*tree_))
        node->KeepIndex = -1;
    for (int i = 0; i < notes_->PageCount(); ++i) {
        T_NoteSheet* sheet = notes_->GetSheet(i);
        if (sheet->Node() && !sheet->LockedForAttachment)
            sheet->Node()->KeepIndex = i;
    }
}

void TfraPage::StoreNodeStates()
{
    for (T_TreeNode* node : NodesInTreeOrder(*tree_))
        node->StateFlags = node->Expanded() ? T_TreeNode::kStateExpanded : 0;
    StoreTabIndexes();
    for (int i = 0; i < notes_->PageCount(); ++i) {
        T_NoteSheet* sheet = notes_->GetSheet(i);
        if (sheet->Node() && !sheet->LockedForAttachment && sheet->Locked())
            sheet->Node()->StateFlags |= T_TreeNode::kStateFixedTab;
    }
    if (vcl::TTreeNode* current = tree_->CurrentNode())
        T_TreeViewEx::AsNode(current)->StateFlags |= T_TreeNode::kStateSelected;
    keepTreeAlignTop_ = GetState(kStateTreeTop);
    if (keepTreeAlignTop_)
        keepTreeHeight_ = GetSize(kSizeTreeHeight);
    else
        keepTreeWidth_ = GetSize(kSizeTreeWidth);
    MarkModified();
}

void TfraPage::RestoreLayout()
{
    if (sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH))
        RestoreTreePosition();
    tree_->RestoreNodeStates();
}

// Templates ----------------------------------------------------------------------------------------

int TfraPage::LoadTemplate(const std::string& fileName, bool rootOnly)
{
    T_TreeNode* selected = T_TreeViewEx::AsNode(tree_->Selected());
    if (!selected)
        selected = T_TreeViewEx::AsNode(tree_->Items().GetFirstNode());
    T_TreeNode* added = nullptr;
    // A template that cannot be read leaves the notebook as it was, its modified state included:
    // the node it was to go under is taken away again.
    const bool wasModified = GetState(kStateModified);
    const auto takeBack = [&] {
        added->Delete();
        if (!wasModified)
            SetState(kStateModified, false);
    };
    {
        T_TreeUpdate update(*tree_);
        // The reader keeps the node's title: the template is named after its file.
        added = T_TreeViewEx::AsNode(
            tree_->Items().AddChild(selected, vcl::ChangeFileExt(vcl::ExtractFileName(fileName), "")));
        T_NoteFile file;
        file.OnPassword = OnPassword;
        int result;
        try {
            result = file.LoadFromFile(fileName, added, sysOptions_, rootOnly);
        } catch (...) {
            takeBack();
            throw;
        }
        if (result < 0) {
            takeBack();
            return result;
        }
        // What could be read goes in, but the user learns that the template is not whole.
        if (!file.Damage.empty())
            ShowMessageDlg("テンプレート \""_sj + fileName + "\" は壊れています。\r\n読み込めた部分だけを挿入します。\r\n\r\n"_sj +
                               file.Damage,
                           vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());

        if (userIconBitmap_.empty() && !file.UserIcon.empty()) {
            const uint8_t copy = settings_.CopyTemplateIcon;
            const bool take = copy == 2 ? vcl::MessageDlg("テンプレートからユーザー定義\r\nアイコンをコピーしますか？"_sj,
                                                          vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes
                                        : copy != 0;
            if (take)
                SetUserIconBitmap(file.UserIcon);
        }

        if (!added->HasChildren()) {
            // Only the text is merged; the node goes with its attachments.
            MergeTemplateNode(*added);
            added->Delete();
            selected->SetExpanded(true);
            MarkModified();
            return kLoadOk;
        }
        try {
            AdoptTemplateAttachments(*added, fileName);
        } catch (...) {
            added->Delete();
            throw;
        }
        if (added->IconNumber() == 2) {
            while (vcl::TTreeNode* child = added->GetFirstChild())
                child->MoveTo(selected, vcl::TNodeAttachMode::naAddChild);
            added->Delete();
        }
        selected->SetExpanded(true);
    }
    MarkModified();
    return kLoadOk;
}

void TfraPage::AdoptTemplateAttachments(T_TreeNode& top, const std::string& templateFile)
{
    // The template's attachments are numbered in the template file; left so, a save would look
    // them up in this notebook and store other attachments' bytes under their names. They are
    // copied into work files of their own under numbers free in this notebook.
    std::vector<R_Attach*> adopted;
    for (vcl::TTreeNode* n = &top; n && (n == &top || n->HasAsParent(&top)); n = n->GetNext())
        for (R_Attach& attach : T_TreeViewEx::AsNode(n)->Attachments)
            adopted.push_back(&attach);
    if (adopted.empty())
        return;
    std::vector<bool> used(kMaxAttachments + 1, false);
    for (vcl::TTreeNode* n = tree_->Items().GetFirstNode(); n; n = n->GetNext()) {
        if (n == &top || n->HasAsParent(&top))
            continue;
        for (const R_Attach& attach : T_TreeViewEx::AsNode(n)->Attachments)
            used[static_cast<size_t>(attach.Number & R_Attach::kNumberMask)] = true;
    }
    win::MakePrivateFolder(GetWorkFolder());
    int32_t next = 1;
    for (R_Attach* attach : adopted) {
        while (next <= kMaxAttachments && (used[static_cast<size_t>(next)] ||
                                           win::FileExists(T_NoteFile::AttachmentWorkFileName(workFolder_, next))))
            ++next;
        if (next > kMaxAttachments)
            throw vcl::Exception("添付ファイルが多すぎます。"_sj);
        CopyAttachmentToWorkFile(*attach, templateFile, std::string(), workFolder_, next);
        attach->Number = next | R_Attach::kInWorkFile;
        attach->Flag = 0;
        attach->EditFile.clear();
        used[static_cast<size_t>(next)] = true;
    }
}

void TfraPage::MergeTemplateNode(const T_TreeNode& piece)
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    T_TreeNode* current = sheet ? sheet->Node() : nullptr;
    if (!current)
        return;
    const bool pieceIsRich = piece.DocType == T_TreeNode::kDocRtf;
    if (current->DocType == T_TreeNode::kDocRtf) {
        T_RichEditEx& editor = sheet->RichEditor();
        T_TextEditor& text = editor.TextInterface();
        if (pieceIsRich) {
            const TextPos before = text.SelStart();
            editor.InsertRtf(piece.Body.Text());
            const TextPos after = text.SelStart();
            // The inserted body ends with a line break of its own.
            if (after > before) {
                text.SetSelection(after - 2, 2);
                text.ReplaceSel("");
            }
        } else {
            text.ReplaceSel(piece.Body.Text());
        }
    } else {
        std::string body = pieceIsRich ? RtfToText(piece.Body.Text()) : piece.Body.Text();
        if (pieceIsRich && body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
            body.resize(body.size() - 2);
        sheet->GetEditor()->ReplaceSel(body);
    }
}

// The file on disk ---------------------------------------------------------------------------------

void TfraPage::OpenShareLock()
{
    if (shareLock_.IsOpen())
        throw std::logic_error("TfraPage::OpenShareLock: the share lock is already open");
    if (FileName.empty() || ReadOnlyFile || !win::FileExists(FileName))
        return;
    shareLock_.Open(FileName);
    // The descriptor serves the attachments, which it reads also after another program replaced
    // the file; keeping other copies out is the option's alone.
    if (!sysOptions_.Contains(TSysOption::eSYS_SHAREOPEN)) {
        fileLock_.Unlock();
        return;
    }
    if (fileLock_.Holds(FileName))
        return;
    win::FileLock lock;
    if (lock.Lock(FileName) == win::FileLock::TResult::InUse)
        inUseElsewhere_ = true;
    // The lock of the file before (the one a save replaced) goes only now.
    fileLock_ = std::move(lock);
}

void TfraPage::RecordFileStamp()
{
    autoSaveToldFileChanged_ = false;
    if (!FileName.empty())
        fileStamp_ = orrelin::RecordFileStamp(FileName);
}

bool TfraPage::FileChangedOnDisk() const
{
    return !FileName.empty() && FileRewritten(FileName, fileStamp_);
}

bool TfraPage::ExportNodes(const R_Export& options)
{
    notes_->StoreAllTexts(false);
    vcl::TTreeNode* start = options.FromRoot ? tree_->Items().GetFirstNode() : tree_->CurrentNode();
    if (!start)
        return true;
    T_NoteFile file;
    file.OnImportEvent = OnImportEvent;
    file.CancelToken = ExportCancelToken;
    return file.ExportNodes(options, T_TreeViewEx::AsNode(start), notes_->Font());
}

bool TfraPage::ImportFile(const R_Export& options)
{
    if (!win::FileExists(options.FileName))
        return false;
    repaint();
    bool done = false;
    bool lossy = false;
    try {
        T_ModifyLock lock(*this);
        {
            T_TreeUpdate update(*tree_);
            T_NoteFile file;
            file.RichFont = notes_->Font();
            file.OnImportEvent = OnImportEvent;
            file.CancelToken = ExportCancelToken;
            done = file.ImportNodes(options, tree_->Items(), &lossy);
        }
        repaint();
        vcl::TTreeNode* root = tree_->Items().GetFirstNode();
        if (!root)
            throw vcl::Exception("ファイルからノードを取り込めませんでした。\r\n"_sj + options.FileName);
        root->SetExpanded(true);
        {
            T_TreeView::ChangeLock changeLock(*tree_);
            tree_->SetSelected(root);
        }
        TreeChange(T_TreeViewEx::AsNode(root));
    } catch (...) {
        SetState(kStateModified, true);
        throw;
    }
    SetState(kStateModified, true);
    UpdateCaption();
    // Told as a text file the editor read so is told before it is saved over.
    if (lossy)
        ShowMessageDlg(LossyFileNotice(options.FileName) + "読み込めなかった文字は「?」になっています。"_sj,
                       vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}.ToBits());
    return done;
}

} // namespace orrelin
