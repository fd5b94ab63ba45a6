// Replacing in stored node bodies: the text that results is compared with a reference replace
// written here over the node's plain text, and rich bodies keep their formatting around the hits.
#include "automation/BodyReplace.h"

#include "myVCL/Rtf2text.h"
#include "platform/richedit/RtfReader.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "support/RtfText.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;
using enum TFindOption;
using testsupport::RtfText;

namespace {

// The reference: a plain, case-sensitive replace-all, each hit searched after the last
// replacement; the texts of these cases hold no hit that starts on a trail byte.
std::string ReferenceReplace(std::string text, const std::string& pattern, const std::string& replacement, int& count)
{
    count = 0;
    // An empty replacement resumes at p itself, so "aaaa" without its "a"s counts 4 hits. With "a"
    // to "aa" in "a-a", the hit at 0 gives "aa-a", the search goes on from 2, finds the next "a"
    // at 3 and ends with "aa-aa" and a count of 2; searching from p + 1 instead would find the
    // inserted text again.
    for (size_t p = text.find(pattern); p != std::string::npos; p = text.find(pattern, p + replacement.size())) {
        text.replace(p, pattern.size(), replacement);
        ++count;
    }
    return text;
}

// Wraps content in a one-font code page 932 document. The content must already be RTF, so literal
// braces and backslashes come escaped and Japanese goes through RtfText. The closing \par gives
// the plain text a final CR LF, which the expected texts below have to count in.
std::string Rtf(const std::string& content)
{
    return "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Gothic;}}\r\n"
           "\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs18 " +
           content + "\\par\r\n}\r\n";
}

class BodyReplaceTest : public testing::Test {
protected:
    // The cast holds only because SetUp has installed the T_TreeNode factory before any node is
    // added. Nodes pile up in the tree from case to case, each a top-level node of its own.
    T_TreeNode& Node(uint8_t docType, const std::string& body)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "n"));
        node->DocType = docType;
        node->Body = body;
        return *node;
    }

    // Declared ahead of nodes, so it is destroyed after the tree whose factory was made from it.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    // Made anew for each test, so a CutLineEnds set in one test does not reach another.
    R_BodyStore store;

    void SetUp() override { nodes.SetNodeFactory(T_TreeNode::Factory(defaults)); }
};

