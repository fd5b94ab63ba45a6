// The macro host's dialogs: folder and file pickers, the input prompt and the message box, each
// modal over the main window and shown through the prompter.
#include "app/macro/Macro.h"

#include "app/MainForm.h"
#include "myVCL/ui/BrowseDlg.h"
#include "myVCL/ui/InputQueryEx.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/FileDlg.h"

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

// Folder carries the start path in and the choice out, so the result of ExecuteFor decides what
// the script gets: after a cancel it is an empty string and not the path it passed.
std::string BrowseFolder(T_Macro& host, const std::string& path, const std::string& title)
{
    T_BrowseDialog browse;
    browse.Folder = path;
    browse.Title = title;
    return browse.ExecuteFor(&host.Window()) ? browse.Folder : std::string();
}

// Value 0 of the dialog takes the explanation and value 1 the editable text, so the answer is read
// back from value 1. A script cannot tell an OK on an emptied field from a cancel, as both give an
// empty string.
std::string InputQuery(T_Macro& host, const std::string& caption, const std::string& title, const std::string& text)
{
    TfrmInputQueryEx dialog(&host.Window());
    dialog.SetCaption(caption);
    dialog.SetValue(0, title);
    dialog.SetValue(1, text);
    // The width follows the byte length of the default text plus 2, but is never below 24: 10
    // bytes give 24, 40 bytes give 42.
    dialog.SetInputWidth(std::max(24, static_cast<int>(text.size()) + 2));
    return vcl::RunModal(dialog) == vcl::mrOk ? dialog.GetValue(1) : std::string();
}

// The open dialog in the folder `path`: the chosen file must exist.
std::string OpenFile(T_Macro& host, const std::string& path, const std::string& filter)
{
    T_OpenDialog dialog(&host.Window());
    dialog.OldStyle = true;
    dialog.InitialDir = path;
    dialog.Filter = filter;
    // FileName counts only when Execute reports a choice; a cancel becomes an empty string.
    return dialog.Execute() ? dialog.FileName : std::string();
}

// The save dialog in the folder `path`: it asks before a file is replaced, and a file nobody may
// write (read-only) is refused with a message and the dialog shown again.
std::string SaveFile(T_Macro& host, const std::string& path, const std::string& filter)
{
    T_SaveDialog dialog(&host.Window());
    dialog.OldStyle = true;
    dialog.OverwritePrompt = true;
    dialog.InitialDir = path;
    dialog.Filter = filter;
    // Each refused file leads to another round with the same dialog object, so the filter and the
    // overwrite prompt stay set. The loop ends with an accepted name or with a cancel.
    while (dialog.Execute()) {
        const auto file = win::GetFileInfo(dialog.FileName);
        // A name without file information is accepted, which is the normal case for a file still
        // to be created. Only information that says read-only holds the dialog back.
        if (!file || !file->readOnly)
            return dialog.FileName;
        vcl::MessageDlg(dialog.FileName + "\r\nこのファイルは読み取り専用です。\r\n別のファイル名を指定してください。"_sj,
                        vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK});
        // Later rounds no longer force the folder the script asked for.
        dialog.InitialDir.clear();
    }
    return {};
}

} // namespace

// These rows all use the group None, so a script can show a dialog with no notebook open. The
// handlers capture nothing and reach the window through the call's host.
void RegisterMacroDialogFamily(T_MacroVocabulary& v)
{
    v.StrFunc("function BrowseFolder(Path: String; Title: String): String;",
              "Title を見出しにしたフォルダ選択ダイアログを Path で開き、選ばれたフォルダを返します。キャンセルなら空です。",
              TMacroGroup::None,
              [](T_MacroCall& call) { return BrowseFolder(call.Host, call.Str(0), call.Str(1)); });
    v.StrFunc("function InputQuery(Caption, Title, Default: String): String;",
              "題名 Caption、説明 Title、初期値 Default の入力ダイアログを出し、OK なら入力された文字列、キャンセルなら空を返します。",
              TMacroGroup::None,
              [](T_MacroCall& call) { return InputQuery(call.Host, call.Str(0), call.Str(1), call.Str(2)); });
    // The empty filter is the only difference from OpenDialog2; both share OpenFile.
    v.StrFunc("function OpenDialog(Path: String): String;",
              "フォルダ Path でファイルを開くダイアログを出し、選ばれたファイルを返します。キャンセルなら空です。",
              TMacroGroup::None,
              [](T_MacroCall& call) { return OpenFile(call.Host, call.Str(0), {}); });
    v.StrFunc("function OpenDialog2(Path: String; Filter: String): String;",
              "OpenDialog と同じで、Filter（説明|パターン を | でつないだもの、例: テキスト|*.txt|すべて|*.*）で表示するファイルを選べます。",
              TMacroGroup::None,
              [](T_MacroCall& call) { return OpenFile(call.Host, call.Str(0), call.Str(1)); });
    v.StrFunc("function SaveDialog(Path: String): String;",
              "フォルダ Path で保存先を選ぶダイアログを出し（上書きは確認します）、選ばれたファイルを返します。キャンセルなら空です。",
              TMacroGroup::None,
              [](T_MacroCall& call) { return SaveFile(call.Host, call.Str(0), {}); });
    v.StrFunc("function SaveDialog2(Path: String; Filter: String): String;",
              "SaveDialog と同じで、Filter（OpenDialog2 と同じ形）でファイルの種類を選べます。",
              TMacroGroup::None,
              [](T_MacroCall& call) { return SaveFile(call.Host, call.Str(0), call.Str(1)); });
    // Which button closed the box is dropped, as a procedure has no result to give the script.
    v.Proc("procedure ShowMessage(Msg: String);",
           "Msg をメッセージ ボックスに表示し、OK が押されるまで待ちます。",
           TMacroGroup::None,
           [](T_MacroCall& call) { vcl::MessageDlg(call.Str(0), vcl::mtCustom, vcl::TMsgDlgButtons{vcl::mbOK}); });
}

} // namespace orrelin
