/*
 * Finds the installed desktop applications that can open a file and starts one of them with it.
 * ApplicationsFor walks the folders from ApplicationFolders in order, parses each entry with
 * ParseDesktopEntry and keeps those that list one of the given MIME types, which FileMimeTypes can
 * supply. StartApplication takes such an entry, turns its Exec line into an argument list with
 * SplitExec and ExpandExec, and starts the program detached. No state is kept between calls, so
 * each search reads the folders again.
 */
#include "platform/win/DesktopApplications.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace win {

namespace {

// An entry is a few kilobytes; a file far larger is no entry and is not read.
constexpr qint64 kMaxEntrySize = 1 << 20;

// The escapes of a string value: \s \n \t \r \\. Any other backslash stays with its character, so
// that the quoting rules of an Exec line see it afterwards.
QString UnescapeValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

// A list value: items end at a ';' that is not escaped as "\;".
QStringList SplitList(QStringView value)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char(';')) {
            item += QLatin1Char(';');
            ++i;
        } else if (value[i] == QLatin1Char(';')) {
            // Unescaping comes after the split: UnescapeValue does not know "\;" and would leave
            // its backslash in the item.
            items << UnescapeValue(item).trimmed();
            item.clear();
        } else {
            item += value[i];
        }
    }
    items << UnescapeValue(item).trimmed();
    // A list usually ends in ';', so "a;b;" yields a third, empty item, dropped here with any
    // other empty one.
    items.removeAll(QString());
    return items;
}

// Only the exact lower-case word counts; a missing key arrives as an empty string and is false.
bool IsTrue(const QString& value) { return value == QLatin1String("true"); }

// The program of an Exec or TryExec line as a path: a bare name is looked up in PATH. Empty when
// it is not installed.
QString ResolveProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    // A directory can carry the execute permission too, hence the test for a file. The absolute
    // path keeps the result valid when the program is started in another working directory.
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

} // namespace

// The suffixes to try for a localized key, the most specific first: "sr_RS.UTF-8@latin" gives
// sr_RS@latin, sr_RS, sr@latin, sr. The codeset plays no part.
QStringList LocaleKeys(const QString& locale)
{
    // The modifier stands after the codeset, so it is taken off first; cutting at the dot would
    // lose it.
    const qsizetype at = locale.indexOf(QLatin1Char('@'));
    const QString modifier = at < 0 ? QString() : locale.mid(at + 1);
    QString rest = at < 0 ? locale : locale.left(at);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        rest.truncate(dot);
    const qsizetype underscore = rest.indexOf(QLatin1Char('_'));
    const QString lang = underscore < 0 ? rest : rest.left(underscore);
    const QString country = underscore < 0 ? QString() : rest.mid(underscore + 1);
    // These locales mean untranslated text. With no keys to try, the plain Name stands; "C.UTF-8"
    // ends here too, its codeset being gone by now.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return {};
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        keys << lang + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        keys << lang + QLatin1Char('@') + modifier;
    keys << lang;
    return keys;
}

