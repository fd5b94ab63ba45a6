/*
 * Opens a help file through library functions found at run time and turns its raw objects into a
 * start page and lists of links. Open needs the loaded entry table, and the handle it fills serves
 * each later read and closes the file at the end. Read and Paths are the two ways into the file;
 * the system record, the default topic and the link lists are built on them. Paths named by the
 * file's own records or links pass through NormalHelpPath before use, and an empty result there
 * means that no usable path was given.
 */
#include "platform/browser/ChmFile.h"

#include "platform/win/Codepage932.h"

#include <QLibrary>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chm_lib.h>

#include <cstring>

namespace web {

// The types come from the library header's own prototypes through decltype, which evaluates
// nothing, so the program needs no link to the library for them.
struct TChmLibrary::Entries {
    decltype(&chm_open) open = nullptr;
    decltype(&chm_close) close = nullptr;
    decltype(&chm_resolve_object) resolve = nullptr;
    decltype(&chm_retrieve_object) retrieve = nullptr;
    decltype(&chm_enumerate) enumerate = nullptr;
};

TChmLibrary::TChmLibrary() : entries_(std::make_unique<Entries>()) {}

// Defined here because the unique_ptr can delete Entries only where that type is complete; the
// same holds for TChmFile and its Handle.
TChmLibrary::~TChmLibrary() = default;

// A failed load is kept as well: the initializer runs once, so later calls return null again
// without another try.
const TChmLibrary* TChmLibrary::Load()
{
    // Loaded once and kept for the program's life: help files stay readable while any is open.
    static const std::unique_ptr<TChmLibrary> library = []() -> std::unique_ptr<TChmLibrary> {
        QLibrary module(QString::fromLatin1(kFileName));
        if (!module.load())
            return nullptr;
        // The local QLibrary may go out of scope here: its destructor does not unload the module,
        // so the resolved pointers stay valid.
        std::unique_ptr<TChmLibrary> loaded(new TChmLibrary());
        Entries& e = *loaded->entries_;
        e.open = reinterpret_cast<decltype(e.open)>(module.resolve("chm_open"));
        e.close = reinterpret_cast<decltype(e.close)>(module.resolve("chm_close"));
        e.resolve = reinterpret_cast<decltype(e.resolve)>(module.resolve("chm_resolve_object"));
        e.retrieve = reinterpret_cast<decltype(e.retrieve)>(module.resolve("chm_retrieve_object"));
        e.enumerate = reinterpret_cast<decltype(e.enumerate)>(module.resolve("chm_enumerate"));
        // All five or nothing, so that callers can use any entry without testing it first.
        if (!e.open || !e.close || !e.resolve || !e.retrieve || !e.enumerate)
            return nullptr;
        return loaded;
    }();
    return library.get();
}

// Owns the open file. `lib` must be set before `file`, since the destructor closes through it;
// with a null `file`, as after a failed open, it does nothing.
struct TChmFile::Handle {
    const TChmLibrary::Entries* lib = nullptr;
    chmFile* file = nullptr;
    ~Handle()
    {
        if (file)
            lib->close(file);
    }
};

TChmFile::TChmFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

TChmFile::~TChmFile() = default;

std::unique_ptr<TChmFile> TChmFile::Open(const std::string& path)
{
    const TChmLibrary* library = TChmLibrary::Load();
    if (!library)
        return nullptr;
    auto handle = std::make_unique<Handle>();
    handle->lib = &library->Get();
    handle->file = handle->lib->open(path.c_str());
    if (!handle->file)
        return nullptr;
    return std::unique_ptr<TChmFile>(new TChmFile(std::move(handle)));
}

// Takes the path as it stands, without normalizing it. An existing object of length 0 gives an
// empty string, which callers must keep apart from nullopt.
std::optional<std::string> TChmFile::Read(const std::string& path) const
{
    chmUnitInfo unit{};
    if (path.empty() || handle_->lib->resolve(handle_->file, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // A bound on one object, against a damaged directory that claims more than any page holds.
    constexpr LONGUINT64 kMaxObject = 256ull << 20;
    // Tested before the string is allocated, as the length comes from the file itself. Exactly 256
    // MiB still passes.
    if (unit.length > kMaxObject)
        return std::nullopt;
    std::string data(static_cast<size_t>(unit.length), '\0');
    if (unit.length == 0)
        return data;
    const LONGINT64 got = handle_->lib->retrieve(handle_->file, &unit, reinterpret_cast<unsigned char*>(data.data()), 0,
                                                 static_cast<LONGINT64>(unit.length));
    // A short or failed retrieval counts as no object, so a caller never gets part of a page.
    if (got != static_cast<LONGINT64>(unit.length))
        return std::nullopt;
    return data;
}

std::vector<std::string> TChmFile::Paths() const
{
    std::vector<std::string> paths;
    // Captures nothing, so that it converts to the plain function pointer the C library takes; the
    // vector travels through `context` instead.
    auto collect = [](chmFile*, chmUnitInfo* unit, void* context) -> int {
        static_cast<std::vector<std::string>*>(context)->emplace_back(unit->path);
        return CHM_ENUMERATOR_CONTINUE;
    };
    handle_->lib->enumerate(handle_->file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &paths);
    return paths;
}

// Walks the records and returns the first with `code`, or "" when there is none. With the bytes 02
// 00 0B 00 at offset 4, the code is 2 and the length 11, so the text is taken from offset 8 and
// the next record starts at 19.
std::string TChmFile::SystemText(int code) const
{
    // "#SYSTEM": a 4-byte version, then records of a 2-byte code, a 2-byte length and the data.
    const std::optional<std::string> system = Read("/#SYSTEM");
    if (!system)
        return {};
    const std::string& s = *system;
    // Little-endian. The casts to unsigned char keep a byte of 0x80 or more from being
    // sign-extended and spoiling the other half.
    auto word = [&](size_t at) { return static_cast<int>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8); };
    for (size_t at = 4; at + 4 <= s.size();) {
        const int recordCode = word(at);
        const size_t length = static_cast<size_t>(word(at + 2));
        at += 4;
        // A record that claims more than the bytes left ends the walk, and the result is "".
        if (at + length > s.size())
            break;
        if (recordCode == code) {
            std::string text = s.substr(at, length);
            // The stored length may count a closing NUL; the text is cut at the first one.
            text.resize(std::strlen(text.c_str()));
            return text;
        }
        at += length;
    }
    return {};
}

// The named topic counts only if it can be read; otherwise the first .htm or .html path in the
// file's order is taken. Lower case serves the comparison alone, and the path is returned in its
// own spelling.
std::string TChmFile::DefaultTopic() const
{
    if (const std::string topic = NormalHelpPath(SystemText(2)); !topic.empty() && Read(topic))
        return topic;
    for (const std::string& path : Paths()) {
        const QString name = QString::fromStdString(path).toLower();
        if (!path.starts_with("/#") && !path.starts_with("/$") && (name.endsWith(".htm") || name.endsWith(".html")))
            return path;
    }
    return {};
}

// Falls back to the first path with `extension` when the record is missing, gives no usable path
// or names an object that cannot be read. No file at all gives an empty list.
std::vector<THelpLink> TChmFile::Sitemap(int code, const char* extension) const
{
    std::string file = NormalHelpPath(SystemText(code));
    if (file.empty() || !Read(file)) {
        // A file without a system record names them by their extension.
        file.clear();
        for (const std::string& path : Paths())
            if (QString::fromStdString(path).endsWith(QLatin1String(extension), Qt::CaseInsensitive)) {
                file = path;
                break;
            }
    }
    const std::optional<std::string> html = file.empty() ? std::nullopt : Read(file);
    return html ? ParseSitemap(*html) : std::vector<THelpLink>{};
}

std::vector<THelpLink> TChmFile::Contents() const { return Sitemap(0, ".hhc"); }

std::vector<THelpLink> TChmFile::Index() const { return Sitemap(1, ".hhk"); }

namespace {

// Help files written on a Japanese desktop hold code page 932; newer ones UTF-8.
QString DecodeHelpText(const std::string& bytes)
{
    const QByteArray raw = QByteArray::fromStdString(bytes);
    const QString utf8 = QString::fromUtf8(raw);
    // Bytes that are not valid UTF-8 decode to the replacement character, which is the sign to use
    // code page 932. The pair 83 65, for instance, starts with a byte that cannot begin a UTF-8
    // character. Plain ASCII passes as UTF-8.
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return win::SjisToQString(bytes);
}

QString DecodeEntities(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Must come last: "&amp;lt;" has to end as "&lt;", and an earlier replacement would let it be
    // decoded twice, to "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

// Scans for list, object and param tags alone, without building a tree. An opening object starts a
// fresh link, its params fill it, and the closing tag stores it.
std::vector<THelpLink> ParseSitemap(const std::string& html)
{
    static const QRegularExpression token(
        QStringLiteral(R"(<\s*(/?)\s*(ul|object)\b[^>]*>|<\s*param\s+([^>]*)>)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral(R"re((\w+)\s*=\s*("([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    std::vector<THelpLink> links;
    const QString text = DecodeHelpText(html);
    int level = 0;
    bool inObject = false;
    THelpLink current;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString tag = m.captured(2).toLower();
        if (tag == QLatin1String("ul")) {
            // Held at 0, so that surplus closing tags cannot push later entries to a negative
            // depth.
            level = closing ? std::max(0, level - 1) : level + 1;
        } else if (tag == QLatin1String("object")) {
            if (!closing) {
                inObject = true;
                current = THelpLink{};
                // Objects in the outermost list have level 0, since `level` is already 1 there;
                // those outside any list get 0 too.
                current.Level = std::max(0, level - 1);
            } else if (inObject) {
                inObject = false;
                // Objects without a name are dropped; one with a name but no page stays, with an
                // empty Local.
                if (!current.Name.empty())
                    links.push_back(current);
            }
        } else if (inObject) {
            QString name;
            QString value;
            for (auto a = attribute.globalMatch(m.captured(3)); a.hasNext();) {
                const QRegularExpressionMatch am = a.next();
                // Double-quoted, single-quoted and bare values land in different groups, of which
                // at most one is filled, so joining them gives the value.
                const QString v = am.captured(3) + am.captured(4) + am.captured(5);
                if (am.captured(1).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
                    name = v;
                else if (am.captured(1).compare(QLatin1String("value"), Qt::CaseInsensitive) == 0)
                    value = DecodeEntities(v);
            }
            // An index entry's sub-entries repeat "Name"; the first is the keyword.
            if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && current.Name.empty())
                current.Name = value.toStdString();
            else if (name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 && current.Local.empty())
                current.Local = NormalHelpPath(value.toStdString());
        }
    }
    return links;
}

// "a\b\..\c.htm#x" becomes "a/b/../c.htm", then the parts "a" and "c.htm", and so "/a/c.htm". The
// cut comes before the split, so slashes and dots behind the mark do not count as path steps.
std::string NormalHelpPath(const std::string& path)
{
    QString p = QString::fromStdString(path).trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "page.htm#part" and "page.htm?x": the object is the part before.
    if (const qsizetype cut = p.indexOf(QRegularExpression(QStringLiteral("[#?]")), 1); cut > 0)
        p.truncate(cut);
    QStringList parts;
    for (const QString& part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Nothing is left to step back from: "a/../../b.htm" fails at its second "..".
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    if (parts.isEmpty())
        return {};
    return "/" + parts.join(QLatin1Char('/')).toStdString();
}

} // namespace web
