// The tool family of the main window (the commands that are not bound by name elsewhere: the
// bulk extension change, encryption, reopening the last session, the paste into the previous
// window and the node-title dialog switch), the help family, and starting the grep tool.
#include "app/MainForm.h"

#include "app/GrepToolStart.h"
#include "app/HelpFiles.h"
#include "app/KeyStrokeProbe.h"
#include "app/MainDesktop.h"
#include "dialogs/About.h"
#include "editors/EditorExData.h"
#include "editors/TextEditor.h"
#include "myVCL/ui/SysUtils.h"
#include "pages/NoteSheet.h"
#include "pages/NotebookFile.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QFile>

#include <cerrno>
#include <string>
#include <vector>

namespace orrelin {

using namespace win::literals;

namespace {

using vcl::AsAction;

// Gives acHelpExecute the running program's own path as SjisPath returns it; ContentsHelpFile
// works out the contents help from it.
std::string ProgramPath() { return win::SjisPath(QFile::encodeName(QCoreApplication::applicationFilePath())); }

using vcl::ShowError;

} // namespace

void TfrmOrrelin::BindToolHelpFamilies()
{
    // A desktop handed over earlier by SetDesktop is kept. The handlers below use desktop_ without
    // testing it, so it has to exist once the families are bound.
    if (!desktop_)
        desktop_ = std::make_unique<T_MainDesktop>();
    // ShowHelp asks this probe whether a help command came from its key, so it is made before the
    // help family can run.
    keyProbe_ = new T_KeyStrokeProbe(this);
    actions_->BindFamily(
        TActionFamily::Tool, [this](vcl::TObject* sender) { acToolExecute(sender); },
        [this](vcl::TObject* sender) { acToolUpdate(sender); });
    actions_->BindFamily(TActionFamily::Help, [this](vcl::TObject* sender) { acHelpExecute(sender); }, {});
    // The help family is bound without an update handler, so its actions are enabled once here and
    // nothing in the family switches them off again.
    for (vcl::TAction* action : actions_->FamilyActions(TActionFamily::Help)) {
        action->OnUpdate = nullptr;
        action->SetEnabled(true);
    }
}

// Called before BindToolHelpFamilies it takes the place of the default desktop; called later it
// replaces the one in use, and must not be null then.
void TfrmOrrelin::SetDesktop(std::unique_ptr<T_MainDesktop> desktop) { desktop_ = std::move(desktop); }

// Tool family -------------------------------------------------------------------------------------
// The external tools, macro slots, dialogs of settings and customisation and the tab groups are
// bound by name (MainToolCommands.cpp, MainKeyBind.cpp, MainOption.cpp, MainCustom.cpp,
// MainPropCommands.cpp, MainDispatch.cpp); this family keeps the rest.

void TfrmOrrelin::acToolExecute(vcl::TObject* sender)
{
    if (!pages_)
        return;
    // The commands share one handler and are told apart by name; a name that matches no branch
    // does nothing.
    const std::string& name = AsAction(sender).Name();
    if (name == "acToolChangeExt") {
        pages_->ChangeExtensions();
    } else if (name == "acToolCrypt") {
        TfraPage* page = ActivePage();
        if (!page)
            return;
        std::string history;
        // Taken before the toggle, because ToggleEncryption may change the password. Comparing
        // before and after shows what really happened: only a page that went from no password to
        // one is asked about its backups, not one that was decrypted or left as it was.
        const bool wasEnciphered = !page->Password.empty();
        pages_->ToggleEncryption(page->GetPageIndex(), settings_->PasswordHintHist, history);
        settings_->PasswordHintHist = history;
        UpdateAllStatus();
        if (!wasEnciphered && !page->Password.empty())
            OfferToDeletePlainBackups(*page);
    } else if (name == "acToolLoadExit") {
        WMLoadExit();
    } else if (name == "acToolPasteWindow") {
        PasteToPreviousWindow();
    } else if (name == "acToolTitleDialog") {
        // A reference to the settings themselves, so the flip is stored at once; the pages are
        // then handed the same set.
        TSysOptions& options = settings_->SysOptions;
        if (options.Contains(TSysOption::eSYS_TITLEDIALOG))
            options.Exclude(TSysOption::eSYS_TITLEDIALOG);
        else
            options.Include(TSysOption::eSYS_TITLEDIALOG);
        pages_->SetSysOptions(options);
    }
}

// Asks, after a page has been given a password, whether its unencrypted backups should go. Two
// things count: backups already on disk, and the one the next save would make from the file as it
// is now. One question covers both, and a Yes deletes the former and withholds the latter.
void TfrmOrrelin::OfferToDeletePlainBackups(TfraPage& page)
{
    // A page without a file name has no file on disk, and so no backups to look for.
    if (page.FileName.empty())
        return;
    const std::vector<std::string> backups = ExistingBackups(page.FileName, GetBackupDir(page.FileName));
    // As SavePage decides it: the next save over the file makes a backup of it.
    const int count = settings_->BackupCount;
    // With a BackupCount of 3 and the file on disk this is true, unless the page withholds its
    // backup or eSYS_BACKUPONE is set and the file has already been moved to a backup. A count of
    // 0 or 10 lies outside 1 to 9 and gives false.
    const bool nextSaveBacksUp =
        count >= 1 && count <= 9 && win::FileExists(page.FileName) && !page.WithholdBackup &&
        !(settings_->SysOptions.Contains(TSysOption::eSYS_BACKUPONE) && page.MovedToBackup);
    if (backups.empty() && !nextSaveBacksUp)
        return;
    std::string question;
    // With backups on disk the question lists each of them and adds the coming one when there will
    // be one. Without any, only the coming backup is at stake, and the question names it as backup
    // number 1.
    if (!backups.empty()) {
        question = "暗号化する前の本文が、次のバックアップファイルに暗号化されないまま残っています。\r\n\r\n"_sj;
        for (const std::string& backup : backups)
            question += "　"_sj + backup + "\r\n";
        question += "\r\n";
        if (nextSaveBacksUp)
            question += "このままでは次の上書き保存で、暗号化する前の今のファイルもバックアップになります。\r\n"_sj;
        question += "これらのバックアップを削除しますか？"_sj;
        if (nextSaveBacksUp)
            question += "\r\n（次の上書き保存では、今のファイルもバックアップに残しません）"_sj;
    } else {
        question = "次の上書き保存では、暗号化する前の今のファイルが、暗号化されないままバックアップ \""_sj +
                   BackupName(page.FileName, GetBackupDir(page.FileName), 1) +
                   "\" になります。\r\n\r\nバックアップに残さずに保存しますか？"_sj;
    }
    // Any answer but Yes leaves the files and the page's WithholdBackup as they were.
    if (MessageDlgCentered(this, question, vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    page.WithholdBackup = nextSaveBacksUp;
    std::string failed;
    // A file that is already gone (ENOENT) counts as deleted. Other errors are collected and the
    // loop goes on, so one locked file does not keep the rest from being deleted and the user sees
    // a single message at the end.
    for (const std::string& backup : backups)
        if (const int error = win::RemoveFile(backup); error != 0 && error != ENOENT)
            failed += "　"_sj + backup + " ("_sj + win::SystemErrorText(error) + ")\r\n";
    if (!failed.empty())
        MessageDlgCentered(this, "次のバックアップファイルを削除できません。\r\n\r\n"_sj + failed, vcl::mtError, {vcl::mbOK});
}

// Sets the enabled state and check marks of the commands that acToolExecute runs. Without a page
// control, page stays null and the commands that need one go off.
void TfrmOrrelin::acToolUpdate(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const std::string& name = action.Name();
    const TfraPage* page = pages_ ? ActivePage() : nullptr;
    if (name == "acToolChangeExt") {
        // Changing extensions needs an active node tab that is not read-only.
        const T_NoteSheet* sheet = page ? ActiveNoteSheet() : nullptr;
        action.SetEnabled(sheet && !sheet->GetFlag(T_NoteSheet::kFlagReadOnly));
    } else if (name == "acToolLoadExit") {
        action.SetEnabled(settings_->FilesExit.Count() > 0);
    } else if (name == "acToolPasteWindow") {
        action.SetEnabled(FocusedTextEditor() != nullptr);
    } else if (name == "acToolCrypt") {
        // The check mark shows that the page has a password; a read-only page keeps the mark but
        // cannot be toggled.
        action.SetChecked(page && !page->Password.empty());
        action.SetEnabled(page && !page->GetState(TfraPage::kStateReadOnly));
    } else if (name == "acToolTitleDialog") {
        action.SetChecked(settings_->SysOptions.Contains(TSysOption::eSYS_TITLEDIALOG));
    }
}

// The one test for "the user is in a text editor", shared by the paste, its update and ShowHelp.
// It gives nullptr when no node tab is active or the focus is elsewhere, so callers must test the
// result.
T_TextEditor* TfrmOrrelin::FocusedTextEditor() const
{
    T_NoteSheet* sheet = ActiveNoteSheet();
    return sheet && EditorHasFocus(*sheet) ? sheet->GetEditor() : nullptr;
}

void TfrmOrrelin::PasteToPreviousWindow()
{
    const T_TextEditor* editor = FocusedTextEditor();
    if (!editor)
        return;
    // Without a selection the whole line of the caret is taken.
    const std::string text =
        editor->SelLength() > 0 ? editor->SelText() : editor->LineText(editor->LineOfPos(editor->CaretPos()));
    const std::string fields = TabPasteFields(text);
    if (fields.empty())
        return;
    std::string problem;
    // Done and Busy end silently; the other outcomes choose a text and break to the one message
    // box below the switch.
    switch (desktop_->PasteFields(fields, settings_->PasteWait)) {
    case TPasteOutcome::Done:
    case TPasteOutcome::Busy:
        return;
    case TPasteOutcome::Unavailable:
        problem = "このデスクトップでは直前の窓に貼り付けできません。"_sj;
        break;
    case TPasteOutcome::NoWindowBelow:
        problem = "貼り付ける直前の窓がありません。"_sj;
        break;
    case TPasteOutcome::NotActive:
        problem = "直前の窓がアクティブにならないため、貼り付けを中止しました。\r\nクリップボードは元のままです。"_sj;
        break;
    case TPasteOutcome::LostKeyboard:
        problem = "貼り付けの途中で直前の窓がキーボードを失ったため、貼り付けを中止しました。\r\nクリップボードは元のままです。"_sj;
        break;
    case TPasteOutcome::Failed:
        problem = "直前の窓に貼り付けできませんでした。\r\nクリップボードは元のままです。"_sj;
        break;
    case TPasteOutcome::ClipboardUnread:
        problem = "クリップボードの内容を持つプログラムが応答しないため、貼り付けを中止しました。\r\n"
                  "クリップボードは元のままです。"_sj;
        break;
    }
    vcl::MessageDlg(problem, vcl::mtInformation, {vcl::mbOK});
}

// Help family -------------------------------------------------------------------------------------

std::string TfrmOrrelin::GetHelpFile(int kind) const
{
    // Kind 0 is the user's own help file. Kind 1 depends on the active node, and any other kind,
    // or no node, gives an empty name, which ShowHelp takes as nothing to open.
    if (kind == 0)
        return settings_->UserHelp;
    const T_NoteSheet* sheet = pages_ ? ActiveNoteSheet() : nullptr;
    if (kind != 1 || !sheet || !sheet->Node())
        return {};
    T_PropList& definitions = pages_->EditorDefinitions();
    // The node's extension is put behind a dot for the lookup: "txt" is searched as ".txt". With
    // no definitions at all the search is skipped.
    return definitions.Count() > 0 ? definitions.FindByFileName("." + sheet->Node()->Ext).HelpFile : std::string();
}

void TfrmOrrelin::acHelpExecute(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const std::string& name = action.Name();
    if (name == "acHelpAbout") {
        R_VersionInfo info;
        // The product's name as the windows show it when the settings name no other caption.
        info.ProductName = "OrrelinⅢ"_sj;
        info.ProductVersion = ORRELIN_VERSION;
        info.LegalCopyright = "Copyright (C) 2026 Orrelin 開発者"_sj;
        info.Url = ORRELIN_HOMEPAGE;
        ShowAboutBox(info, this, [this](const std::string& url) { desktop_->OpenUrl(url); });
    } else if (name == "acHelpContents") {
        OpenHelpFile(ContentsHelpFile(ProgramPath()), true);
    } else if (name == "acHelpEdit") {
        ShowHelp(action, 1);
    } else if (name == "acHelpMacro") {
        OpenHelpFile(ContentsHelpFile(ProgramPath()), false, MacroHelpPage());
    } else if (name == "acHelpPpa") {
        OpenHelpFile(ContentsHelpFile(ProgramPath()), false, PpaHelpPage());
    } else if (name == "acHelpUser") {
        ShowHelp(action, 0);
    }
}

// Opens the help of the given kind in one of two ways: a keyword lookup when the command came by
// its key while a text editor has the focus, otherwise the file as a whole through OpenHelpFile.
// The probe gets only the low byte of the shortcut, which is the key without Shift, Ctrl or Alt.
void TfrmOrrelin::ShowHelp(vcl::TAction& action, int kind)
{
    const std::string file = GetHelpFile(kind);
    if (file.empty())
        return;
    // Run by its key from an editor: the help looks up the word there. The key is asked for
    // every time, so that a press that ran the command elsewhere counts no more afterwards.
    const bool byKey = action.ShortCut() != vcl::scNone && keyProbe_->PressedSinceLastQuery(action.ShortCut() & 0xFF);
    T_TextEditor* editor = FocusedTextEditor();
    if (byKey && editor) {
        const int line = editor->CaretLine();
        // HelpKeyword also gets the caret's column in its line: position 120 in a line that starts
        // at 100 is passed as 20.
        const std::string keyword = HelpKeyword(editor->SelText(), editor->CaretWord(), editor->LineText(line),
                                                static_cast<size_t>(editor->CaretPos() - editor->LineStart(line)));
        // No word at the caret: nothing opens, not even the file as a whole.
        if (keyword.empty())
            return;
        // This path does not pass through OpenHelpFile, so it makes the same test itself.
        if (!win::FileExists(file)) {
            ShowError("ヘルプファイルが見つかりません。\r\n"_sj + file);
            return;
        }
        // The inner block ends the wait cursor before a message box can open.
        bool shown = false;
        {
            vcl::TWaitCursor wait;
            shown = desktop_->KeywordHelp(file, keyword);
        }
        if (!shown && IsHtmlHelpFile(file))
            ShowError("ヘルプを表示できません。\r\n"_sj + file);
        return;
    }
    OpenHelpFile(file);
}

// Opens a help file in one of three ways. The contents flag wins over a page, a page over the
// plain opening: acHelpContents passes true, acHelpMacro and acHelpPpa pass false and a page,
// ShowHelp passes the file alone.
void TfrmOrrelin::OpenHelpFile(const std::string& file, bool contents, const std::string& page)
{
    if (!win::FileExists(file)) {
        ShowError("ヘルプファイルが見つかりません。\r\n"_sj + file);
        return;
    }
    bool shown = false;
    {
        vcl::TWaitCursor wait;
        shown = contents         ? desktop_->HelpContents(file)
                : !page.empty()  ? desktop_->HelpTopic(file, page)
                                 : desktop_->OpenHelp(file);
    }
    // Compiled help goes to the help window, which is missing where the CHM library is; a
    // desktop without a viewer for another kind of file leaves it unopened, as without a viewer.
    if (!shown && IsHtmlHelpFile(file))
        ShowError("ヘルプを表示できません。\r\n"_sj + file);
}

// The grep tool -----------------------------------------------------------------------------------

void TfrmOrrelin::StartGrep()
{
    // The setting may name another program; without it GrepToolProgram gets an empty string.
    const std::string program = GrepToolProgram(settings_->ReadString("Debug", "OrrelinGrep", ""));
    // Tested before the start, since a missing tool could not be told from the start itself, whose
    // failure stays silent.
    if (!win::FileExists(program)) {
        // The message names the tool, wherever the settings looked for it.
        ShowError("OrrelinGrep.exe が見つかりません。"_sj);
        return;
    }
    // A start that fails is not reported.
    const TfraPage* active = ActivePage();
    // With no page open, or one without a file name, the arguments are built from an empty name.
    desktop_->StartProgram(program, GrepToolArguments(active ? active->FileName : std::string()));
}

} // namespace orrelin
