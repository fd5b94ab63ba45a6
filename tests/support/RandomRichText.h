/*
 * Make builds a document paragraph by paragraph: it draws each run's text and attributes, interns
 * the attributes in the document and appends the text under the index it gets back. Paragraph
 * attributes are interned the same way when the paragraph is closed. Every choice goes through
 * Pick to one seeded generator, so adding, removing or reordering a draw changes all that follows
 * for a given seed. A second Make on the same object continues the sequence and does not repeat
 * the first document.
 */
#pragma once
// Random rich-text documents for round-trip tests: runs of ASCII, Japanese, half-width kana,
// RTF special characters and control bytes in random fonts, sizes, effects and colours, with
// random paragraph formats and bullets.

#include "platform/richedit/RichText.h"
#include "platform/win/Codepage932.h"

#include <iterator>
#include <random>
#include <string>

namespace testsupport {

class RandomDocument {
public:
    explicit RandomDocument(unsigned seed) : rng_(seed) {}

    richedit::TRichText Make()
    {
        richedit::TRichText doc(CharAttrs(), richedit::TParaAttrs{});
        const int paragraphs = Pick(1, 8);
        for (int p = 0; p < paragraphs; ++p) {
            const int runs = Pick(0, 5);
            int lastFormat = 0;
            for (int r = 0; r < runs; ++r) {
                richedit::TCharAttrs attrs = CharAttrs();
                std::string text = Text();
                // One run in ten becomes a bullet glyph; the text already drawn for it is dropped.
                if (Pick(0, 9) == 0) {
                    attrs.effects |= richedit::kBulletGlyph;
                    text = "?";
                }
                lastFormat = doc.InternChar(attrs);
                doc.AppendText(text, lastFormat);
            }
            // The paragraph mark shares the last run's format; with no runs there is none to
            // share, so one is drawn.
            const int mark = runs == 0 ? doc.InternChar(CharAttrs()) : lastFormat;
            const int para = doc.InternPara(ParaAttrs());
            if (p + 1 < paragraphs)
                doc.AppendBreak(para, mark);
            else
                doc.FinishLast(para, mark);
        }
        return doc;
    }

private:
    // Both ends are included, hence the "- 1" where an array size gives the upper bound.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Text()
    {
        using namespace win::literals;
        // The second byte of each character in ソ表能 is 0x5C, the backslash that RTF treats as
        // special.
        static const std::string pool[] = {
            "abc", " ", "  two blanks", "日本語のテキスト"_sj, "ｶﾀｶﾅ"_sj, "\t", "{braces}", "back\\slash",
            "①Ⅱ㈱"_sj, "?", "-_~", "ソ表能"_sj, "0123", std::string("\x7f\x01", 2), ";",
        };
        std::string text;
        const int parts = Pick(1, 3);
        for (int i = 0; i < parts; ++i)
            text += pool[Pick(0, static_cast<int>(std::size(pool)) - 1)];
        return text;
    }

    richedit::TCharAttrs CharAttrs()
    {
        using namespace win::literals;
        struct Font {
            std::string face;
            uint8_t charset;
            uint8_t pitchAndFamily;
        };
        static const Font fonts[] = {
            {"ＭＳ ゴシック"_sj, 128, 0x31}, {"ＭＳ 明朝"_sj, 128, 0x11}, {"Arial", 0, 0x22},
            {"Courier New", 0, 0x31}, {"Symbol", 2, 0x12}, {"Meiryo UI", 1, 0x02}, {"", 128, 0},
        };
        const Font& font = fonts[Pick(0, static_cast<int>(std::size(fonts)) - 1)];
        richedit::TCharAttrs a;
        a.face = font.face;
        a.charset = font.charset;
        a.pitchAndFamily = font.pitchAndFamily;
        static const int heights[] = {160, 180, 200, 210, 240, 360, 720};
        a.height = heights[Pick(0, static_cast<int>(std::size(heights)) - 1)];
        // Each value is a set of five bits: 5 (1 + 4) gives bold and underline.
        a.effects = static_cast<uint32_t>(Pick(0, 31));  // bold, italic, underline, strike-out, protected
        if (Pick(0, 2) == 0) {
            static const richedit::COLORREF colours[] = {0x000000, 0x0000FF, 0x00FF00, 0x123456, 0xFFFFFF};
            a.color = colours[Pick(0, static_cast<int>(std::size(colours)) - 1)];
        } else {
            a.effects |= richedit::CFE_AUTOCOLOR;
        }
        return a;
    }

    richedit::TParaAttrs ParaAttrs()
    {
        richedit::TParaAttrs p;
        if (Pick(0, 1) == 0)
            return p;
        static const uint16_t alignments[] = {richedit::PFA_LEFT, richedit::PFA_RIGHT, richedit::PFA_CENTER};
        p.alignment = alignments[Pick(0, 2)];
        p.startIndent = Pick(-50, 50) * 20;
        p.offset = Pick(-50, 50) * 20;
        p.rightIndent = Pick(-10, 50) * 20;
        p.numbering = Pick(0, 3) == 0 ? richedit::PFN_BULLET : 0;
        const int tabs = Pick(0, 3) == 0 ? 32 : Pick(0, 4);
        int at = 0;
        // Each step is at least 20, so stops strictly ascend without duplicates: draws of 3 and 10
        // give 60 and 260.
        for (int i = 0; i < tabs; ++i)
            p.tabs.push_back(at += Pick(1, 60) * 20);
        return p;
    }

    std::mt19937 rng_;
};

} // namespace testsupport
