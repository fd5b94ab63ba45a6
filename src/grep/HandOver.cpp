/*
 * Turns a search hit into one text argument and starts the notebook program with it. The start
 * goes through a replaceable function pointer shared by the whole process.
 */
#include "grep/HandOver.h"

#include "grep/GrepSearch.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QProcess>

namespace orrelin::grep {

using namespace win::literals;

namespace {

bool StartDetached(const QString& program, const QStringList& args)
{
    return QProcess::startDetached(program, args);
}

TProgramStarter starter = &StartDetached;

} // namespace

// For file "/n/a.qon", path "\A", title "B", position 12 and length 3 the result is
// "/n/a.qon?\A\B,12,3"; an empty path gives "?\B".
std::string OpenFileSpec(const T_FindItem& hit)
{
    return hit.FileName() + "?" + hit.NodePath() + "\\" + hit.NodeTitle() + "," + std::to_string(hit.Position()) + "," +
           std::to_string(hit.SelLength);
}

std::string NotebookProgramPath(const std::string& configured, const std::string& ownFolder)
{
    if (!configured.empty())
        return configured;
    if (!ownFolder.empty() && ownFolder.back() == '/')
        return ownFolder + "Orrelin";
    return ownFolder + "/Orrelin";
}

std::string NotebookProgramMissingMessage()
{
    return "同じフォルダに \"Orrelin\" が見つかりません。"_sj;
}

bool StartProgram(const QString& program, const QStringList& args) { return starter(program, args); }

// Returns the starter replaced, so that a caller can put it back; null reinstalls the QProcess
// one.
TProgramStarter SetProgramStarter(TProgramStarter next)
{
    const TProgramStarter previous = starter;
    starter = next ? next : &StartDetached;
    return previous;
}

bool StartNotebookProgram(const std::string& program, const T_FindItem& hit)
{
    if (!win::FileExists(program))
        return false;
    return StartProgram(QString::fromLocal8Bit(win::NativePath(program)),
                        {win::SjisToQString(OpenFileSpec(hit))});
}

} // namespace orrelin::grep
