/*
 * Puts the template commands in front of a host made of callbacks. A menu choice is confirmed
 * first and a pick from the input-assist list is not; both end in ApplyTemplate, which refuses the
 * active notebook, holds the busy state during the load and turns exceptions into an error box.
 */
#include "dialogs/Templates.h"

#include "myVCL/Favo.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <algorithm>
#include <exception>

namespace orrelin {

using namespace win::literals;

namespace {

bool IsActiveNotebook(const TTemplateHost& host, const std::string& fileName)
{
    // An open notebook may still have an empty name; it then matches no file.
    const std::optional<std::string> active = host.ActiveFileName();
    return active && !active->empty() && vcl::SameFileName(*active, fileName);
}

} // namespace

void ApplyTemplate(const TTemplateHost& host, const std::string& fileName, int mode)
{
    if (IsActiveNotebook(host, fileName)) {
        host.Message("自分自身にテンプレート適用はできません。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    try {
        struct Busy {
            const TTemplateHost& host;
            ~Busy() { host.EndBusy(); }
        };
        host.BeginBusy("読込中..."_sj);
        // Lives inside the try block, so unwinding ends the busy state before the handler below
        // shows its box.
        const Busy busy{host};
        // Only -1 is raised as an error; -2, a cancelled load, ends as quietly as 0.
        if (host.LoadTemplate(fileName, mode) == -1)
            throw vcl::Exception("Orrelin 用のファイルではありません。\r\n"_sj + fileName);
    } catch (const std::exception& e) {
        host.Message(e.what(), vcl::mtError, {vcl::mbOK});
    }
}

void TemplateClick(const TTemplateHost& host, const std::string& fileName, const std::string& caption)
{
    if (!host.ActiveFileName())
        return;
    if (IsActiveNotebook(host, fileName)) {
        host.Message("自分自身にテンプレート適用はできません。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    const std::string question =
        vcl::Format("%s ノードに %s を適用しますか？"_sj, {host.SelectedNodeTitle(), vcl::StripHotkey(caption)});
    if (host.Message(question, vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes)
        ApplyTemplate(host, fileName, 0);
}

std::string InputSupportEmptyText()
{
    return "入力支援に使うノートファイルが登録されていません。\r\n\r\n"
           "お気に入りの整理で、「テンプレート」フォルダの中に「入力支援」という名前のフォルダを作り、"
           "挿入したいノートファイルをそこに登録してください。"_sj;
}

void InputSupportClose(const TTemplateHost& host, const T_FavoTreeEx& favourites, std::optional<int> pick)
{
    // The unlock and the count come before the look at `pick`, because a list closed without a
    // choice must release them too.
    if (host.UnlockFocus)
        host.UnlockFocus();
    if (host.PopupCount)
        *host.PopupCount = std::max(*host.PopupCount - 1, 0);
    if (!pick)
        return;
    const T_FavoNode* folder = favourites.GetInputSupportFolder();
    if (!folder || *pick < 0 || *pick >= folder->GetCount())
        return;
    // An entry that is not a document gives null here and is ignored.
    const auto* doc = dynamic_cast<const T_FavoDoc*>(folder->GetItem(*pick));
    if (doc && !doc->FileName.empty())
        ApplyTemplate(host, doc->FileName, 1);
}

} // namespace orrelin
