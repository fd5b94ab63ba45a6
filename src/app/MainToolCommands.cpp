// External tools and macro files from the main window: the tool entries of the menu bar and of
// the editors' popups, running a tool on the active node, the macro menus and the function keys
// that run macro files, and the tool-family commands that reach them.
#include "app/MainForm.h"
#include "app/MainToolCommands.h"

#include "app/ToolRun.h"
#include "app/macro/Macro.h"
#include "automation/ExecDos.h"
#include "dialogs/ToolCmd.h"
#include "dialogs/ToolCmdExec.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "editors/TextEditor.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QToolBar>

namespace orrelin {

using namespace win::literals;

namespace {

// Runs external programs and macro files on the active note sheet and keeps the menus, slots and
// keys that start them up to date. BindToolCommands creates tools_, which nearly everything else
// here dereferences, so it has to run first; CreateToolMenus then attaches the menu-bar entries.
// RebuildToolMenus stores each tool's index as text with its entry, and a click turns the hint
// back into that index for RunExternalTool. Macro entries carry their file name in the hint
// instead, which ends up in RunMacroFile. Both kinds of run share tools_->Running, so one cannot
// start while the other is under way.
constexpr const char* kToolSlots[] = {"acToolCmd1", "acToolCmd2", "acToolCmd3"};
constexpr const char* kMacroSlots[] = {"acToolMac1", "acToolMac2", "acToolMac3"};

// The program file of a tool: a bare name is looked up along the search path as a shell would;
// empty when there is no such file.
std::string ResolveProgram(const std::string& exec)
{
    if (exec.empty())
        return {};
    // A name with a slash is a path and is only checked for existence; it is not searched for
    // along the path.
    if (exec.find('/') != std::string::npos)
        return win::FileExists(exec) ? exec : std::string();
    const QString found = QStandardPaths::findExecutable(win::SjisToQString(exec));
    return found.isEmpty() ? std::string() : win::SjisPath(QFile::encodeName(found));
}

using vcl::ShowError;

// The window's macro host: its StatusMsg texts go to the status bar.
std::unique_ptr<T_MacroRunner> MakeMacroHost(TfrmOrrelin& window)
{
    auto host = std::make_unique<T_Macro>(window);
    // The callback holds the window by reference, so the host must not outlive the window it was
    // made for.
    host->OnStatus = [&window](const std::string& text) { window.SetStatusText(-1, text); };
    return host;
}

} // namespace

// Searches depth first and returns the first match, or null. An item with an action of its own is
// a command and not the submenu wanted, so it cannot match, though its children are still
// searched.
vcl::TMenuItem* FindToolCmdItem(vcl::TMenuItem& root)
{
    for (int i = 0; i < root.Count(); ++i) {
        vcl::TMenuItem* item = root.Items(i);
        if (!item->Action() &&
            (vcl::AnsiSameCaption(item->Caption(), "外部ツール"_sj) || vcl::AnsiSameCaption(item->Caption(), "外部コマンド"_sj)))
            return item;
        if (item->Count() > 0)
            if (vcl::TMenuItem* inner = FindToolCmdItem(*item))
                return inner;
    }
    return nullptr;
}

// Binding -----------------------------------------------------------------------------------------

void TfrmOrrelin::BindToolCommands()
{
    tools_ = std::make_unique<T_MainTools>();
    tools_->Runner = MakeMacroHost(*this);
    // Commands bound without an update handler stay enabled until other code changes them; those
    // with one are judged anew at each update.
    auto bind = [this](const char* name, vcl::TNotifyEvent execute, vcl::TNotifyEvent update) {
        vcl::TAction& action = (*actions_)[name];
        action.OnExecute = std::move(execute);
        action.OnUpdate = std::move(update);
        action.SetEnabled(true);
    };
    for (int i = 0; i < 3; ++i) {
        bind(kToolSlots[i], [this, i](vcl::TObject*) { RunExternalTool(i); }, [this, i](vcl::TObject* sender) {
            // Slot i needs a sheet and at least i + 1 tools: with two tools, acToolCmd3 has i = 2,
            // and 2 > 2 is false, so it is disabled.
            static_cast<vcl::TAction*>(sender)->SetEnabled(ActiveNoteSheet() && toolCmds_.Count() > i);
        });
        // The macro slots are enabled by the macro menu's rebuild, not by an update.
        bind(kMacroSlots[i], [this, i](vcl::TObject*) {
            // The macro is looked up when the command runs, so the slot follows the latest
            // rebuild. The count is tested because the list may be shorter than the number of
            // slots.
            const vcl::TActionList& macros = tools_->MacroMenu.Actions();
            if (macros.Count() > i)
                RunMacroFile(macros.Actions(i)->Hint());
        }, nullptr);
    }
    bind("acToolCmdEdit", [this](vcl::TObject*) { EditToolCmds(); }, nullptr);
    bind("acToolMacButton", [this](vcl::TObject*) { ShowMacroButtonMenu(); },
         [this](vcl::TObject* sender) { static_cast<vcl::TAction*>(sender)->SetEnabled(ActiveNoteSheet() != nullptr); });

    T_MacroMenu& macros = tools_->MacroMenu;
    macros.ImageIndex = T_MainTools::kMacroImage;
    macros.OnExecute = [this](vcl::TObject* sender) { MacroMenuClick(sender); };
    tools_->pmnMacro.Name = "pmnMacro";
    tools_->pmnMacro.SetImages(&imlMenu_);
    // The popup is refilled each time it opens, so its entries come from the macro menu's latest
    // rebuild.
    tools_->pmnMacro.Items().OnPopup = [this](vcl::TObject*) { RebuildMacroPopup(); };
}

// Needs tools_ from BindToolCommands, and the settings, the menu bar and toolButtons_ must exist
// by now. RebuildToolMenus fills the tool list made here.
void TfrmOrrelin::CreateToolMenus()
{
    T_MainTools& tools = *tools_;
    tools.MacroMenu.RootFolder = MacroFolder();
    toolButtons_->AddDropDownAction(&(*actions_)["acToolMacButton"], &tools.pmnMacro);
    // ツール > 外部ツール: the tools; ツール > マクロ: the macro folder.
    vcl::TActionClient& root = ammBar_->ActionClient();
    tools.mnuToolCmd = T_MainActions::FindMenu(root, "外部ツール(&X)");
    tools.mnuMacro = T_MainActions::FindMenu(root, "マクロ(&A)");
    tools.ToolMru = std::make_unique<T_ActionMru>(tools.mnuToolCmd);
    T_ActionMru& mru = *tools.ToolMru;
    mru.ShowAccelerators = false;
    mru.SetMaxCount(100);
    mru.ImageIndex = T_MainTools::kToolImage;
    mru.ActionList().SetImages(&imlMenu_);
    mru.OnClick = [this](vcl::TObject* sender) { ToolCmdClick(sender); };
    mru.OnUpdate = [this](vcl::TObject* sender) { ToolCmdUpdate(sender); };
    // The menu bar's other popups keep their handler; this one adds the tool menu's.
    auto previous = ammBar_->OnPopup;
    // The former handler is captured by value, so it survives being overwritten. Each further call
    // of this method would wrap the handler once more and run ToolMenuBarPopup twice.
    ammBar_->OnPopup = [this, previous](vcl::TActionClient* item) {
        if (previous)
            previous(item);
        ToolMenuBarPopup(item);
    };
}

std::string TfrmOrrelin::MacroFolder() const
{
    // The program's own files (wiki style sheet, settings) live in the settings folder.
    return vcl::IncludeTrailingPathDelimiter(vcl::ExtractFileDir(settings_->FileName())) + "macro";
}

// The tool-list command, first entry of an editor popup's tool submenu.
std::unique_ptr<vcl::TMenuItem> TfrmOrrelin::ToolEditItem()
{
    auto edit = std::make_unique<vcl::TMenuItem>();
    edit->SetAction(&(*actions_)["acToolCmdEdit"]);
    return edit;
}

void TfrmOrrelin::SetToolPopups(vcl::TPopupMenu* editor, vcl::TPopupMenu* rich)
{
    // The lists are tied to submenu items of the old popups, so they go before the popups are
    // exchanged. Either popup may be null; its list then stays empty.
    tools_->EditorToolMru.reset();
    tools_->RichToolMru.reset();
    tools_->pmnEditor = editor;
    tools_->pmnRich = rich;
    RebuildToolMenus();
}

// The tool entries leave the editor popups while their layout is edited and stored: they belong to
// the tool list, not to the layout, whose tool submenu holds the tool-list command alone (the
// submenu is filled anew from the tool list afterwards).
void TfrmOrrelin::ClearToolPopups()
{
    // The lists work on the entries of these submenus and must be gone before the entries are
    // cleared.
    tools_->EditorToolMru.reset();
    tools_->RichToolMru.reset();
    for (vcl::TPopupMenu* popup : {tools_->pmnEditor, tools_->pmnRich}) {
        if (!popup)
            continue;
        if (vcl::TMenuItem* item = FindToolCmdItem(popup->Items())) {
            item->Clear();
            item->Add(ToolEditItem());
        }
    }
}

void TfrmOrrelin::SetMacroRunner(std::unique_ptr<T_MacroRunner> runner)
{
    // Passing null brings back the window's own macro host, so Runner is set after every call.
    tools_->Runner = runner ? std::move(runner) : MakeMacroHost(*this);
}

// Tool menus --------------------------------------------------------------------------------------

void TfrmOrrelin::RebuildToolMenus()
{
    T_MainTools& tools = *tools_;
    // Drops the old list first and makes a new one only when the popup has a tool submenu.
    // Otherwise the pointer stays null and the fill step below skips it.
    auto rebuildPopup = [this](vcl::TPopupMenu* popup, std::unique_ptr<T_MenuMru>& list) {
        list.reset();
        if (!popup)
            return;
        vcl::TMenuItem* item = FindToolCmdItem(popup->Items());
        if (!item)
            return;
        item->Clear();
        item->OnPopup = [this](vcl::TObject* sender) { pmnToolCmdClick(sender); };
        item->SetAutoHotkeys(vcl::TMenuItemAutoFlag::maManual);
        item->Add(ToolEditItem());
        // The edit item and this separator take positions 0 and 1; pmnToolCmdClick relies on that
        // and starts at 2. Change both together.
        item->Add(std::make_unique<vcl::TMenuItem>("-"));
        list = std::make_unique<T_MenuMru>(item);
        list->ShowAccelerators = false;
        list->ImageIndex = T_MainTools::kToolImage;
        list->OnClick = [this](vcl::TObject* sender) { ToolCmdClick(sender); };
    };
    rebuildPopup(tools.pmnEditor, tools.EditorToolMru);
    rebuildPopup(tools.pmnRich, tools.RichToolMru);

    auto fill = [this](T_CustomMru* list, auto wanted) {
        if (!list)
            return;
        list->BeginUpdate();
        list->Clear();
        // The index into toolCmds_ travels with the title because filtering breaks the link
        // between menu position and tool: of three tools with the middle one left out, the entries
        // are added with 2 and then 0.
        for (int i = toolCmds_.Count() - 1; i >= 0; --i) {
            const T_ToolCmd& tool = *toolCmds_.GetItem(i);
            if (wanted(tool.Options))
                list->AddEx(tool.Title, vcl::IntToStr(i));
        }
        list->EndUpdate();
    };
    using O = TCmdOption;
    // The main menu takes tools for both document types and leaves it to ToolCmdUpdate to disable
    // those that do not fit. The popups each belong to one kind of editor, so they leave out the
    // tools of the other kind.
    fill(tools.ToolMru.get(), [](TCmdOptions o) { return o.Contains(O::eCMD_MAINMENU); });
    fill(tools.EditorToolMru.get(),
         [](TCmdOptions o) { return o.Contains(O::eCMD_POPUPMENU) && !o.Contains(O::eCMD_RTFONLY); });
    fill(tools.RichToolMru.get(),
         [](TCmdOptions o) { return o.Contains(O::eCMD_POPUPMENU) && !o.Contains(O::eCMD_TXTONLY); });

    // A slot without a tool gets a numbered text: with one tool, the second slot, i = 1, shows
    // 外部ツール 2.
    for (int i = 0; i < 3; ++i) {
        (*actions_)[kToolSlots[i]].SetHint(i < toolCmds_.Count() ? toolCmds_.GetItem(i)->Title
                                                                  : vcl::Format("外部ツール %d"_sj, {i + 1}));
    }
}

void TfrmOrrelin::ToolCmdClick(vcl::TObject* sender)
{
    // A hint that is not a number becomes -1, which RunExternalTool turns away.
    RunExternalTool(vcl::StrToIntDef(HintOf(sender), -1));
}

void TfrmOrrelin::ToolCmdUpdate(vcl::TObject* sender)
{
    auto& action = *static_cast<vcl::TAction*>(sender);
    T_NoteSheet* sheet = ActiveNoteSheet();
    const int index = vcl::StrToIntDef(action.Hint(), 0);
    if (!sheet || index < 0 || index >= toolCmds_.Count()) {
        action.SetEnabled(false);
        return;
    }
    const TCmdOptions options = toolCmds_.GetItem(index)->Options;
    const uint8_t docType = sheet->Node()->DocType;
    // The first matching option decides: for a tool limited to both a selection and a document
    // type, only the selection is looked at here. RunExternalTool checks the two separately before
    // it starts anything.
    if (options.Contains(TCmdOption::eCMD_SELECTONLY)) {
        const T_TextEditor* editor = sheet->GetEditor();
        action.SetEnabled(editor && editor->SelLength() > 0);
    } else if (options.Contains(TCmdOption::eCMD_TXTONLY)) {
        action.SetEnabled(docType == T_TreeNode::kDocTxt);
    } else if (options.Contains(TCmdOption::eCMD_RTFONLY)) {
        action.SetEnabled(docType == T_TreeNode::kDocRtf);
    } else {
        action.SetEnabled(true);
    }
}

// Runs as the tool submenu of an editor popup opens and enables or disables just the tools that
// need a selection. The other entries keep their state.
void TfrmOrrelin::pmnToolCmdClick(vcl::TObject* sender)
{
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!item)
        return;
    T_NoteSheet* sheet = ActiveNoteSheet();
    const T_TextEditor* editor = sheet ? sheet->GetEditor() : nullptr;
    const bool selected = editor && editor->SelLength() > 0;
    // The entries follow the edit item and the separator.
    for (int i = 2; i < item->Count(); ++i) {
        vcl::TMenuItem* entry = item->Items(i);
        const int index = vcl::StrToIntDef(entry->Hint(), -1);
        if (index >= 0 && index < toolCmds_.Count() &&
            toolCmds_.GetItem(index)->Options.Contains(TCmdOption::eCMD_SELECTONLY))
            entry->SetEnabled(selected);
    }
}