TEST_F(BodyReplaceTest, ReplacesEveryHitOfPlainAndRichBodiesAsTheReferenceDoes)
{
    struct Case {
        const char* what;
        uint8_t docType;
        std::string body;
        std::string pattern;
        std::string replacement;
    };
    const Case cases[] = {
        {"plain Japanese", T_TreeNode::kDocTxt, "会議の議事録\r\n議事録と予定\r\n"_sj, "議事録"_sj, "メモ"_sj},
        {"plain, empty replacement", T_TreeNode::kDocTxt, "aaaa\r\n", "a", ""},
        {"plain, the replacement holds the pattern", T_TreeNode::kDocTxt, "a-a\r\n", "a", "aa"},
        {"plain, a hit at the very end", T_TreeNode::kDocTxt, "x議事録\r\n"_sj, "議事録"_sj, "録"_sj},
        {"rich Japanese over two paragraphs", T_TreeNode::kDocRtf,
         Rtf(RtfText("会議の議事録"_sj) + "\\par\r\n" + RtfText("議事録と予定"_sj)), "議事録"_sj, "メモ"_sj},
        {"rich, a hit across a bold run", T_TreeNode::kDocRtf,
         Rtf(RtfText("会議の議事"_sj) + "{\\b " + RtfText("録"_sj) + "}" + RtfText("です"_sj)), "議事録"_sj,
         "メモ"_sj},
        {"rich, a hit across three runs", T_TreeNode::kDocRtf, Rtf("ab{\\i c}{\\b d}e ab{\\ul cd}"), "bcd", "X"},
        {"rich, empty replacement", T_TreeNode::kDocRtf, Rtf("aaaa"), "a", ""},
        {"rich, the replacement holds the pattern", T_TreeNode::kDocRtf, Rtf(RtfText("表示表示"_sj)), "表示"_sj,
         "再表示"_sj},
        {"rich, escaped braces and backslashes", T_TreeNode::kDocRtf, Rtf("a\\{b\\}\\\\c {b}"), "{b}", "[b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T_TreeNode& node = Node(c.docType, c.body);
        int expectedCount = 0;
        const std::string expected = ReferenceReplace(RtfToText(c.body), c.pattern, c.replacement, expectedCount);
        // Without a hit, expected would equal the input and the case would prove nothing about
        // replacing.
        ASSERT_GT(expectedCount, 0);
        std::string body;
        // eFIND_CASE matches the reference, whose std::string::find tells upper from lower case.
        const R_ReplaceRun run = ReplaceAllInBody(node, c.pattern, c.replacement, {eFIND_CASE}, store, body);
        EXPECT_EQ(run.Count, expectedCount);
        EXPECT_EQ(RtfToText(body), expected);
        EXPECT_EQ(node.Body.Text(), c.body) << "the node is left to the caller";
        if (c.docType == T_TreeNode::kDocRtf) {
            EXPECT_TRUE(body.starts_with("{\\rtf1")) << body;
            // What the editor reads back is the same text.
            EXPECT_EQ(richedit::ReadRtf(body, store.RichDefault).Text(), expected);
        }
    }
}

TEST_F(BodyReplaceTest, AHitAcrossRunsTakesTheFormatOfItsFirstCharacterAndTheRestKeepsItsOwn)
{
    // The text is "xabcyz" and the hit "ab" begins in the unformatted run and ends inside the bold
    // one. Afterwards the positions are x 0, Q 1, c 2, y 3 and z 4, which the format checks below
    // use.
    T_TreeNode& node = Node(T_TreeNode::kDocRtf, Rtf("xa{\\b bc}y{\\i z}"));
    std::string body;
    ASSERT_EQ(ReplaceAllInBody(node, "ab", "Q", {eFIND_CASE}, store, body).Count, 1);
    const richedit::TRichText doc = richedit::ReadRtf(body, store.RichDefault);
    ASSERT_EQ(doc.Text(), "xQcyz\r\n");
    const auto bold = [&](int pos) { return (doc.CharAttrs(doc.FormatAt(pos)).effects & richedit::CFE_BOLD) != 0; };
    const auto italic = [&](int pos) {
        return (doc.CharAttrs(doc.FormatAt(pos)).effects & richedit::CFE_ITALIC) != 0;
    };
    EXPECT_FALSE(bold(1)) << "the replacement takes the format of the hit's first character";
    EXPECT_TRUE(bold(2)) << "the rest of the bold run stays bold";
    // The y between the two formatted runs shows that bold ends where it did before, although the
    // text became one character shorter.
    EXPECT_FALSE(bold(3));
    EXPECT_TRUE(italic(4));
}

TEST_F(BodyReplaceTest, WithoutAHitTheBodyIsNotWritten)
{
    for (const uint8_t docType : {T_TreeNode::kDocTxt, T_TreeNode::kDocRtf}) {
        T_TreeNode& node = Node(docType, docType == T_TreeNode::kDocRtf ? Rtf("abc") : "abc\n");
        // A marker value: a body written back, even with unchanged text, would overwrite it. The
        // plain body's lone LF makes this matter, since storing turns LF into CR LF.
        std::string body = "untouched";
        const R_ReplaceRun run = ReplaceAllInBody(node, "zz", "y", {}, store, body);
        EXPECT_EQ(run.Count, 0);
        EXPECT_EQ(body, "untouched");
    }
}

TEST_F(BodyReplaceTest, ReplacedBodiesAreStoredAsTheEditorsStoreThem)
{
    struct Case {
        const char* what;
        uint8_t docType;
        std::string body;
        bool cut;
        std::string text;  // the stored body's plain text
    };
    // A cut plain body keeps one CR LF after its last text, while a cut rich body ends with the
    // text itself. In the last case the \par of the content and the one Rtf adds make the two line
    // ends of "b\r\n\r\n".
    const Case cases[] = {
        {"plain: LF and CR become CR LF, none after the last line", T_TreeNode::kDocTxt, "a1\nb\ra", false, "b1\r\nb\r\nb"},
        {"plain: a last line break stays", T_TreeNode::kDocTxt, "a1\nb\ra\n", false, "b1\r\nb\r\nb\r\n"},
        {"plain: cut trailing blanks and empty lines", T_TreeNode::kDocTxt, "a  \r\n\r\n", true, "b\r\n"},
        {"rich: cut blank lines at the end", T_TreeNode::kDocRtf, Rtf("a\\par  \\par "), true, "b"},
        {"rich: kept blank lines", T_TreeNode::kDocRtf, Rtf("a\\par "), false, "b\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is shared by all cases, so the flag is set on each pass, not only when it is
        // true.
        store.CutLineEnds = c.cut;
        std::string body;
        ASSERT_GT(ReplaceAllInBody(Node(c.docType, c.body), "a", "b", {}, store, body).Count, 0);
        EXPECT_EQ(RtfToText(body), c.text);
        if (c.docType == T_TreeNode::kDocRtf) {
            // Every line of the RTF ends with CR LF.
            EXPECT_TRUE(body.ends_with("\r\n"));
            // The first LF must be the one in the first CR LF; a lone LF ahead of it would be
            // found earlier and fail the comparison.
            EXPECT_EQ(body.find('\n'), body.find("\r\n") + 1);
        }
    }
}

TEST_F(BodyReplaceTest, StoringAChangedBodyDatesTheNodeToday)
{
    T_TreeNode& node = Node(T_TreeNode::kDocTxt, "a\r\n");
    // A date long past cannot be mistaken for today's, so the checks can tell a kept date from a
    // new one. The unchanged text is stored first, while the old date is still there to be seen.
    node.NodeDate.Dates[R_NodeDate::kUpdated] = "2001/01/01";
    StoreNodeBody(node, "a\r\n");
    EXPECT_EQ(node.NodeDate.Dates[R_NodeDate::kUpdated], "2001/01/01") << "the same text changes nothing";
    StoreNodeBody(node, "b\r\n");
    EXPECT_EQ(node.Body.Text(), "b\r\n");
    EXPECT_EQ(node.NodeDate.Dates[R_NodeDate::kUpdated], TodayNodeDate());
}

} // namespace
