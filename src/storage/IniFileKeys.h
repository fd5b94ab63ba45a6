#pragma once
// The key table of the settings store: every section and key of the settings file with its kind,
// its default and the field it fills, in the order the file is written. Loading, saving and the
// defaults of a fresh store are all driven from here, so a key is named once.

#include "myVCL/Types.h"
#include "platform/vcl/IniFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_IniFile;

enum class TIniKind : uint8_t {
    Str,
    Int,        // decimal, or hexadecimal after "$" or "0x"; it must fit the field
    Bool,       // written 1 or 0, read as a number not 0
    Colour,     // a colour constant's name, or a number
    Rect,       // left,top,right,bottom
    Set,        // the comma list of the members' names
    HiddenSet,  // the comma list of the names of the members NOT in the set
    NumberSet,  // the comma list of the members' numbers 0 to 15
    Name,       // one name of a group, matched exactly
    Choice,     // one of a few fixed texts, letter case ignored
    Secret,     // kept in the desktop keyring; the file's value is always written empty
};

// How the text of a value becomes a field and back.
struct T_IniCodec {
    TIniKind Kind;
    // False when the text is no value of this kind; the field is then left as it was.
    bool (*Parse)(std::string_view text, void* field);
    std::string (*Format)(const void* field);
};

enum : uint8_t {
    kIniNeverWritten = 1,     // read, never written
    kIniVersion3Only = 2,     // read only from a file of settings version "3.0"
    kIniDefaultIsCurrent = 4, // an absent or bad value keeps what the field holds
};

template <typename Owner>
struct T_IniKey {
    std::string Section;
    std::string Key;  // as written; reading ignores letter case
    const T_IniCodec* Codec = nullptr;
    std::string Default;  // in the form the file holds (code page 932)
    std::function<void*(Owner&)> Field;
    uint8_t Flags = 0;

    TIniKind Kind() const { return Codec->Kind; }
    void* FieldOf(Owner& owner) const { return Field(owner); }
    const void* FieldOf(const Owner& owner) const { return Field(const_cast<Owner&>(owner)); }
    // The field's value in the file's form.
    std::string Text(const Owner& owner) const { return Codec->Format(FieldOf(owner)); }
    // True when `text` was a value of the key's kind and now fills the field.
    bool SetText(Owner& owner, std::string_view text) const { return Codec->Parse(text, FieldOf(owner)); }
};

// The sections written by Save, in order; Password3 and the keys that depend on the window
// are in it too (the store handles those around the table).
const std::vector<T_IniKey<T_IniFile>>& SettingsKeys();
const std::vector<T_IniKey<T_ListInit>>& ListInitKeys();
const std::vector<T_IniKey<T_RichInit>>& RichInitKeys();
const std::vector<T_IniKey<T_TreeInit>>& TreeInitKeys();

// The field := the default (keys whose default is the current value are left alone).
template <typename Owner>
void SetDefault(const T_IniKey<Owner>& key, Owner& owner)
{
    if (!(key.Flags & kIniDefaultIsCurrent))
        key.SetText(owner, key.Default);
}

// The field := the file's value; the default when the key is absent or its value is no value
// of the key's kind. Secrets are left to their owner.
template <typename Owner>
void ReadKey(const vcl::TMemIniFile& ini, const T_IniKey<Owner>& key, Owner& owner)
{
    if (key.Kind() == TIniKind::Secret)
        return;
    // No stored value holds a line break, so this default tells an absent key.
    const std::string text = ini.ReadString(key.Section, key.Key, "\n");
    if (text != "\n" && key.SetText(owner, text))
        return;
    SetDefault(key, owner);
}

// Writes the field's value; a secret is written empty.
template <typename Owner>
void WriteKey(vcl::TMemIniFile& ini, const T_IniKey<Owner>& key, const Owner& owner)
{
    if (key.Flags & kIniNeverWritten)
        return;
    ini.WriteString(key.Section, key.Key, key.Kind() == TIniKind::Secret ? std::string() : key.Text(owner));
}

} // namespace orrelin
