#include "storage/HiddenRichEdit.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <string>

namespace orrelin {
namespace {

using namespace win::literals;

// Lines in several formats and indents, with bodies that end in a line of text and bodies that
// end in a line end, so that pieces are cut in every state.
void Fill(T_HiddenRichEdit& doc, bool putAside)
{
    richedit::CHARFORMAT heading;
    heading.dwMask = richedit::CFM_ALL;
    heading.dwEffects = richedit::CFE_BOLD;
    heading.crTextColor = 0x0000FF;
    heading.szFaceName = "ＭＳ 明朝"_sj;
    heading.yHeight = 240;
    heading.bCharSet = 128;
    for (int i = 0; i < 700; ++i) {
        doc.CaretToEnd();
        doc.SetInsertionFormat(heading);
        doc.InsertText((i == 0 ? "" : "\r\n") + std::string(".見出し "_sj) + std::to_string(i) + "\r\n");
        const int body = doc.End();
        if (i % 3 == 0) {
            doc.InsertRtf("{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 x;}}\\f0\\fs20 "
                          "\\'96\\'7b\\'95\\'b6\\par {\\i italic}\\par\\par}");
        } else {
            doc.ResetCharFormat();
            doc.InsertText(".plain " + std::to_string(i) + "\r\nsecond\t line");
        }
        if (i % 5 == 0)
            doc.SetFirstIndent(body, doc.End(), 120 * (i % 7), true);
        doc.ShieldLines(body, '.');
        doc.TrimEnd(i % 2 == 0);
        if (putAside)
            doc.PutAsideWhenLong();
    }
}

// A long document put aside in pieces comes out as the same RTF as one kept whole.
TEST(HiddenRichEdit, PiecesJoinIntoTheSameDocument)
{
    T_HiddenRichEdit pieces("ＭＳ ゴシック"_sj, 10, 128);
    T_HiddenRichEdit whole("ＭＳ ゴシック"_sj, 10, 128);
    Fill(pieces, true);
    Fill(whole, false);
    EXPECT_LT(pieces.LineCount(), 1002);
    EXPECT_GT(whole.LineCount(), 2000);
    const std::string rtf = whole.Finish();
    EXPECT_EQ(pieces.Finish(), rtf);
    EXPECT_NE(rtf.find("\\b"), std::string::npos);
    EXPECT_NE(rtf.find("\\li"), std::string::npos);
}

} // namespace
} // namespace orrelin
