#pragma once
// The desktop's applications, as an "open with" chooser lists and starts them: the desktop entries
// of the XDG data folders ($XDG_DATA_HOME/applications first, then each folder of $XDG_DATA_DIRS)
// that name a file's MIME type, and the argument vector an entry's Exec line gives for one file.
// Nothing here goes through a shell: a program is started with the vector the Exec line's
// quoting rules give, its field codes expanded into whole arguments.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QByteArray;

namespace win {

// The keys of the group "[Desktop Entry]" the chooser uses, values unescaped.
struct TDesktopApplication {
    QString Id;    // desktop file ID: the path below the applications folder, '/' as '-'
    QString File;  // full path of the entry
    QString Type;
    QString Name;  // in the user's language where the entry has it
    QString Exec;
    QString TryExec;
    QString Icon;
    QString Path;  // working folder of the program; empty: ours
    QStringList MimeTypes;
    bool NoDisplay = false;
    bool Hidden = false;
    bool Terminal = false;
};

// The locale keys an entry's localized values are looked up with, best first: "ja_JP.UTF-8@m"
// gives ja_JP@m, ja_JP, ja@m, ja. "C", "POSIX" and an empty locale give none.
QStringList LocaleKeys(const QString& locale);
// The language of messages as the environment sets it (LC_ALL, LC_MESSAGES, LANG).
QString MessageLocale();

// The group "[Desktop Entry]" of `text`; nullopt when the text has none. `locale` chooses the Name.
std::optional<TDesktopApplication> ParseDesktopEntry(const QByteArray& text, const QString& locale);

// The arguments of an Exec value (already unescaped as a string value): blanks separate, double
// quotes group, and inside them a backslash takes the next " ` $ or \ literally. nullopt for a
// quote left open.
std::optional<QStringList> SplitExec(const QString& exec);

// The argument vector that starts `app` on `file`: %f %F %u %U the file (a local path, which the
// rules allow for URLs too), %i "--icon" and the icon as two arguments (none without an icon),
// %c the name, %k the entry's file, %% a percent sign; the deprecated %d %D %n %N %v %m are
// dropped. A line that names no file gets the file as its last argument, so that the chosen
// program opens it. nullopt for an Exec line that cannot be split, names no program (or a field
// code in its place), or holds a field code the rules do not know.
std::optional<QStringList> ExpandExec(const TDesktopApplication& app, const QString& file);

// The applications folders in order of precedence. `dataHome` and `dataDirs` as the variables
// give them (empty: the defaults ~/.local/share and /usr/local/share:/usr/share); relative
// folders are ignored, as the basedir rules say.
QStringList ApplicationFolders(const QString& dataHome, const QString& dataDirs);
// The same from the environment.
QStringList ApplicationFolders();

// The MIME type of the file at `path` (by content and name) with its aliases and the types it
// derives from, so that a program for text/plain is offered for a C source too.
QStringList FileMimeTypes(const QString& path);

// The applications that take one of `mimeTypes`, sorted by name: an entry of an earlier folder
// hides one of the same ID in a later folder (Hidden hides it altogether); entries that are no
// applications, are hidden from menus (NoDisplay), need a terminal, have no Exec line or whose
// TryExec program is not installed are left out.
std::vector<TDesktopApplication> ApplicationsFor(const QStringList& mimeTypes, const QStringList& folders,
                                                 const QString& locale);

// Starts `app` on `file` detached; false when its Exec line is invalid or its program is not
// installed or did not start.
bool StartApplication(const TDesktopApplication& app, const QString& file);
// Starts the program file `program` with `file` as its only argument; false when it did not start.
bool StartProgram(const QString& program, const QString& file);

} // namespace win
