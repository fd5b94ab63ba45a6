/*
 * Holds an INI file as a vector of sections with their lines, and answers each read or write by a
 * front-to-back search, so the first match counts. Text comes in through SetStrings, which trims
 * it and merges sections of one name, and goes out through GetStrings; Load and UpdateFile connect
 * the two to the disk. Writes change memory only until UpdateFile is called. Integer and Boolean
 * access is built on ReadString and WriteString.
 */
#include "platform/vcl/IniFiles.h"

#include "platform/win/Files.h"

#include <algorithm>

namespace vcl {

namespace {

// A comment or a line without "=" is kept in its section but is never a key.
bool IsKeyLine(std::string_view line) { return !line.empty() && line[0] != ';' && line.find('=') != std::string_view::npos; }

// KeyOf and ValueOf split at the first "=", so "a=b=c" has key "a" and value "b=c". Both expect a
// line that passed IsKeyLine.
std::string_view KeyOf(std::string_view line) { return line.substr(0, line.find('=')); }

std::string_view ValueOf(std::string_view line) { return line.substr(line.find('=') + 1); }

// The index of the first line holding `ident`, or the end.
template <typename Lines>
auto FindKey(Lines& lines, std::string_view ident)
{
    return std::find_if(lines.begin(), lines.end(),
        [&](const std::string& line) { return IsKeyLine(line) && SameText(KeyOf(line), ident); });
}

// A "]" that is the trail byte of a double-byte character does not close a header.
bool IsSectionHeader(std::string_view line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']'
        && ByteType(line, line.size() - 1) == TMbcsByteType::mbSingleByte;
}

std::string StorableValue(std::string_view value)
{
    std::string s(value);
    // Breaks become blanks before the trim, so "x" with a CR LF behind it is stored as plain "x".
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return Trim(s);
}

} // namespace

TMemIniFile::TMemIniFile(std::string fileName) : fileName_(std::move(fileName)) { Load(); }

void TMemIniFile::Load()
{
    // A missing file is no error. Clear matters for a reload after Rename, where the old sections
    // would otherwise stay.
    if (fileName_.empty() || !win::FileExists(fileName_)) {
        Clear();
        return;
    }
    TStringList lines;
    lines.SetText(win::ReadFileBytes(fileName_));
    SetStrings(lines);
}

void TMemIniFile::Rename(std::string fileName, bool reload)
{
    fileName_ = std::move(fileName);
    // Without a reload the held sections stay, and the next UpdateFile writes them under the new
    // name.
    if (reload)
        Load();
}

void TMemIniFile::UpdateFile() const
{
    TStringList lines;
    GetStrings(lines);
    win::WriteFileAtomic(fileName_, lines.Text());
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const
{
    const auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return SameText(s.name, name); });
    return it == sections_.end() ? nullptr : &*it;
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const
{
    if (const Section* s = FindSection(section)) {
        const auto line = FindKey(s->lines, ident);
        if (line != s->lines.end())
            return std::string(ValueOf(*line));
    }
    return std::string(defaultValue);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back({std::string(section), {}});
        // Taken after the push, since growing the vector may move the sections.
        s = &sections_.back();
    }
    std::string line = std::string(ident) + "=" + StorableValue(value);
    // The match ignores case but the whole line is replaced, so the key takes the caller's
    // spelling: writing "width" over "Width=1" leaves "width=2".
    const auto existing = FindKey(s->lines, ident);
    if (existing != s->lines.end())
        *existing = std::move(line);
    else
        s->lines.push_back(std::move(line));
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t defaultValue) const
{
    // TryStrToInt reads "$" and "0x" hexadecimal alike.
    return StrToIntDef(ReadString(section, ident, ""), defaultValue);
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const
{
    // The default travels as 1 or 0. Any number but 0 reads as true, "-1" included, while a word
    // such as "yes" is no number and gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

void TMemIniFile::ReadSection(std::string_view section, TStringList& strings) const
{
    strings.Clear();
    if (const Section* s = FindSection(section))
        for (const std::string& line : s->lines)
            if (IsKeyLine(line))
                strings.Add(std::string(KeyOf(line)));
}

void TMemIniFile::ReadSections(TStringList& strings) const
{
    strings.Clear();
    for (const Section& s : sections_)
        strings.Add(s.name);
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStringList& strings) const
{
    strings.Clear();
    if (const Section* s = FindSection(section))
        for (const std::string& line : s->lines)
            if (IsKeyLine(line))
                strings.Add(line);
}

bool TMemIniFile::SectionExists(std::string_view section) const
{
    const Section* s = FindSection(section);
    // A section that holds only comments does not count here, though ReadSections lists it.
    return s && std::any_of(s->lines.begin(), s->lines.end(), [](const std::string& line) { return IsKeyLine(line); });
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    const Section* s = FindSection(section);
    return s && FindKey(s->lines, ident) != s->lines.end();
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    if (Section* s = FindSection(section)) {
        // Only the first match goes, so a duplicate of the key further down becomes the one that
        // is read. The section stays even when this empties it.
        const auto line = FindKey(s->lines, ident);
        if (line != s->lines.end())
            s->lines.erase(line);
    }
}

void TMemIniFile::EraseSection(std::string_view section)
{
    const auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return SameText(s.name, section); });
    if (it != sections_.end())
        sections_.erase(it);
}

void TMemIniFile::Clear() { sections_.clear(); }

void TMemIniFile::GetStrings(TStringList& list) const
{
    list.Clear();
    for (const Section& s : sections_) {
        list.Add("[" + s.name + "]");
        for (const std::string& line : s.lines)
            list.Add(line);
        // SetStrings skips empty lines, so these separators do not pile up over repeated loads and
        // saves.
        list.Add(std::string());
    }
}

void TMemIniFile::SetStrings(const TStringList& list)
{
    // Parsed into a local vector first, so an exception on the way leaves the held content as it
    // was.
    std::vector<Section> sections;
    size_t current = 0;  // index + 1 of the section being read; 0 before the first header
    for (int i = 0; i < list.Count(); ++i) {
        std::string line = Trim(list[i]);
        if (line.empty())
            continue;
        if (IsSectionHeader(line)) {
            const std::string name = line.substr(1, line.size() - 2);
            const auto it = std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return SameText(s.name, name); });
            // For a new name `it` is the end, so with two sections held this gives 3, the place of
            // the one pushed next. It is worked out before the push, which may invalidate `it`. A
            // repeated header selects the earlier section, and its lines are added there.
            current = static_cast<size_t>(it - sections.begin()) + 1;
            if (it == sections.end())
                sections.push_back({name, {}});
        } else if (current > 0) {
            // "Width = 20" is kept as "Width=20", without which FindKey would not match "Width".
            // Other lines keep their inner blanks.
            if (IsKeyLine(line))
                line = Trim(KeyOf(line)) + "=" + Trim(ValueOf(line));
            sections[current - 1].lines.push_back(std::move(line));
        }
    }
    sections_ = std::move(sections);
}

} // namespace vcl
