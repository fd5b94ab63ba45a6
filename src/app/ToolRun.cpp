/*
 * Prepares the run of an external tool and judges its result. ToolArguments splits the argument
 * line and has ExpandToolParam fill in the codes; MakeToolWorkFile creates the file whose path can
 * serve as WorkFile in those values, so it has to run first. JudgeToolOutput compares what came
 * back with what was sent.
 */
#include "app/ToolRun.h"

#include "pages/LinkFollow.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>

namespace orrelin {

namespace {

std::string FolderOf(const std::string& path)
{
    // The root folder becomes empty, so "%E/x" gives "/x" and not "//x".
    std::string folder = vcl::ExtractFileDir(path);
    return folder == "/" ? std::string() : folder;
}

// Creates `path` when no file of that name exists yet, readable and writable by this user only.
bool CreateNew(const std::string& path)
{
    QFile file(QFile::decodeName(win::NativePath(path)));
    // NewOnly makes the open itself fail on an existing file, so no other program can slip in
    // between a check and the creation.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

std::string ExpandToolParam(std::string_view text, const R_ToolParamValues& values)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        switch (text[i + 1]) {
        case '%': out += '%'; break;
        case 'e': out += values.ExeName; break;
        case 'E': out += FolderOf(values.ExeName); break;
        case 'f': out += values.NoteFile; break;
        case 'F': out += FolderOf(values.NoteFile); break;
        case 't': out += values.WorkFile; break;
        case 'T': out += FolderOf(values.WorkFile); break;
        // This continue belongs to the for loop and skips the extra step below, so the character
        // after an unknown "%" is read on its own: "%x" stays "%x".
        default: out += '%'; continue;
        }
        ++i;
    }
    return out;
}

std::vector<std::string> ToolArguments(std::string_view param, const R_ToolParamValues& values)
{
    // Splitting comes before expanding, so blanks or quotes in a value cannot split an argument.
    std::vector<std::string> args = SplitCommandLine(param);
    for (std::string& arg : args)
        arg = ExpandToolParam(arg, values);
    return args;
}

std::string ToolWorkExtension(bool richNode, bool passRtf, std::string_view nodeExtension)
{
    if (richNode)
        return passRtf ? "RTF" : "TXT";
    std::string ext(nodeExtension);
    while (!ext.empty() && ext.front() == '.')
        ext.erase(ext.begin());
    return ext.empty() ? "TXT" : ext;
}

std::string MakeToolWorkFile(const std::string& workFile, const std::string& tempFolder, const std::string& extension)
{
    const std::string folder = vcl::IncludeTrailingPathDelimiter(tempFolder);
    if (!workFile.empty()) {
        const std::string path = workFile.find('/') != std::string::npos ? workFile : folder + workFile;
        QFile file(QFile::decodeName(win::NativePath(path)));
        // Asked before the open, which creates the file; a file that was there keeps its
        // permissions.
        const bool existed = file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            win::FailWrite(path, errno ? errno : EACCES);
        if (!existed)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
    QTemporaryFile temp(QFile::decodeName(win::NativePath(folder + "CMDXXXXXX")));
    // Otherwise the file would be deleted when `temp` goes out of scope.
    temp.setAutoRemove(false);
    if (!temp.open())
        win::FailWrite(folder + "CMD", errno ? errno : EACCES);
    const std::string tempName = win::SjisPath(QFile::encodeName(temp.fileName()));
    temp.close();
    if (extension.empty())
        return tempName;
    // The unique name is kept until a free name with the extension is taken, so no other file is
    // ever overwritten.
    const std::string base = vcl::ChangeFileExt(tempName, "");
    for (int n = 0; n <= 9; ++n) {
        const std::string candidate = base + (n == 0 ? std::string() : vcl::Format("%.3d", {n})) + "." + extension;
        if (CreateNew(candidate)) {
            win::DeleteFile(tempName);
            return candidate;
        }
    }
    // All ten names failed, so the unique file serves without the extension.
    return tempName;
}

TToolOutput JudgeToolOutput(std::string_view output, std::string_view sent)
{
    // Tested first: empty output is Empty even when the text sent was empty too.
    if (output.empty())
        return TToolOutput::Empty;
    return output == sent ? TToolOutput::Unchanged : TToolOutput::Changed;
}

} // namespace orrelin
