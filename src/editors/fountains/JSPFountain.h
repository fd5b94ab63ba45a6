#pragma once
// JSP colouring: HTML plus the server-side elements. "<%", "<%=" and "<%!" open Java code that
// runs to "%>" (coloured Script as a whole, its delimiters as TagColor); "<%@" opens a directive,
// coloured like a tag; "<%--" opens a comment that runs to "--%>". The elements may span rows
// and may stand inside tags, quoted values and HTML comments, which go on after them.
//
// The element state goes from row to row in bits 8 to 11 of the row record's State, beside the
// tag state of TMarkupParser.

#include "editors/fountains/HTMLFountain.h"

#include <cstdint>
#include <memory>

namespace orrelin {

namespace JspKind {
inline constexpr uint8_t Script = 45;  // Java code inside <% %>, <%= %>, <%! %>
inline constexpr uint8_t Comment = 46; // <%-- --%>
} // namespace JspKind

// The HTML colours plus Script for the code and Comment for "<%-- --%>".
class TJSPFountain : public TMarkupFountain {
public:
    explicit TJSPFountain(ConstructKey key) : TMarkupFountain(key) {}

    TFountainColor& Script() { return *m_Script; }
    TFountainColor& Comment() { return *m_Comment; }

    std::unique_ptr<TFountainParser> CreateParser() override;

protected:
    void CreateColors() override;

private:
    TFountainColor* m_Script = nullptr;
    TFountainColor* m_Comment = nullptr;
};

class TJSPFountainParser : public TMarkupParser {
public:
    // Where the cursor stands among the server-side elements, kept in State & kJspMask.
    enum : int32_t {
        jsNone = 0,
        jsScript = 1,          // inside <% %>, <%= %> or <%! %>
        jsComment = 2,         // inside <%-- --%>
        jsDirective = 3,       // after "<%@": the directive name may follow
        jsDirectiveAttrs = 4,  // among the directive's attributes
        jsDirectiveDouble = 5, // inside a "..." value of a directive
        jsDirectiveSingle = 6, // inside a '...' value of a directive
    };
    static constexpr int32_t kJspShift = 8;
    static constexpr int32_t kJspMask = 0x0F << kJspShift;

    explicit TJSPFountainParser(TJSPFountain* fountain) : TMarkupParser(fountain) {}

    int32_t JspState() const { return (m_State & kJspMask) >> kJspShift; }

protected:
    void DispatchToken() override;
    void SkipBlanks() override;
    bool IsEmbedStart(size_t pos) const override { return At(pos) == '<' && At(pos + 1) == '%'; }

private:
    void SetJspState(int32_t state) { m_State = (m_State & ~kJspMask) | (state << kJspShift); }
    void ScanElementStart();
    void ScanScript();
    void ScanComment();
    void ScanDirective();
    void ScanDirectiveValue(unsigned char quote, bool opening);
    bool TryElementEnd();
};

} // namespace orrelin
