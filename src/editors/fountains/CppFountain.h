#pragma once
// The C and C++ colouring scheme (TCppFountain) and the tokenizer of the C family it shares with
// the Java scheme: "//" and "/* */" comments, strings and characters with backslash escapes,
// numbers with their prefixes, separators and suffixes, reserved words from the scheme's list.

#include "editors/fountains/CodeFountain.h"

namespace orrelin {

class TCFamilyParser : public TSchemeParser {
public:
    // Token kinds added to those of the base.
    static constexpr uint8_t kBlockComment = 2;  // "/* */", possibly over several rows
    static constexpr uint8_t kPreProcessor = 5;  // "#" and the directive's name
    static constexpr uint8_t kTextBlock = 26;    // a """ text block, possibly over several rows

    // Bits of State: what goes on from the end of one row into the next.
    static constexpr int32_t kInComment = 1;    // inside "/* */"
    static constexpr int32_t kInString = 2;     // a "..." string whose line ended in a backslash
    static constexpr int32_t kInTextBlock = 4;  // inside a """ text block

    struct TOptions {
        bool Preprocessor = false;        // "#" directives at the start of a line
        bool StringContinuation = false;  // a backslash at the line end continues a string
        bool TextBlocks = false;          // """ opens a text block
    };

    TCFamilyParser(TCodeFountain* fountain, TOptions options);

    void SetSource(std::string_view text, const TRowAttributeData& record) override;

protected:
    void InitDispatchTables() override;
    void DispatchToken() override;
    void ScanIdentifier() override;
    TByteSet GetNoSplitKinds() const override;

    void ScanSlash();
    void ScanDot();
    void ScanHash();
    void ScanCNumber();
    void ScanCDoubleQuoted();
    void ScanCSingleQuoted();
    void ScanBlockCommentRest();
    void ScanDoubleQuotedRest();
    void ScanSingleQuotedRest();
    void ScanTextBlockRest();

private:
    void ScanCQuoted(unsigned char quote, uint8_t kind, bool opened);
    void ScanDigits(bool hex);
    bool OnlyBlanksBefore(size_t pos) const;

    TOptions m_Options;
    bool m_HeaderNameNext = false;  // after #include: "<...>" is one string
};

class TCppFountain : public TCodeFountain {
public:
    explicit TCppFountain(ConstructKey key) : TCodeFountain(key) {}

    TFountainColor& PreProcessor() { return *m_PreProcessor; }

    std::unique_ptr<TFountainParser> CreateParser() override;

protected:
    void CreateColors() override;

private:
    TFountainColor* m_PreProcessor = nullptr;
};

} // namespace orrelin
