#pragma once
// Opening a hit in the notebook program: the "file?node,start,length" text of a hit and the start of
// the notebook program with it as its one argument. The program is started with an argument
// vector, never through a shell, so no name in a path can break the argument apart; the started
// program hands the argument to its running instance.

#include <QString>
#include <QStringList>

#include <string>

namespace orrelin::grep {

struct T_FindItem;

// "file?\a\b\title,start,length": the notebook, the node path from the top with "\" before every
// name, the hit's byte position in the node's text and its length in bytes.
std::string OpenFileSpec(const T_FindItem& hit);

// The notebook program: `configured` when it is not empty, else "Orrelin" in `ownFolder`.
std::string NotebookProgramPath(const std::string& configured, const std::string& ownFolder);

// The message when the notebook program is not there.
std::string NotebookProgramMissingMessage();

// Starts `program` with `args`, detached from this process. Tests install another starter.
using TProgramStarter = bool (*)(const QString& program, const QStringList& args);
bool StartProgram(const QString& program, const QStringList& args);
TProgramStarter SetProgramStarter(TProgramStarter starter);

// Starts the notebook program for `hit`; false (nothing started) when it is missing or could
// not be started.
bool StartNotebookProgram(const std::string& program, const T_FindItem& hit);

} // namespace orrelin::grep