// The first variable that is not empty decides; one that is set but empty counts as unset.
QString MessageLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Gives nothing only when the text has no [Desktop Entry] group. Missing keys become empty strings
// or false, so the caller must check what it needs; Id and File are left for it to fill in.
std::optional<TDesktopApplication> ParseDesktopEntry(const QByteArray& text, const QString& locale)
{
    QHash<QString, QString> values;
    bool inEntry = false;
    bool found = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        // Trimming also removes the CR of a file with CR LF line ends, which would otherwise spoil
        // the comparison with the group header.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Only the first group of that name counts; keys of other groups are actions and
            // extensions the chooser does not use.
            inEntry = !found && line == QLatin1String("[Desktop Entry]");
            found = found || inEntry;
            continue;
        }
        // Only the first '=' divides, so a value may contain more of them; a line without one, or
        // with nothing before it, is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inEntry || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of duplicate keys wins.
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    if (!found)
        return std::nullopt;

    TDesktopApplication app;
    app.Type = UnescapeValue(values.value(QStringLiteral("Type")));
    app.Name = UnescapeValue(values.value(QStringLiteral("Name")));
    for (const QString& key : LocaleKeys(locale)) {
        const auto it = values.constFind(QStringLiteral("Name[") + key + QLatin1Char(']'));
        if (it != values.constEnd()) {
            app.Name = UnescapeValue(*it);
            break;
        }
    }
    // This is the first of two levels of escaping; SplitExec undoes the second. Four backslashes
    // inside quotes in the file are two after this line and one in the argument.
    app.Exec = UnescapeValue(values.value(QStringLiteral("Exec")));
    app.TryExec = UnescapeValue(values.value(QStringLiteral("TryExec")));
    app.Icon = UnescapeValue(values.value(QStringLiteral("Icon")));
    app.Path = UnescapeValue(values.value(QStringLiteral("Path")));
    // The raw value is passed, since SplitList must see "\;" before anything is unescaped.
    app.MimeTypes = SplitList(values.value(QStringLiteral("MimeType")));
    app.NoDisplay = IsTrue(values.value(QStringLiteral("NoDisplay")));
    app.Hidden = IsTrue(values.value(QStringLiteral("Hidden")));
    app.Terminal = IsTrue(values.value(QStringLiteral("Terminal")));
    return app;
}

// Divides an unescaped Exec line at blanks outside double quotes. An unclosed quote gives nothing,
// while an empty line gives an empty list, which ExpandExec refuses.
std::optional<QStringList> SplitExec(const QString& exec)
{
    QStringList args;
    QString current;
    // Kept apart from `current`, which is empty for a quoted "" as well: that must still count as
    // an argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Inside quotes a backslash escapes only these four characters and otherwise stays.
            // Outside quotes it is an ordinary character.
            if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                // The closing quote does not end the argument: a"b c"d is the single argument ab
                // cd.
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument)
                args << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        args << current;
    return args;
}

// Field codes are replaced after the line is split, so blanks or quotes in the file name cannot
// make new arguments: "view --open=%f" with "/tmp/a b" gives "view" and "--open=/tmp/a b".
std::optional<QStringList> ExpandExec(const TDesktopApplication& app, const QString& file)
{
    const std::optional<QStringList> parts = SplitExec(app.Exec);
    // The program itself is never a field code: a file must not run as the program.
    if (!parts || parts->isEmpty() || parts->front().contains(QLatin1Char('%')))
        return std::nullopt;
    QStringList args;
    bool fileGiven = false;
    for (const QString& part : *parts) {
        // The icon is two arguments, so it stands only as an argument of its own.
        if (part == QLatin1String("%i")) {
            if (!app.Icon.isEmpty())
                args << QStringLiteral("--icon") << app.Icon;
            continue;
        }
        QString expanded;
        // Stays true while the part has held nothing but field codes; a literal character or "%%"
        // clears it.
        bool onlyCodes = true;
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part[i] != QLatin1Char('%')) {
                expanded += part[i];
                onlyCodes = false;
                continue;
            }
            // A lone '%' at the end of an argument makes the whole line invalid, as an unknown
            // code does below.
            if (++i == part.size())
                return std::nullopt;
            switch (part[i].unicode()) {
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                // All four codes insert the caller's string unchanged, and each occurrence inserts
                // it again.
                expanded += file;
                fileGiven = true;
                break;
            case 'c': expanded += app.Name; break;
            case 'k': expanded += app.File; break;
            case '%':
                expanded += QLatin1Char('%');
                onlyCodes = false;
                break;
            // These expand to nothing, and so does "%i" when it is only part of an argument.
            case 'i':
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;
            default:
                return std::nullopt;
            }
        }
        // An argument of dropped codes alone is no argument; an empty quoted one stays.
        if (expanded.isEmpty() && onlyCodes && !part.isEmpty())
            continue;
        args << expanded;
    }
    // An Exec line that begins with "" passes the earlier checks but names no program.
    if (args.isEmpty() || args.front().isEmpty())
        return std::nullopt;
    // A line without a file code still gets the file, as its last argument.
    if (!fileGiven)
        args << file;
    return args;
}

