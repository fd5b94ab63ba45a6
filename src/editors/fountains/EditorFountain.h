#pragma once
// The plain-text colouring scheme (TEditorFountain): its own colour set (the colours of the
// editor's view) and the settings Commenter, ControlCode, HexPrefix, Mail, Quotation and Url.
// TEditorViewColorizer colours an editor's text by this scheme while following the editor's
// View, so that a change of the view's colours or settings colours the text again.

#include "editors/fountains/SchemeFountain.h"
#include "platform/teditor/EditorProp.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace orrelin {

// The colours of the plain-text scheme, walked by their property names.
class TEditorColorSet : public TFountainColorSet {
public:
    explicit TEditorColorSet(const std::function<std::unique_ptr<TFountainColor>()>& create);

    TFountainColor& Ank() { return *m_Ank; }
    TFountainColor& Comment() { return *m_Comment; }
    TFountainColor& DBCS() { return *m_DBCS; }
    TFountainColor& Hit() { return *m_Hit; }
    TFountainColor& Int() { return *m_Int; }
    TFountainColor& Mail() { return *m_Mail; }
    TFountainColor& Reserve() { return *m_Reserve; }
    TFountainColor& Select() { return *m_Select; }
    TFountainColor& Str() { return *m_Str; }
    TFountainColor& Symbol() { return *m_Symbol; }
    TFountainColor& Url() { return *m_Url; }

    // "Ank", "Comment", "DBCS", "Hit", "Int", "Mail", "Reserve", "Select", "Str", "Symbol", "Url".
    void ForEachColor(const ColorVisitor& visit) override;
    // Copies the eleven colours of an editor view.
    void Assign(const ted::TEditorColors& colors);

private:
    std::unique_ptr<TFountainColor> m_Ank, m_Comment, m_DBCS, m_Hit, m_Int, m_Mail, m_Reserve, m_Select, m_Str,
        m_Symbol, m_Url;
};

class TEditorFountain : public TSchemeFountain {
public:
    // Token kind of a control byte shown while ControlCode is on.
    static constexpr uint8_t kControlCode = 10;

    explicit TEditorFountain(ConstructKey key) : TSchemeFountain(key) {}

    TEditorColorSet& Colors() { return *m_Colors; }

    // The prefix of a comment that runs to the end of the row; empty: none.
    const std::string& Commenter() const { return m_Commenter; }
    void SetCommenter(std::string value);
    // Control bytes are tokens of their own rather than blanks.
    bool ControlCode() const { return m_ControlCode; }
    void SetControlCode(bool value);
    // The prefix of a hexadecimal number ("0x", "$"); empty: none.
    const std::string& HexPrefix() const { return m_HexPrefix; }
    void SetHexPrefix(std::string value);
    // Mail addresses are coloured.
    bool Mail() const { return m_Mail; }
    void SetMail(bool value);
    // The single-byte characters that open and close a string.
    const std::string& Quotation() const { return m_Quotation; }
    void SetQuotation(std::string value);
    // Links are coloured.
    bool Url() const { return m_Url; }
    void SetUrl(bool value);

    // The colours and settings of an editor view, with one notice to the listeners.
    void AssignView(const ted::TEditorViewInfo& view);

    std::unique_ptr<TFountainParser> CreateParser() override;

protected:
    std::unique_ptr<TFountainColor> CreateFountainColor() override;
    void CreateColors() override;

private:
    // Tells the listeners, once for a whole AssignView.
    void Changed();
    // Sets a setting and tells the listeners when its value changes.
    template <class T, class V>
    void Change(T& setting, V&& value)
    {
        if (setting != value) {
            setting = std::forward<V>(value);
            Changed();
        }
    }

    std::unique_ptr<TEditorColorSet> m_Colors;
    std::string m_Commenter = "//";
    bool m_ControlCode = false;
    std::string m_HexPrefix = "0x";
    bool m_Mail = true;
    std::string m_Quotation = "\"";
    bool m_Url = true;
    bool m_Assigning = false;
    bool m_ChangedWhileAssigning = false;
};

class TEditorFountainParser : public TSchemeParser {
public:
    explicit TEditorFountainParser(TEditorFountain* fountain);

protected:
    void InitDispatchTables() override;
    void SkipBlanks() override;
    void DispatchToken() override;
    void ScanIdentifier() override;

    void ScanControlCode();
    void ScanSingleQuotedRest();
    void ScanDoubleQuotedRest();

private:
    bool IsQuote(unsigned char b) const;
    void ScanQuotedBy(unsigned char quote, bool opened);
    bool HexPrefixAt(size_t pos, size_t& digitsStart) const;

    TEditorFountain& m_Editor;
};

// Colours by a plain-text scheme that follows an editor's View: its colours and settings are
// taken again whenever the view differs from the one last seen, which also counts a new
// generation so that the editor colours its text again.
class TEditorViewColorizer : public ted::TColorizer {
public:
    using ViewSource = std::function<const ted::TEditorViewInfo&()>;

    // `view` is asked on every call; `fountain` holds the brackets and reserved words.
    TEditorViewColorizer(ViewSource view, std::unique_ptr<TEditorFountain> fountain);
    ~TEditorViewColorizer() override;

    void UpdateRowAttribute(int row, const ted::TRowSource& rows, TRowAttributeData& data) override;
    void Tokenize(std::string_view text, const TRowAttributeData& data,
                  const std::function<void(const ted::TToken&)>& sink) override;
    unsigned Generation() const override;

    TEditorFountain& Fountain() { return *m_Fountain; }

private:
    void Follow() const;

    ViewSource m_View;
    std::unique_ptr<TEditorFountain> m_Fountain;
    std::unique_ptr<TFountainColorizer> m_Colorizer;
    mutable std::optional<ted::TEditorViewInfo> m_Seen;
};

} // namespace orrelin
