#pragma once
// The class library's in-memory INI file: the whole file held as sections of lines, read once
// and written back whole by UpdateFile.
//
// Section and key names ignore the case of ASCII letters. Order is kept, and everything the
// program does not know (sections, keys, comments) is written back as it was read. The file is
// code page 932 text with CR LF line ends.

#include "platform/vcl/Classes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TMemIniFile {
public:
    // Reads the file when it exists; otherwise the file starts empty. An empty name makes an INI
    // file that lives in memory only.
    explicit TMemIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }
    // Takes another file name; with `reload` its content replaces what is held (empty when the
    // file does not exist).
    void Rename(std::string fileName, bool reload);
    // Writes the whole file (atomically) to FileName.
    void UpdateFile() const;

    // A present key with an empty value reads as "", not as the default.
    std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    // Replaces the key's line in place, or appends the key to its section, or the section to the
    // file. The value is stored as a reread of the file would give it: trimmed, with every CR and
    // LF made a blank, since a line break would end the line.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    // Decimal, or hexadecimal after "$" or "0x"; the default for a missing key or no number.
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t defaultValue) const;
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    // ReadInteger(...) != 0.
    bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    // Each of these empties `strings` first. Keys and key=value lines in file order.
    void ReadSection(std::string_view section, TStringList& strings) const;
    void ReadSections(TStringList& strings) const;
    void ReadSectionValues(std::string_view section, TStringList& strings) const;

    // A section counts as present when it holds a key.
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    void DeleteKey(std::string_view section, std::string_view ident);
    void EraseSection(std::string_view section);
    void Clear();

    // The file as lines: "[name]", the section's lines and an empty line, for each section.
    void GetStrings(TStringList& list) const;
    // Replaces the content with the parsed lines.
    void SetStrings(const TStringList& list);

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;  // key=value lines, and other lines kept as read
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    void Load();

    std::string fileName_;
    std::vector<Section> sections_;
};

} // namespace vcl
