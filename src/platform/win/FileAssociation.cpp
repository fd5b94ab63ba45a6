/*
 * Ties file extensions to one program on a freedesktop desktop by writing into the user's own
 * folders: a MIME package for each extension, and one desktop entry that lists the types of them
 * all. That list on disk is the record of what is associated; Write adds to it and Remove takes
 * from it, both only while the entry names this program. Notify is called after them, so that the
 * desktop's tools rebuild their databases and the newly written types get this program as default.
 * Between the calls, `written_` holds the types still waiting for that.
 */
#include "platform/win/FileAssociation.h"

#include "platform/win/Codepage932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace win {

namespace {

// Both the entry's file name and the ID by which mimeapps.list and xdg-mime refer to it, so the
// two uses must stay equal.
constexpr const char* kDesktopName = "orrelin.desktop";
constexpr const char* kMimePrefix = "application/x-orrelin-";
// Names the program an entry was written for, so that the entry of another copy of the program
// is told apart and left alone.
constexpr const char* kProgramKey = "X-Orrelin-Program";

// The folder the environment variable gives, or else `fallback` below the home folder.
QString HomeFolder(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The basedir rules ignore a relative path.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
}

// One argument of an Exec line: quoted, with the characters the desktop-entry rules reserve
// inside quotes escaped; then the backslashes of the whole string escaped once more and field
// codes kept literal.
QString ExecArgument(const QString& path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Must follow the loop, as it doubles the backslashes added there too: a $ in the path ends as
    // \\$, and a backslash as four. Percent signs are doubled so that a folder named "50%f" is not
    // read as a field code.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

// The extension without its dot, lower-cased; only for a valid extension.
QString Suffix(std::string_view ext)
{
    // ".TXT" gives "txt", so spellings that differ only in case share one type and one package
    // file.
    return QString::fromLatin1(ext.data() + 1, static_cast<qsizetype>(ext.size() - 1)).toLower();
}

// Creates missing folders first. QSaveFile writes to a temporary file and replaces the target only
// on commit, so a failed write leaves the old content in place.
bool SaveBytes(const QString& fileName, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

bool SaveText(const QString& fileName, const QString& text) { return SaveBytes(fileName, text.toUtf8()); }

// An empty list means the file could not be opened; an empty file gives one empty line. A final
// line break gives a last empty element, so joining the lines with '\n' restores the text.
QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The value of `key` in the group "[Desktop Entry]"; null when absent.
QString DesktopValue(const QStringList& lines, const QString& key)
{
    bool inEntry = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first '=' separates, so a value may contain more of them. The key is compared
        // whole: "Name[ja]" does not answer for "Name".
        const int eq = trimmed.indexOf(QLatin1Char('='));
        if (inEntry && eq > 0 && trimmed.left(eq).trimmed() == key)
            return trimmed.mid(eq + 1).trimmed();
    }
    return {};
}

// Runs `tool` and blocks until it ends; true only for a normal exit with code 0. A tool that is
// not installed counts as a failure.
bool RunInstalledTool(const QString& tool, const QStringList& args, const QProcessEnvironment& environment)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(path, args);
    // After a minute the tool is killed, then waited for, so that `process` is not destroyed while
    // its program still runs.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

TFileAssociation::TFileAssociation(QString program, QString dataHome, QString configHome)
    : program_(std::move(program)),
      dataHome_(dataHome.isEmpty() ? HomeFolder("XDG_DATA_HOME", ".local/share") : std::move(dataHome)),
      configHome_(configHome.isEmpty() ? HomeFolder("XDG_CONFIG_HOME", ".config") : std::move(configHome))
{
    // The tools act on the same folders as this object, also when they were given.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome_);
    // The environment is captured by value, so the function does not depend on this object's
    // address.
    RunTool = [environment](const QString& tool, const QStringList& args) {
        return RunInstalledTool(tool, args, environment);
    };
}

// A dot and at least one ASCII letter or digit: ".txt" passes, "." and ".tar.gz" do not. The
// extension goes into file names, XML and ';'-separated lists without escaping, which relies on
// this check.
bool TFileAssociation::ValidExtension(std::string_view ext)
{
    if (ext.size() < 2 || ext[0] != '.')
        return false;
    for (const char c : ext.substr(1)) {
        const bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ascii)
            return false;
    }
    return true;
}

// The extension without its dot and with a capital first letter, for display: ".txt" gives "Txt".
// Unlike the other helpers it also takes an extension without a dot.
std::string TFileAssociation::Stem(std::string_view ext)
{
    std::string stem(ext.substr(ext.empty() || ext[0] != '.' ? 0 : 1));
    if (!stem.empty() && stem[0] >= 'a' && stem[0] <= 'z')
        stem[0] = static_cast<char>(stem[0] - 'a' + 'A');
    return stem;
}

// ".TXT" gives "application/x-orrelin-txt"; an invalid extension gives a null string.
QString TFileAssociation::MimeType(std::string_view ext)
{
    return ValidExtension(ext) ? QLatin1String(kMimePrefix) + Suffix(ext) : QString();
}

QString TFileAssociation::DesktopFile() const
{
    return dataHome_ + QStringLiteral("/applications/") + QLatin1String(kDesktopName);
}

QString TFileAssociation::IconFile() const
{
    return dataHome_ + QStringLiteral("/icons/hicolor/64x64/apps/orrelin.png");
}

QString TFileAssociation::PackageFile(std::string_view ext) const
{
    return ValidExtension(ext) ? dataHome_ + QStringLiteral("/mime/packages/orrelin-") + Suffix(ext) + QStringLiteral(".xml")
                               : QString();
}

QString TFileAssociation::MimeAppsFile() const { return configHome_ + QStringLiteral("/mimeapps.list"); }

// Also false when there is no entry at all, so a caller that must tell a missing entry from
// another copy's entry checks for the file itself.
bool TFileAssociation::DesktopIsOurs() const
{
    const QStringList lines = ReadLines(DesktopFile());
    return !lines.isEmpty() && DesktopValue(lines, QLatin1String(kProgramKey)) == program_;
}

QStringList TFileAssociation::DesktopTypes() const
{
    return DesktopValue(ReadLines(DesktopFile()), QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Needs all three: the package that defines the type, an entry of this very program, and the type
// in that entry's list.
bool TFileAssociation::IsAssociated(std::string_view ext) const
{
    return ValidExtension(ext) && QFileInfo::exists(PackageFile(ext)) && DesktopIsOurs() &&
           DesktopTypes().contains(MimeType(ext));
}

// Writes the whole entry anew, so `types` must hold every type to keep, not just the new one. An
// icon that is absent or cannot be saved only leaves out the Icon line.
bool TFileAssociation::WriteDesktop(const QStringList& types) const
{
    // The icon by its full path: the user's icon theme need not look into the user's own folder.
    const bool icon = !IconPng.isEmpty() && SaveBytes(IconFile(), IconPng);
    QString text;
    QTextStream out(&text);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << QFileInfo(program_).completeBaseName() << "\n"
        << "Exec=" << ExecArgument(program_) << " %f\n";
    if (icon)
        out << "Icon=" << IconFile() << "\n";
    out << "NoDisplay=true\n"
        << "MimeType=" << types.join(QLatin1Char(';')) << ";\n"
        << kProgramKey << "=" << program_ << "\n";
    out.flush();
    return SaveText(DesktopFile(), text);
}

bool TFileAssociation::Write(std::string_view ext)
{
    // A line break in the program's path would end the entry's line early.
    if (!ValidExtension(ext) || program_.contains(QLatin1Char('\n')) || program_.contains(QLatin1Char('\r')))
        return false;
    // The entry of another copy of the program is not taken over.
    if (QFileInfo::exists(DesktopFile()) && !DesktopIsOurs())
        return false;
    // For ".abc" the type is "application/x-orrelin-abc", the pattern "*.abc" and the comment
    // "Abcファイル". The pattern's weight of 60 ranks it above patterns with the default weight of 50.
    const QString type = MimeType(ext);
    const QString pattern = QStringLiteral("*.") + Suffix(ext);
    const QString comment = SjisToQString(Stem(ext)) + QStringLiteral("ファイル");
    QString xml;
    QTextStream out(&xml);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        << "  <mime-type type=\"" << type << "\">\n"
        << "    <comment>" << comment.toHtmlEscaped() << "</comment>\n"
        << "    <glob pattern=\"" << pattern << "\" weight=\"60\"/>\n"
        << "  </mime-type>\n"
        << "</mime-info>\n";
    out.flush();
    if (!SaveText(PackageFile(ext), xml))
        return false;
    // The types already in the entry are carried over, so that associating a second extension
    // keeps the first.
    QStringList types = DesktopTypes();
    if (!types.contains(type))
        types.append(type);
    // Without the entry the package would define a type that no program takes, so it is removed
    // again. The icon stays while an entry exists that may name it.
    if (!WriteDesktop(types)) {
        QFile::remove(PackageFile(ext));
        if (!QFile::exists(DesktopFile()))
            QFile::remove(IconFile());
        return false;
    }
    if (!written_.contains(type))
        written_.append(type);
    return true;
}

// Undoes Write for one extension; false, with nothing touched, when the extension is not
// associated with this program.
bool TFileAssociation::Remove(std::string_view ext)
{
    if (!IsAssociated(ext))
        return false;
    const QString type = MimeType(ext);
    QFile::remove(PackageFile(ext));
    QStringList types = DesktopTypes();
    types.removeAll(type);
    // The entry and its icon serve all extensions, so they go only with the last type.
    if (types.isEmpty()) {
        QFile::remove(DesktopFile());
        QFile::remove(IconFile());
    } else {
        WriteDesktop(types);
    }
    DropDefault(type);
    // Otherwise a Notify after Write and Remove would still make the program the default for the
    // removed type.
    written_.removeAll(type);
    return true;
}

// Takes this program out of the default of `type` in mimeapps.list; a line left with no program
// goes, the rest of the file stays as it was.
void TFileAssociation::DropDefault(const QString& type) const
{
    const QStringList lines = ReadLines(MimeAppsFile());
    if (lines.isEmpty())
        return;
    QStringList kept;
    bool changed = false;
    bool inDefaults = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')))
            inDefaults = trimmed == QLatin1String("[Default Applications]");
        const int eq = trimmed.indexOf(QLatin1Char('='));
        if (inDefaults && eq > 0 && trimmed.left(eq).trimmed() == type) {
            QStringList ids = trimmed.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // "type=orrelin.desktop;other.desktop;" becomes "type=other.desktop;". A line that
            // does not name this program falls through and is kept unchanged.
            if (ids.removeAll(QLatin1String(kDesktopName)) > 0) {
                changed = true;
                if (!ids.isEmpty())
                    kept.append(type + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';'));
                continue;
            }
        }
        kept.append(line);
    }
    // The user's file is not rewritten when nothing in it referred to this program.
    if (changed)
        SaveText(MimeAppsFile(), kept.join(QLatin1Char('\n')));
}

// The databases are rebuilt before the defaults are set, so that the new types and the entry are
// known by then. The result covers the MIME database and the defaults; that of
// update-desktop-database is not counted.
bool TFileAssociation::Notify()
{
    bool ok = RunTool(QStringLiteral("update-mime-database"), {dataHome_ + QStringLiteral("/mime")});
    RunTool(QStringLiteral("update-desktop-database"), {dataHome_ + QStringLiteral("/applications")});
    // RunTool stands before `&& ok` so that it still runs for the remaining types after one has
    // failed.
    for (const QString& type : written_)
        ok = RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QLatin1String(kDesktopName), type}) && ok;
    written_.clear();
    return ok;
}

} // namespace win