// The order is the precedence that ApplicationsFor relies on: the user's own folder first, then
// the system's as listed. An empty or relative `dataHome` falls back to the default, and relative
// entries of `dataDirs` are skipped.
QStringList ApplicationFolders(const QString& dataHome, const QString& dataDirs)
{
    QStringList folders;
    const QString home = !dataHome.isEmpty() && QDir::isAbsolutePath(dataHome)
                             ? dataHome
                             : QDir::homePath() + QStringLiteral("/.local/share");
    folders << QDir::cleanPath(home + QStringLiteral("/applications"));
    const QString dirs = dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dataDirs;
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir))
            continue;
        // Cleaning first makes "/usr/share" and "/usr/share/" the same folder, so that it is
        // listed once.
        const QString folder = QDir::cleanPath(dir + QStringLiteral("/applications"));
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

QStringList ApplicationFolders()
{
    return ApplicationFolders(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_DIRS"));
}

// The ancestors let a general program match a special type: a C source file is also text/plain, so
// a plain text editor takes it.
QStringList FileMimeTypes(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList types{type.name()};
    types += type.aliases();
    types += type.allAncestors();
    types.removeDuplicates();
    return types;
}

std::vector<TDesktopApplication> ApplicationsFor(const QStringList& mimeTypes, const QStringList& folders,
                                                 const QString& locale)
{
    std::vector<TDesktopApplication> found;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // The iterator promises no order. Sorting settles which file wins when two in one folder
        // give the same ID, as "a-b.desktop" and "a/b.desktop" do.
        files.sort();
        const QDir base(folder);
        for (const QString& path : files) {
            QString id = base.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // The first folder that has an ID decides for it, a hidden entry included.
            if (seen.contains(id))
                continue;
            // Noted before the entry is read, so that one that is too large, unreadable or
            // unsuitable still hides its namesakes in later folders.
            seen.insert(id);
            QFile file(path);
            if (file.size() > kMaxEntrySize || !file.open(QIODevice::ReadOnly))
                continue;
            std::optional<TDesktopApplication> app = ParseDesktopEntry(file.readAll(), locale);
            if (!app || app->Type != QLatin1String("Application") || app->Hidden || app->NoDisplay ||
                app->Terminal || app->Exec.isEmpty())
                continue;
            // Only TryExec is looked up here. An entry whose Exec program is absent can still be
            // listed, and StartApplication then returns false.
            if (!app->TryExec.isEmpty() && ResolveProgram(app->TryExec).isEmpty())
                continue;
            const bool takes = std::any_of(app->MimeTypes.begin(), app->MimeTypes.end(), [&](const QString& type) {
                return mimeTypes.contains(type, Qt::CaseInsensitive);
            });
            if (!takes)
                continue;
            // The parser saw only the text, so the ID and path are added here; ExpandExec needs
            // the path for "%k".
            app->Id = id;
            app->File = path;
            found.push_back(std::move(*app));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const TDesktopApplication& a, const TDesktopApplication& b) {
        const int order = a.Name.localeAwareCompare(b.Name);
        // Equal names fall back to the ID, which is unique in the list, so the order does not
        // depend on the folders.
        return order != 0 ? order < 0 : a.Id < b.Id;
    });
    return found;
}

// False when the Exec line is invalid, its program is not found or the process cannot be started.
// True says nothing about whether the program could open the file.
bool StartApplication(const TDesktopApplication& app, const QString& file)
{
    std::optional<QStringList> args = ExpandExec(app, file);
    if (!args)
        return false;
    // ExpandExec never returns an empty list, so there is a first item to take; what remains are
    // the arguments alone.
    const QString program = ResolveProgram(args->takeFirst());
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, *args, app.Path);
}

// Here `program` is a name or path, not an Exec line: it is not split, and a blank in it belongs
// to the name. The file is the only argument.
bool StartProgram(const QString& program, const QString& file)
{
    const QString path = ResolveProgram(program);
    return !path.isEmpty() && QProcess::startDetached(path, {file});
}

} // namespace win