void TfrmOrrelin::EditToolCmds()
{
    TfrmToolCmd dialog(this);
    if (dialog.Execute(toolCmds_) != vcl::mrOk)
        return;
    toolCmds_.SaveToIni(*settings_, "ToolCmd");
    // The entries hold indexes into toolCmds_, so after an edit they could point to a different
    // tool until the menus are rebuilt.
    RebuildToolMenus();
    SaveSettings(true);
}

// Running a tool ----------------------------------------------------------------------------------

void TfrmOrrelin::RunExternalTool(int index)
{
    // The index is tested first, so the message about a run in progress appears only for a tool
    // that exists.
    if (index < 0 || index >= toolCmds_.Count() || RefusedWhileRunning())
        return;
    // A copy, because the event loop keeps turning while the tool runs; a change to toolCmds_ in
    // that time cannot alter this run's options.
    const T_ToolCmd tool = *toolCmds_.GetItem(index);
    using O = TCmdOption;
    // The QPointer becomes null if the sheet is destroyed during the run, which the check after
    // the run depends on.
    QPointer<T_NoteSheet> sheet = ActiveNoteSheet();
    T_TextEditor* editor = sheet ? sheet->GetEditor() : nullptr;
    if (!editor)
        return;
    const T_TreeNode* node = sheet->Node();
    const bool rich = node->DocType == T_TreeNode::kDocRtf;
    // Checked again here because the slot commands enable themselves without looking at the
    // document type.
    if ((rich && tool.Options.Contains(O::eCMD_TXTONLY)) || (!rich && tool.Options.Contains(O::eCMD_RTFONLY)))
        return;
    if (tool.Options.Contains(O::eCMD_SELECTONLY) && editor->SelLength() <= 0)
        return;
    // The output would replace text the user may not change.
    if (sheet->GetFlag(T_NoteSheet::kFlagReadOnly) && !tool.Options.Contains(O::eCMD_NOWAIT))
        return;
    const std::string program = ResolveProgram(tool.Exec);
    if (program.empty()) {
        ShowError("実行ファイルが見つかりません。\r\n"_sj + tool.Exec);
        return;
    }
    // RTF goes out and comes back only when the document is RTF and the tool asks for it; in the
    // other cases the exchange is plain text.
    const bool asRtf = rich && tool.Options.Contains(O::eCMD_USERTF);
    const bool noWait = tool.Options.Contains(O::eCMD_NOWAIT);

    // Set before the event loop can run again. Every way out below has to clear it, or all later
    // tools and macros would be refused.
    tools_->Running = true;
    std::string workFile;
    std::string sent;
    std::string output;
    bool replace = false;
    try {
        workFile = MakeToolWorkFile(tool.WorkFile, pages_->GetTempFolder(true),
                                    ToolWorkExtension(rich, asRtf, node->Ext));
        SetStatusText(-1, "外部コマンド実行中..."_sj);
        {
            // The inner block closes the file, and so flushes it, before it is read back and
            // before the tool opens it.
            QFile file(QFile::decodeName(win::NativePath(workFile)));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                win::FailWrite(workFile, EACCES);
            sheet->WriteToStream(file, asRtf, false);
        }
        // The bytes actually written are kept, so that JudgeToolOutput can later tell whether the
        // tool changed anything.
        sent = win::ReadFileBytes(workFile);
        const R_ToolParamValues values{win::QStringToSjis(QCoreApplication::applicationFilePath()),
                                       GetActiveFileName(), workFile};
        const std::vector<std::string> arguments = ToolArguments(tool.Param, values);
        if (noWait) {
            QStringList args;
            for (const std::string& argument : arguments)
                args << win::SjisToQString(argument);
            const QString folder = tool.Work.empty() ? QString() : QFile::decodeName(win::NativePath(tool.Work));
            // A detached program is not waited for: its output is not collected, and the work file
            // stays because the program may still need it.
            if (!QProcess::startDetached(QFile::decodeName(win::NativePath(program)), args, folder))
                ShowError("外部コマンドを起動できません。\r\n"_sj + program);
        } else {
            T_ExecDos runner;
            runner.Program = program;
            runner.Arguments = arguments;
            runner.CurrentDir = tool.Work;
            runner.ShowConsole = !tool.Options.Contains(O::eCMD_HIDE);
            // The running window blocks the main window's input while the event loop runs on.
            auto window = std::make_unique<TfrmToolCmdExec>(this);
            window->setWindowModality(Qt::WindowModal);
            if (tool.Options.Contains(O::eCMD_MINIMIZE))
                showMinimized();
            window->Attach(&runner, tool.Title, settings_->ToolCmdTimerVisible);
            const T_ExecDos::TResult result = runner.Run();
            // The running window was attached to the runner by pointer and goes before any message
            // box opens. Being declared after the runner, it is also destroyed first if Run
            // throws.
            window.reset();
            switch (result) {
            case T_ExecDos::TResult::FailedToStart:
                ShowError("外部コマンドを起動できません。\r\n"_sj + program + "\r\n" + runner.ErrorText());
                break;
            case T_ExecDos::TResult::Crashed:
                ShowError("外部コマンドが異常終了しました。\r\n"_sj + program);
                break;
            case T_ExecDos::TResult::Cancelled:
                break;
            case T_ExecDos::TResult::Finished:
                // A failed read is reported here, not passed to the outer handler. As replace is
                // set only after the read succeeds, the note then stays as it was.
                try {
                    output = tool.Options.Contains(O::eCMD_STDOUT) ? runner.Output() : win::ReadFileBytes(workFile);
                    replace = true;
                } catch (const std::exception& e) {
                    ShowError(e.what());
                }
                break;
            }
        }
    } catch (...) {
        // Repeats the clean-up of the normal path below, then hands the exception on to the
        // caller. A step added to one path is needed in the other too.
        SetStatusText(-1, "");
        if (isMinimized())
            showNormal();
        if (!noWait && !workFile.empty())
            win::DeleteFile(workFile);
        tools_->Running = false;
        throw;
    }
    SetStatusText(-1, "");
    if (isMinimized())
        showNormal();
    if (!noWait)
        win::DeleteFile(workFile);
    activateWindow();
    // Cleared before the result messages below, so the run already counts as finished while one of
    // them is open.
    tools_->Running = false;
    // Cancelled, crashed and unstarted tools leave replace false, so only a finished run with
    // readable output gets past this point.
    if (noWait || !replace)
        return;
    switch (JudgeToolOutput(output, sent)) {
    case TToolOutput::Empty:
        ShowError("出力テキストが空です。"_sj);
        return;
    case TToolOutput::Unchanged:
        vcl::MessageDlg("テキストは変更されていません。"_sj, vcl::mtInformation, {vcl::mbOK});
        return;
    case TToolOutput::Changed:
        break;
    }
    // The tab may have moved on while the tool ran; the output belongs to the node it was run on.
    if (!sheet || sheet->Node() != node)
        return;
    // The editor is fetched again, since the pointer taken before the run may no longer be the
    // sheet's editor.
    T_TextEditor* target = sheet->GetEditor();
    if (!asRtf && target && target->SelLength() > 0) {
        // A selection takes the output as it stands: a line break the tool did not write would
        // split the line the selection sat in.
        const std::string text = vcl::AdjustLineBreaks(output);
        const auto start = target->SelStart();
        target->ReplaceSel(text);
        // Selects the inserted text: output of 5 ASCII characters put in at position 10 leaves 10
        // to 15 selected.
        target->SetSelection(start, static_cast<int64_t>(text.size()));
        return;
    }
    QByteArray bytes(output.data(), static_cast<qsizetype>(output.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    sheet->ReplaceFromStream(buffer, asRtf);
}

// Macro files -------------------------------------------------------------------------------------

bool TfrmOrrelin::RefusedWhileRunning()
{
    // True means the user has been told and the caller must stop; both RunExternalTool and
    // RunMacroFile ask before touching anything.
    if (!tools_->Running)
        return false;
    vcl::MessageDlg("マクロまたは外部ツールの実行中です。\r\n終わってから実行してください。"_sj, vcl::mtInformation, {vcl::mbOK});
    return true;
}

void TfrmOrrelin::RunMacroFile(const std::string& fileName)
{
    TfraPage* page = ActivePage();
    if (!page || !ActiveNoteSheet() || RefusedWhileRunning())
        return;
    // Done before the file check and the question, so the texts are stored even when the macro
    // does not run in the end.
    page->Notes()->StoreAllTexts(false);
    if (!win::FileExists(fileName)) {
        ShowError("スクリプトファイルが見つかりません。\r\n"_sj + fileName);
        return;
    }
    repaint();
    // Set before the question because its text shows the name, so it stays changed when the user
    // says no. For sort.txt the name is sort.
    MacroName = vcl::ChangeFileExt(vcl::ExtractFileName(fileName), "");
    // A .QPA file, in upper or lower case, starts without a question; any other extension needs a
    // yes first.
    if (!vcl::SameText(vcl::ExtractFileExt(fileName), ".QPA") &&
        vcl::MessageDlg(vcl::Format("マクロ \"%s\" を実行しますか？"_sj, {MacroName}), vcl::mtConfirmation,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    tools_->Running = true;
    CaptionMode = kCaptionMacro;
    UpdateStatus(-2);
    SetStatusText(-1, "マクロ実行中..."_sj);
    std::string error;
    try {
        // The file is read inside the try, so an unreadable file takes the same way as a failing
        // macro: the state is restored first, then the error is shown.
        tools_->Runner->Run(fileName, win::ReadFileBytes(fileName));
    } catch (const std::exception& e) {
        error = MacroFailureText(e);
    }
    CaptionMode = kCaptionNormal;
    UpdateStatus(-2);
    SetStatusText(-1, "");
    tools_->Running = false;
    if (!error.empty())
        ShowError(error);
}

void TfrmOrrelin::MacroMenuClick(vcl::TObject* sender) { RunMacroFile(HintOf(sender)); }

// Reads the actions of the macro menu, so that menu must have been rebuilt before. Both callers do
// this first.
void TfrmOrrelin::RebuildMacroKeys()
{
    T_MainTools& tools = *tools_;
    const vcl::TActionList& macros = tools.MacroMenu.Actions();
    for (int i = 0; i < 3; ++i) {
        vcl::TAction& slot = (*actions_)[kMacroSlots[i]];
        slot.SetEnabled(macros.Count() > i);
        if (macros.Count() > i)
            slot.SetHint(macros.Actions(i)->Caption());
    }
    // Emptied first, so that a key whose macro has gone or lost its key caption no longer starts
    // the old file.
    for (std::string& file : tools.MacroKeyFiles)
        file.clear();
    for (int i = 0; i < macros.Count(); ++i) {
        const vcl::TAction* macro = macros.Actions(i);
        // MacroKeySlot gives 0 for a caption without a key, so element 0 is never filled. When two
        // macros claim the same key, the later one in the list wins.
        if (const int slot = MacroKeySlot(macro->Caption()))
            tools.MacroKeyFiles[static_cast<size_t>(slot)] = macro->Hint();
    }
}

void TfrmOrrelin::RebuildMacroPopup()
{
    tools_->MacroMenu.RebuildMenu(tools_->pmnMacro.Items());
    RebuildMacroKeys();
}

void TfrmOrrelin::ToolMenuBarPopup(vcl::TActionClient* item)
{
    // The menu bar calls this for other popups too; only the tools menu goes on from here.
    if (!item || !vcl::AnsiSameCaption(item->Caption(), "ツール"_sj) || !tools_->mnuMacro)
        return;
    // Without a sheet the macro submenu is hidden and not rebuilt, so the slots and keys keep the
    // state of the last rebuild.
    const bool shown = ActiveNoteSheet() != nullptr;
    tools_->mnuMacro->SetVisible(shown);
    if (!shown)
        return;
    tools_->MacroMenu.RebuildActionClient(*tools_->mnuMacro);
    RebuildMacroKeys();
}

// Looks for the macro button on the visible bars and opens the menu at its lower left corner. If
// no visible bar shows the button, nothing happens.
void TfrmOrrelin::ShowMacroButtonMenu()
{
    const QAction* action = (*actions_)["acToolMacButton"].QtAction();
    for (const Band& band : bands_) {
        if (!band.bar || !band.bar->isVisible())
            continue;
        if (QWidget* button = band.bar->widgetForAction(const_cast<QAction*>(action)); button && button->isVisible()) {
            const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
            tools_->pmnMacro.Popup(at.x(), at.y());
            return;
        }
    }
}

// Returns true when the key belongs to a macro, even if the run is then refused or declined, and
// false when the key was not used.
bool TfrmOrrelin::MacroKeyPress(const QKeyEvent& key)
{
    if (key.key() < Qt::Key_F1 || key.key() > Qt::Key_F24 || !ActivePage())
        return false;
    const int offset = key.key() - Qt::Key_F1;
    // F1 to F12 give 1 to 12 and Shift+F1 to Shift+F12 give 13 to 24. A plain F13 also gives 13,
    // the same slot as Shift+F1.
    const int slot = offset + ((key.modifiers() & Qt::ShiftModifier) ? 13 : 1);
    if (slot > T_MainTools::kMacroKeySlots)
        return false;
    // Copied because RunMacroFile takes a reference, and a rebuild of the keys while the macro
    // runs would change the string beneath it.
    const std::string file = tools_->MacroKeyFiles[static_cast<size_t>(slot)];
    if (file.empty())
        return false;
    RunMacroFile(file);
    return true;
}

} // namespace orrelin
