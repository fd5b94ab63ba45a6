/*
 * Stands in for the desktop while link following is tested. A test first fills files, folders and
 * answer, then runs the code and compares calls with the lines it expects. The three path queries
 * only read the tables and leave no line, so calls holds just the requested actions and the run
 * question, in the order they came.
 */
#pragma once
// Link actions that record what link following asked of the outside world, one line a call;
// the file system is a table of paths.
#include "pages/LinkFollow.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

using orrelin::T_LinkActions;
using orrelin::TRunnableKind;

class FakeLinkActions : public T_LinkActions {
public:
    std::map<std::string, TRunnableKind> files;
    std::set<std::string> folders;
    bool answer = false;
    std::vector<std::string> calls;

    void StartProgram(const std::vector<std::string>& argv, const std::string& folder) override
    {
        // A bar goes before each argument, so an argument with spaces stays distinct: {"a.exe", "b
        // c"} in "d" gives "start|a.exe|b c in d".
        std::string line = "start";
        for (const std::string& arg : argv)
            line += "|" + arg;
        calls.push_back(line + " in " + folder);
    }
    void OpenPath(const std::string& path) override { calls.push_back("open " + path); }
    void OpenUrl(const std::string& url) override { calls.push_back("url " + url); }
    void ShowInFolder(const std::string& path) override { calls.push_back("show " + path); }
    void OpenNodeLink(const std::string& target) override { calls.push_back("node " + target); }
    void Speak(const std::string& text) override { calls.push_back("speak " + text); }
    void OpenMail(const std::string& text) override { calls.push_back("mail " + text); }
    bool ConfirmRun(const std::string& path) override
    {
        // Recorded before answering, so a refused run leaves its line too.
        calls.push_back("ask " + path);
        return answer;
    }
    bool FileExists(const std::string& path) override { return files.count(path) > 0; }
    bool DirectoryExists(const std::string& path) override { return folders.count(path) > 0; }
    TRunnableKind RunnableKindOf(const std::string& path) override
    {
        const auto it = files.find(path);
        return it == files.end() ? TRunnableKind::None : it->second;
    }
};

} // namespace testsupport
