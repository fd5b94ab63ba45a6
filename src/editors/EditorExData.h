#pragma once
// Editor definitions: a named set of plain-editor properties plus one colouring scheme
// (fountain) with its colours, bracket pairs, reserved words and file masks (T_PropItem), and the
// ordered list of them kept in the ".edt" file (T_PropList). Item 0 is the standard definition.
//
// The fountain of a definition is held as plain data (T_FountainData): the kind, the settings the
// file stores and the colours by name. Turning it into a live colourer for an editor is the job
// of a factory (T_PropList::MakeColorizer, by default the scheme factory MakeFountainColorizer);
// kind 0 colours through the editor's own View, which takes the definition's colours and
// settings.

#include "editors/EditorExProp.h"
#include "platform/teditor/EditorTypes.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ted {
class TEditor;
class TColorizer;
}

namespace orrelin {

class TDomNode;

// The seven kinds in their fixed order.
enum class T_FountainKind : uint8_t { Editor, Cpp, Delphi, HTML, Java, JSP, Perl };
inline constexpr int kFountainKindCount = 7;

// The class name of a kind as the file stores it ("TEditorFountain" ...).
std::string_view FountainClassName(T_FountainKind kind);
// The kind whose class name equals `name` ignoring letter case; false when none does.
bool FountainKindFromClassName(std::string_view name, T_FountainKind& kind);
// The colour names of a kind in file order (kind 3 with its extra Ank first).
const std::vector<std::string_view>& FountainColorNames(T_FountainKind kind);

struct T_BracketPair {
    std::string LeftBracket;
    std::string RightBracket;
    ted::TEditorColor ItemColor;
    friend bool operator==(const T_BracketPair&, const T_BracketPair&) = default;
};

// The settings of one fountain.
struct T_FountainData {
    T_FountainKind Kind = T_FountainKind::Editor;
    std::vector<std::string> FileExtList;       // the file masks
    std::vector<T_BracketPair> Brackets;
    ted::TEditorColor Reserve;
    std::vector<std::string> ReserveWordList;   // no empty words
    bool CaseSensitive = false;
    // The kind's colours, one per name of FountainColorNames(Kind), in that order.
    std::vector<std::pair<std::string, ted::TEditorColor>> Colors;
    // Kind 0.
    std::string Commenter = "//";
    bool ControlCode = false;
    std::string HexPrefix = "0x";
    bool Mail = true;
    std::string Quotation = "\"";
    bool Url = true;
    // Kind 6.
    bool HereHtml = false;

    // The colour of that name; raises vcl::Exception when the kind has none of that name.
    ted::TEditorColor& Color(std::string_view name);
    const ted::TEditorColor& Color(std::string_view name) const;
    bool HasColor(std::string_view name) const;

    friend bool operator==(const T_FountainData&, const T_FountainData&) = default;
};

// Drops bracket pairs without an opening string and blank reserved words: a colourer would
// match them at every position without moving on.
void RemoveEmptySearchStrings(T_FountainData& fountain);

// A fountain of `kind` with the kind's defaults.
T_FountainData DefaultFountain(T_FountainKind kind);

class T_PropItem {
public:
    T_PropItem();
    virtual ~T_PropItem() = default;

    T_FountainData Fountain;
    int32_t Id = 0;
    T_EditorExProp Prop;
    std::string Title;
    std::string HelpFile;
    // Fountains of other kinds used before; never stored.
    std::vector<T_FountainData> SpareFountains;

    // Kind, fountain settings, HelpFile, Id, properties and Title of `other`.
    void Assign(const T_PropItem& other);
    // True when the name matches at least one file mask.
    bool MatchesFileName(std::string_view fileName) const;
    // Switches the kind, keeping the current fountain as a spare and reusing a spare of `kind`.
    void SetFountainClass(T_FountainKind kind);
    std::string GetFileMasks() const;
    void SetFileMasks(std::string_view commaText);
    // The item block of the file, CR LF ended lines.
    virtual std::string GetXml() const;

    // The properties into the editor; for kind 0 the fountain's colours and settings become the
    // editor's View. When `colorizer` is given, the editor gets a colourer: for kind 0 one that
    // follows its View (with the fountain's brackets and reserved words), for the other kinds the
    // one `colorizer` makes from the fountain without empty search strings, or the View-following
    // one when it makes none.
    void ApplyTo(ted::TEditor& editor,
                 const std::function<std::unique_ptr<ted::TColorizer>(const T_FountainData&)>& colorizer = {}) const;
};

// Mask match of the file-mask kind: "*", "?" and bracketed sets ("[a-c]", "[!x]"), letter case
// ignored; a double-byte character is one character.
bool MatchesMask(std::string_view name, std::string_view mask);

class T_PropList {
public:
    using ColorizerFactory = std::function<std::unique_ptr<ted::TColorizer>(const T_FountainData&)>;

    // MakeColorizer starts as MakeFountainColorizer.
    T_PropList();
    T_PropList(const T_PropList&) = delete;
    T_PropList& operator=(const T_PropList&) = delete;
    virtual ~T_PropList() = default;

    int Count() const { return static_cast<int>(m_Items.size()); }
    T_PropItem& GetItem(int index);
    const T_PropItem& GetItem(int index) const;
    T_PropItem& First() { return GetItem(0); }
    void Clear() { m_Items.clear(); }
    void Delete(int index);
    void Move(int from, int to);

    // A new definition with fresh defaults and a new Id.
    virtual T_PropItem& Add();
    T_PropItem& AddItem(std::unique_ptr<T_PropItem> item, bool giveId);
    virtual void Assign(const T_PropList& other);
    // Applies the definition chosen for `fileName` (items 1.. by mask, else item 0) and answers
    // its Id. Raises vcl::Exception on an empty list.
    virtual int32_t ApplyToEditor(ted::TEditor& editor, std::string_view fileName);
    // The index ApplyToEditor uses for `fileName` (its file-name part is matched).
    int IndexForEditor(std::string_view fileName) const;
    // The definition for `fileName`: the first match from item 0 on, else item 0.
    virtual T_PropItem& FindByFileName(std::string_view fileName);
    int IndexOfId(int32_t id) const;

    // Clears and reads the file when it exists. A file that could not be read completely (another
    // version, an error in it) is noted (LoadIncomplete); the error still propagates.
    virtual void LoadFromFile(const std::string& fileName);
    // Writes the list to FileName atomically. When the file was loaded incompletely, the file on
    // disk is first renamed to a free backup name, which is answered (empty otherwise).
    virtual std::string SaveToFile();
    void LoadFromXml(std::string_view xml);
    std::string GetXml() const;

    const std::string& FileName() const { return m_FileName; }
    void SetFileName(const std::string& fileName);
    int32_t NextId() const { return m_NextId; }

    // Whether the last LoadFromFile left out part of the file, and why (code page 932).
    bool LoadIncomplete() const { return m_LoadIncomplete; }
    const std::string& LoadProblem() const { return m_LoadProblem; }

    std::function<void()> OnFileNameChange;
    std::function<void(int index, int count)> OnLoadProgress;
    ColorizerFactory MakeColorizer;

private:
    void ReadItem(const TDomNode& element);

    std::vector<std::unique_ptr<T_PropItem>> m_Items;
    std::string m_FileName;
    int32_t m_NextId = 0;
    bool m_LoadIncomplete = false;
    std::string m_LoadProblem;
};

// The standard definition the main window makes when the list is empty, and SelMove off in every
// definition.
void PrepareStartupDefinitions(T_PropList& list);

} // namespace orrelin
