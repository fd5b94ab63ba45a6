#pragma once
// The Delphi (Object Pascal) colouring scheme: "{ }", "(* *)" and "//" comments, '...' strings
// with '' for a quote, "#13" and "#$0D" character codes, "$" hexadecimal numbers, and the text
// of "asm ... end" blocks in the AsmBlock colour.

#include "editors/fountains/CodeFountain.h"

namespace orrelin {

class TDelphiFountain;

class TDelphiParser : public TSchemeParser {
public:
    // Token kinds added to those of the base.
    static constexpr uint8_t kBraceComment = 2;   // "{ }", compiler directives "{$ }" included
    static constexpr uint8_t kParenComment = 13;  // "(* *)"
    static constexpr uint8_t kCharCode = 26;      // "#13", "#$0D"
    static constexpr uint8_t kAsmBlock = 27;      // text inside an asm block

    // Bits of State: what goes on from the end of one row into the next.
    static constexpr int32_t kInBrace = 1;  // inside "{ }"
    static constexpr int32_t kInParen = 2;  // inside "(* *)"
    static constexpr int32_t kInAsm = 4;    // between "asm" and its "end"

    explicit TDelphiParser(TDelphiFountain* fountain);

protected:
    void InitDispatchTables() override;
    void DispatchToken() override;
    void ScanIdentifier() override;
    TByteSet GetNoSplitKinds() const override;

    void ScanBrace();
    void ScanParen();
    void ScanSlash();
    void ScanDollar();
    void ScanCharCode();
    void ScanPascalNumber();
    void ScanBraceRest();
    void ScanParenRest();
    void ScanAsm();

private:
    bool IsEndWordAt(size_t pos) const;
    bool AsmStopsAt(size_t pos) const;
};

class TDelphiFountain : public TCodeFountain {
public:
    explicit TDelphiFountain(ConstructKey key) : TCodeFountain(key) {}

    TFountainColor& AsmBlock() { return *m_AsmBlock; }

    std::unique_ptr<TFountainParser> CreateParser() override;

protected:
    void CreateColors() override;

private:
    TFountainColor* m_AsmBlock = nullptr;
};

} // namespace orrelin
