/*
 * Checks export and import of a node tree as plain text, Palm e-book and RTF, mostly by writing a
 * tree to a temporary folder, reading the file back and comparing outlines. An outline has one
 * line per node: two blanks per level, the title, a bar, and the body with each line end shown as
 * a slash. Some tests call the steps in between directly: DecodeImportText and EncodeExportText
 * for the file codes, ImportLines for the headings. Cancelled and failed runs are checked for what
 * they leave behind.
 */
#include "storage/Export.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "myVCL/Jconv.h"
#include "myVCL/Rtf2text.h"
#include "storage/Files.h"
#include "storage/MeDoc.h"
#include "support/FileBytes.h"
#include "support/NoteTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;

using testsupport::NoteTree;

class ExportFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return win::SjisPath(QDir(dir_.path()).filePath(name).toUtf8()); }
    // Hidden files are listed too, so a leftover temporary file would be found even under a hidden
    // name.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
};

// Export of t with children a and b under the default options.
TEST_F(ExportFiles, WritesHeadingsBodiesAndEmptyLinesWithCrLf)
{
    NoteTree tree;
    tree.Add(nullptr, "ルート"_sj);
    T_TreeNode* t = tree.Add(tree.First(), "t", "tb\r\n");
    tree.Add(t, "a", "ab");
    tree.Add(t, "b", "bb\r\n.dot\r\n\r\n  ");
    R_Export options;
    options.FileName = Path("out.txt");
    T_Export run;
    ASSERT_TRUE(run.Export(options, t));
    // t is the start of the export, so it gets one mark although it lies below the root, and its
    // children get two. Trailing blanks and line ends of a body are trimmed, one CR LF closes it
    // and an empty line follows. The line .dot gets a blank in front so that an import does not
    // take it for a heading.
    EXPECT_EQ(win::ReadFileBytes(options.FileName), ".t\r\ntb\r\n\r\n..a\r\nab\r\n\r\n..b\r\nbb\r\n .dot\r\n\r\n");
    EXPECT_EQ(run.Counter, 3);
    EXPECT_EQ(run.Total, 3);
}

// A rich node's bullets are exported as "・", which code page 932 holds; a bullet's blank goes
// with it, and a backslash written in the text or a longer control word is no bullet.
TEST_F(ExportFiles, RichBulletsAreExportedAsMiddleDots)
{
    struct Case {
        const char* rtf;
        std::string text;
    };
    // RTF takes one blank after a control word as its end, so of the two blanks in the first row
    // one is left after the dot. In the third row the doubled backslash is an escaped one, which
    // makes bullet plain text. In the fourth, bulletx and bullet2 are dropped without a dot,
    // leaving y and z.
    const Case cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\bullet  first\\par \\bullet  second\\par}", "・ first\r\n・ second"_sj},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}a\\bullet b\\par}", "a・b"_sj},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\\\bullet\\par}", "\\bullet"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}\\bulletx y\\bullet2 z\\par}", "yz"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 A;}}x\\bullet}", "x・"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        NoteTree tree;
        tree.Add(nullptr, "ルート"_sj);
        T_TreeNode* node = tree.Add(tree.First(), "n", c.rtf);
        node->DocType = T_TreeNode::kDocRtf;
        R_Export options;
        options.FileName = Path("out.txt");
        T_Export run;
        ASSERT_TRUE(run.Export(options, node));
        EXPECT_EQ(win::ReadFileBytes(options.FileName), ".n\r\n" + c.text + "\r\n\r\n");
    }
}

struct RoundTripCase {
    const char* name;
    R_Export options;
    uint8_t saveCode;
};

// Fields not set here keep the defaults of R_Export. lineBreak is 0 for CR LF and 1 for LF alone.
R_Export Options(const char* nodeMark, const char* nest, bool titleRet, uint8_t lineBreak)
{
    R_Export o;
    o.NodeMark = nodeMark;
    o.NestMark = nest;
    o.TitleRet = titleRet;
    o.LineBreak = lineBreak;
    return o;
}

// TestWithParam would bring in a second ::testing::Test beside the one in ExportFiles, so only the
// parameter interface is added.
class RoundTrip : public ExportFiles, public ::testing::WithParamInterface<RoundTripCase> {};

// The whole tree written and read back gives the same nodes: titles, depth, bodies (trimmed at
// the end, closed by CR LF, heading-like lines behind a blank, rich bodies as their text).
TEST_P(RoundTrip, WholeTreeComesBackAsItWas)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "ルート"_sj, "根の本文"_sj);
    T_TreeNode* a = tree.Add(root, "見出し"_sj, "一行目\r\n.点で始まる行\r\n..二つ\r\n\r\n末尾  \r\n\r\n"_sj);
    // Read from the inside out: b below a, c with a single dot as body below b, d below c. With
    // the untitled node added next, the chain is six levels deep.
    T_TreeNode* deep = tree.Add(tree.Add(tree.Add(a, "b"), "c", "."), "d", "deep");
    tree.Add(deep, "", "empty title");
    tree.Add(root, "rich", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 x;}}\\f0 one\\par two\\par}", T_TreeNode::kDocRtf);
    tree.Add(root, "   ");
    tree.Add(root, "last", "x");

    R_Export options = GetParam().options;
    options.FileName = Path("tree.txt");
    options.SaveFileCode = GetParam().saveCode;
    T_Export out;
    ASSERT_TRUE(out.Export(options, root));
    EXPECT_EQ(out.Total, tree.nodes.Count());

    NoteTree back(T_TreeNode::kDocTxt);
    T_Export in;
    // 0 asks for detection, so the import has to find out by itself which code the export wrote.
    options.OpenFileCode = 0;
    ASSERT_TRUE(in.Import(options, back.nodes));
    // Body lines starting with a dot get a blank in front only when headings begin with the
    // nesting mark itself. With # as node mark a heading starts with #, and the dots are left
    // alone. The import keeps the blank, so it belongs to the expected body.
    const bool shielded = options.NodeMark.empty() && !options.NestMark.empty();
    // Bodies come back trimmed and closed by one line end: 末尾 followed by blanks and two line ends
    // gives 末尾/. The title made of blanks comes back empty.
    std::string expected = "ルート|根の本文/\n"
                           "  見出し|一行目/"_sj +
                           std::string(shielded ? " " : "") + ".点で始まる行/"_sj + (shielded ? " " : "") +
                           "..二つ//末尾/\n"_sj
                           "    b|\n"
                           "      c|" +
                           std::string(shielded ? " ./" : "./") +
                           "\n"
                           "        d|deep/\n"
                           "          |empty title/\n"
                           "  rich|one/two/\n"
                           "  |\n"
                           "  last|x/\n";
    EXPECT_EQ(back.Outline(), expected);
}

// The last number is the file code: 1 Shift-JIS, 2 JIS, 3 EUC, 4 and 5 UTF-16 little and big
// endian, 6 UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Export, RoundTrip,
    ::testing::Values(RoundTripCase{"Defaults", Options("", ".", false, 0), 1},
                      RoundTripCase{"LfOnly", Options("", ".", false, 1), 1},
                      RoundTripCase{"TitleOnNextLine", Options("", ".", true, 0), 1},
                      RoundTripCase{"NodeMark", Options("#", "*", false, 0), 1},
                      RoundTripCase{"Utf8", Options("", ".", false, 0), 6},
                      RoundTripCase{"Utf16LE", Options("", ".", false, 1), 4},
                      RoundTripCase{"Utf16BE", Options("", ".", false, 0), 5},
                      RoundTripCase{"Euc", Options("", ".", false, 0), 3},
                      RoundTripCase{"Jis", Options("", ".", true, 0), 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct ImportCase {
    const char* name;
    std::string text;
    std::string outline;
};

class ImportText : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportText, BuildsTheTreeFromHeadings)
{
    NoteTree tree(T_TreeNode::kDocTxt);
    T_Export run;
    ASSERT_TRUE(run.ImportLines(SplitTextLines(GetParam().text), tree.nodes));
    EXPECT_EQ(tree.Outline(), GetParam().outline);
}

// Longer than a title may be, so a heading or next line of this length goes to the body and the
// node's title stays empty.
const std::string kLong(257, 'x');

// A first heading named ルート with one mark is the root itself. Otherwise a root is made and the
// first heading goes right below it whatever its depth, so ...a, .b and ..c give a and b on level
// one and c below b. Marks alone take the next line, trimmed, as title until a titled heading has
// been seen; on the last line they make no node.
INSTANTIATE_TEST_SUITE_P(
    Export, ImportText,
    ::testing::Values(
        ImportCase{"NoHeadingIsRootBody", "abc\r\n\r\ndef  \r\n\r\n", "ルート|abc//def/\n"_sj},
        ImportCase{"Empty", "", "ルート|\n"_sj},
        ImportCase{"FirstHeadingOtherThanRootGetsARoot", ".t\nbody\n..c", "ルート|\n  t|body/\n    c|\n"_sj},
        ImportCase{"TextBeforeFirstHeadingIsRootBody", "intro\r\n.a\r\nx", "ルート|intro/\n  a|x/\n"_sj},
        // A heading far too deep goes one level down; the marks beyond that depth stay in the
        // title: four marks under a parent of two give a child of depth three titled ".b".
        ImportCase{"TooDeepKeepsSurplusMarksInTitle", ".ルート\r\n..a\r\n....b\r\n...c"_sj,
                   "ルート|\n  a|\n    .b|\n    c|\n"_sj},
        ImportCase{"ShallowerGoesBackUp", ".ルート\n..a\n...b\n..c\n"_sj, "ルート|\n  a|\n    b|\n  c|\n"_sj},
        ImportCase{"ShallowerThanFirstStaysBelowMadeRoot", "...a\n.b\n..c", "ルート|\n  a|\n  b|\n    c|\n"_sj},
        // Marks alone before any titled heading: the title is on the next line.
        ImportCase{"TitleOnNextLine", ".\r\nルート\r\nr\r\n..\r\n a \r\nbody\r\n"_sj, "ルート|r/\n  a|body/\n"_sj},
        ImportCase{"MarksAloneAfterTitledHeadingGiveEmptyTitle", ".ルート\n..\nbody"_sj, "ルート|\n  |body/\n"_sj},
        ImportCase{"MarksAloneOnLastLineEnd", ".\r\nT\r\n..", "ルート|\n  T|\n"_sj},
        ImportCase{"LongTitleBecomesBody", ".ルート\r\n.."_sj + kLong + "\r\nnext", "ルート|\n  |"_sj + kLong + "/next/\n"},
        ImportCase{"LongNextLineStaysBody", ".\r\n" + kLong, "ルート|\n  |"_sj + kLong + "/\n"},
        ImportCase{"BlankShieldedLineIsBody", ".ルート\r\n ..x"_sj, "ルート| ..x/\n"_sj},
        ImportCase{"DoubleByteTitle", ".ルート\r\n..表示\r\n本文"_sj, "ルート|\n  表示|本文/\n"_sj}),
    [](const auto& info) { return std::string(info.param.name); });

// A second heading at the top level further down the file is not dropped: it and what follows
// become further top-level nodes.
TEST(ImportTopLevel, HeadingAtTopDepthLaterInFileIsImported)
{
    NoteTree tree(T_TreeNode::kDocTxt);
    T_Export run;
    ASSERT_TRUE(run.ImportLines(SplitTextLines(".ルート\r\nr\r\n..a\r\n.second\r\ns\r\n..b\r\nbb"_sj), tree.nodes));
    EXPECT_EQ(tree.Outline(), "ルート|r/\n  a|\nsecond|s/\n  b|bb/\n"_sj);
    EXPECT_EQ(run.Counter, 4);
}

struct CodeCase {
    const char* name;
    std::string bytes;
    uint8_t code;
    std::string text;
    uint8_t codeAfter;
};

class DecodeText : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DecodeText, ReadsTheFileCode)
{
    // The code is passed by reference and may change: detection replaces 0 with the code found,
    // and bytes that are not valid UTF-8 turn 6 into 1. A mark that contradicts the choice changes
    // how the bytes are read but leaves the code at 5.
    uint8_t code = GetParam().code;
    EXPECT_EQ(DecodeImportText(GetParam().bytes, code), GetParam().text);
    EXPECT_EQ(code, GetParam().codeAfter);
}

// Text with zero bytes needs an explicit length, or the string would end at the first one. The
// little-endian mark is split from the a that follows because a hex escape runs on over hex digits
// and would swallow it.
INSTANTIATE_TEST_SUITE_P(
    Export, DecodeText,
    ::testing::Values(CodeCase{"Utf16BeWithoutMarkIsBigEndian", std::string("\0a\0b", 4), 5, "ab", 5},
                      CodeCase{"Utf16LeMarkWinsOverBigEndianChoice", std::string("\xFF\xFE" "a\0b\0", 6), 5, "ab", 5},
                      CodeCase{"Utf16BeWithMark", std::string("\xFE\xFF\0a\0b", 6), 5, "ab", 5},
                      CodeCase{"Utf16LeDetected", std::string("\xFF\xFE" "a\0b\0", 6), 0, "ab", 4},
                      CodeCase{"InvalidUtf8IsShiftJis", "\x82\xA0\xFF", 6, "\x82\xA0\xFF", 1},
                      CodeCase{"Utf8WithMark", "\xEF\xBB\xBF\xE3\x81\x82", 6, "あ"_sj, 6},
                      CodeCase{"PlainAsciiDetectedAsShiftJis", "abc", 0, "abc", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the UTF-16 bytes without the exporter, unit by unit: あ is 0x3042, so big endian gives 30
// 42 and little endian 42 30.
std::string Utf16(std::string_view sjis, bool big, bool mark)
{
    std::string out;
    if (mark)
        out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : win::SjisToWide(sjis)) {
        const char hi = static_cast<char>(unit >> 8);
        const char lo = static_cast<char>(unit & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    }
    return out;
}

struct FileCodeCase {
    const char* name;
    uint8_t code;  // as the file dialogs' code lists number them
    bool mark;     // with a byte-order mark
    bool detected; // the automatic choice finds the code by itself
};

class FileCodes : public ::testing::TestWithParam<FileCodeCase> {};

// A file of each code and kind of line end, as other programs write it, reads as the same lines
// when its code is chosen (and when it is detected, where the bytes tell); the text written in
// each code and line end reads back the same.
TEST_P(FileCodes, EveryLineEndRoundTrips)
{
    // The empty line in the middle catches a reader that drops empty lines or counts CR LF as two
    // ends. The list has no empty entry at its end, since the final line end opens no further
    // line.
    const std::vector<std::string> lines = {"日本語の行"_sj, "ascii line", "", "漢字、かな、カナ。"_sj, "end"};
    const FileCodeCase& c = GetParam();
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const std::string& line : lines)
            text += line + lineEnd;
        std::string bytes;
        switch (c.code) {
        case 1: bytes = text; break;
        case 2: bytes = SjisToJis(text); break;
        case 3: bytes = SjisToEuc(text, false); break;
        case 4: bytes = Utf16(text, false, c.mark); break;
        case 5: bytes = Utf16(text, true, c.mark); break;
        case 6: bytes = (c.mark ? "\xEF\xBB\xBF" : "") + win::SjisToUtf8(text); break;
        }
        // Set anew for each line end, since decoding may write to it; a chosen code that fits the
        // bytes must come back unchanged.
        uint8_t code = c.code;
        EXPECT_EQ(SplitTextLines(DecodeImportText(bytes, code)), lines) << c.name << " " << static_cast<int>(lineEnd[0]);
        EXPECT_EQ(code, c.code);
        if (c.detected) {
            code = 0;
            EXPECT_EQ(SplitTextLines(DecodeImportText(bytes, code)), lines) << c.name << " detected";
            EXPECT_EQ(code, c.code);
        }
    }
    std::string crlf;
    for (const std::string& line : lines)
        crlf += line + "\r\n";
    for (bool lfOnly : {false, true}) {
        uint8_t code = c.code;
        EXPECT_EQ(SplitTextLines(DecodeImportText(EncodeExportText(crlf, c.code, lfOnly), code)), lines) << lfOnly;
    }
}

// Unmarked UTF-16 and EUC-JP are tried only with their code chosen; the other rows must also be
// detected from the bytes.
INSTANTIATE_TEST_SUITE_P(
    Export, FileCodes,
    ::testing::Values(FileCodeCase{"ShiftJis", 1, false, true}, FileCodeCase{"Jis", 2, false, true},
                      FileCodeCase{"EucJp", 3, false, false}, FileCodeCase{"Utf16LeMark", 4, true, true},
                      FileCodeCase{"Utf16Le", 4, false, false}, FileCodeCase{"Utf16BeMark", 5, true, true},
                      FileCodeCase{"Utf16Be", 5, false, false}, FileCodeCase{"Utf8Mark", 6, true, true},
                      FileCodeCase{"Utf8", 6, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExportCodes, UnknownCodesRaiseTheirMessages)
{
    uint8_t code = 7;
    // FAIL keeps the test from passing when nothing is thrown. Reading and writing report an
    // unknown code with different messages.
    try {
        DecodeImportText("x", code);
        FAIL();
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "未サポートコード"_sj);
    }
    try {
        EncodeExportText("x", 7, false);
        FAIL();
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Unknown");
    }
}

// A cancelled or failed export leaves the file that was there, and no temporary file beside it.
TEST_F(ExportFiles, CancelledOrFailedExportKeepsTheOldFile)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "ルート"_sj);
    for (int i = 0; i < 5; ++i)
        tree.Add(root, "n" + std::to_string(i), "body");
    R_Export options;
    options.FileName = Path("old.txt");
    win::WriteFileAtomic(options.FileName, "old");

    T_CancelToken token;
    T_Export cancelled;
    // The token is handed over by address and set from the progress callback, in the middle of the
    // run. Of six nodes the third is the last one counted, and the export then returns false
    // instead of raising.
    cancelled.CancelToken = &token;
    cancelled.OnProgress = [&](int counter, int) {
        if (counter == 3)
            token.Cancel();
    };
    EXPECT_FALSE(cancelled.Export(options, root));
    EXPECT_EQ(cancelled.Counter, 3);
    EXPECT_EQ(win::ReadFileBytes(options.FileName), "old");
    EXPECT_EQ(Entries(), QStringList{"old.txt"});

    options.SaveFileCode = 9;
    T_Export failed;
    EXPECT_THROW(failed.Export(options, root), vcl::Exception);
    EXPECT_EQ(win::ReadFileBytes(options.FileName), "old");
    EXPECT_EQ(Entries(), QStringList{"old.txt"});
}

TEST_F(ExportFiles, ExportOfASubtreeStopsAtItsEnd)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "ルート"_sj);
    T_TreeNode* a = tree.Add(root, "a");
    tree.Add(a, "a1");
    tree.Add(root, "b");
    tree.Add(nullptr, "other top");
    R_Export options;
    options.FileName = Path("sub.txt");
    std::vector<std::pair<int, int>> progress;
    T_Export run;
    run.OnProgress = [&](int counter, int total) { progress.emplace_back(counter, total); };
    ASSERT_TRUE(run.Export(options, a));
    // Depth is counted from a, so it gets one mark. An empty body still writes its closing CR LF
    // and the empty line after it, hence three line ends after each title.
    EXPECT_EQ(win::ReadFileBytes(options.FileName), ".a\r\n\r\n\r\n..a1\r\n\r\n\r\n");
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));

    ASSERT_TRUE(run.Export(options, root));  // from the first node: every node of the tree
    // The total is counted anew for this run: ルート, a, a1, b and the other top node, which is no
    // descendant of root but is written as well.
    EXPECT_EQ(run.Total, 5);
    EXPECT_NE(win::ReadFileBytes(options.FileName).find(".other top\r\n"), std::string::npos);
}

TEST_F(ExportFiles, CancelledImportKeepsTheNodesMadeSoFar)
{
    R_Export options;
    options.FileName = Path("in.txt");
    win::WriteFileAtomic(options.FileName, ".ルート\r\n..a\r\nx\r\n..b\r\n..c\r\n"_sj);
    NoteTree tree(T_TreeNode::kDocTxt);
    T_CancelToken token;
    T_NoteFile file;
    file.CancelToken = &token;
    file.OnImportEvent = [&](int counter, int total) {
        // An import reports 0 as its total, for which ProgressText gives the counter alone.
        EXPECT_EQ(total, 0);
        if (counter == 2)
            token.Cancel();
    };
    EXPECT_FALSE(file.ImportNodes(options, tree.nodes));
    // The cancel falls at the second node: a exists, but its body x has not been stored, and b and
    // c are not created.
    EXPECT_EQ(tree.Outline(), "ルート|\n  a|\n"_sj);
    EXPECT_EQ(file.Version, kNoteFileVersion);
}

// An e-book keeps the root, its chapters with their bodies in order, and Japanese text; the
// index knows one level below the root, so deeper chapters come back beside their parents.
TEST_F(ExportFiles, PalmDocRoundTrip)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "ルート"_sj, "前書き"_sj);
    T_TreeNode* one = tree.Add(root, "第一章"_sj, "一行目\r\n.点で始まる行\r\n\r\n三行目"_sj);
    tree.Add(one, "節"_sj, "節の本文"_sj);
    tree.Add(root, "第二章"_sj, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 x;}}\\f0 rich\\par}", T_TreeNode::kDocRtf);
    std::string big;
    // The 800 lines make 14,290 bytes in code page 932, more than three of the 4096-byte records
    // into which a PalmDoc file cuts its text, so the body has to survive being split and joined.
    for (int i = 0; i < 800; ++i)
        big += "長い本文の行 "_sj + std::to_string(i) + "\r\n";
    tree.Add(root, "長い章"_sj, big);

    R_Export options;
    options.Format = 1;
    options.NodeMark = "#";  // the e-book sets its own marks
    options.FileName = Path("book.pdb");
    T_Export out;
    ASSERT_TRUE(out.Export(options, root));
    const std::string file = win::ReadFileBytes(options.FileName);
    ASSERT_TRUE(T_MeDoc::IsPalmDoc(file));
    // A PDB file begins with its name field. It holds the file's name without the folder, and the
    // blank after it belongs to the expected bytes.
    EXPECT_EQ(file.substr(0, 9), "book.pdb ");

    NoteTree back(T_TreeNode::kDocTxt);
    T_Export in;
    ASSERT_TRUE(in.Import(options, back.nodes));
    std::string bigBody;
    for (int i = 0; i < 800; ++i)
        bigBody += "長い本文の行 "_sj + std::to_string(i) + "/";
    // 節 was below 第一章 and comes back beside it. The dot line has its shielding blank although
    // NodeMark is #, which would leave it out of a text export.
    EXPECT_EQ(back.Outline(), "ルート|前書き/\n"
                              "  第一章|一行目/ .点で始まる行//三行目/\n"
                              "  節|節の本文/\n"
                              "  第二章|rich/\n"
                              "  長い章|"_sj + bigBody + "\n");

    // A root without text is left out: its children are the chapters.
    root->Body = "  ";
    ASSERT_TRUE(out.Export(options, root));
    NoteTree again(T_TreeNode::kDocTxt);
    ASSERT_TRUE(in.Import(options, again.nodes));
    // The root, 第一章, 節, 第二章 and 長い章 make five; this root is made by the import, as the export left
    // it out.
    EXPECT_EQ(again.nodes.Count(), 5);
    EXPECT_EQ(again.First()->Text(), "ルート"_sj);
    EXPECT_EQ(again.First()->GetFirstChild()->Text(), "第一章"_sj);
}

// A tree of some hundred nodes on three levels with Japanese titles and bodies, plain and rich,
// whose output runs to well over a thousand lines.
struct GeneratedTree : NoteTree {
    std::vector<T_TreeNode*> order;  // pre-order

    GeneratedTree()
    {
        T_TreeNode* root = Make(nullptr, "ルート"_sj, "根の本文"_sj, T_TreeNode::kDocTxt);
        // 12 chapters with 12 sections each and three items per chapter make, with the root, 193
        // nodes.
        for (int i = 1; i <= 12; ++i) {
            T_TreeNode* chapter = Make(root, "第"_sj + std::to_string(i) + "章"_sj,
                                       "章の本文 "_sj + std::to_string(i) + "\r\n.点で始まる行\r\n\r\n末尾  \r\n\r\n"_sj,
                                       T_TreeNode::kDocTxt);
            for (int k = 1; k <= 12; ++k) {
                const std::string n = std::to_string(i) + "-" + std::to_string(k);
                T_TreeNode* section =
                    Make(chapter, "節"_sj + n, "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 x;}}\\f0 "
                                           "\\'96\\'7b\\'95\\'b6 " + n + "\\par {\\b \\'91\\'be\\'8e\\'9a}\\par\\par}",
                         T_TreeNode::kDocRtf);  // "本文 n", "太字" in bold
                // Sections 4, 8 and 12 get a child; the one below section 8 has an empty body, so
                // a node without text occurs in each chapter.
                if (k % 4 == 0)
                    Make(section, "項"_sj + n, k % 8 == 0 ? std::string() : "項の本文"_sj, T_TreeNode::kDocTxt);
            }
        }
    }

    // Records each node as it is made. The list is in pre-order only because the constructor makes
    // a parent before its children and finishes one subtree before it starts the next.
    T_TreeNode* Make(T_TreeNode* parent, const std::string& title, const std::string& body, uint8_t docType)
    {
        T_TreeNode* node = Add(parent, title, body, docType);
        order.push_back(node);
        return node;
    }

    static std::string OutlineLine(const T_TreeNode& node)
    {
        std::string body = node.DocType == T_TreeNode::kDocRtf ? RtfToText(node.Body.Text()) : node.Body.Text();
        for (size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at))
            body.replace(at, 2, "/");
        return std::string(static_cast<size_t>(node.Level()) * 2, ' ') + node.Text() + "|" + body + "\n";
    }
};

// What an imported node should hold: the title, and the body's text as it was written, trimmed,
// heading-like lines behind a blank.
std::string ExpectedOutlineLine(const T_TreeNode& node, bool shielded, bool plainBodies)
{
    std::string body = node.DocType == T_TreeNode::kDocRtf ? RtfToText(node.Body.Text()) : node.Body.Text();
    // The cast matters: where char is signed, bytes from 0x80 up are negative and would count as
    // blanks. Trail bytes of double-byte characters start at 0x40, so no character is cut in half.
    while (!body.empty() && static_cast<unsigned char>(body.back()) <= ' ')
        body.pop_back();
    size_t begin = 0;
    // Leading blanks are dropped for plain nodes only; a rich body keeps its start.
    if (node.DocType == T_TreeNode::kDocTxt) {
        while (begin < body.size() && static_cast<unsigned char>(body[begin]) <= ' ')
            ++begin;
    }
    body.erase(0, begin);
    if (shielded) {
        // For chapter 1 the result is 章の本文 1/ .点で始まる行//末尾 once line ends are shown as slashes:
        // only the line that starts with a dot moves by one blank.
        std::string out;
        for (const std::string& line : SplitTextLines(body)) {
            if (!out.empty())
                out += "\r\n";
            out += line.starts_with('.') ? " " + line : line;
        }
        body = out;
    }
    // Plain nodes get a closing line end from the import, rich ones do not, and an empty body
    // stays empty.
    if (plainBodies && !body.empty())
        body += "\r\n";
    for (size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at))
        body.replace(at, 2, "/");
    return std::string(static_cast<size_t>(node.Level()) * 2, ' ') + node.Text() + "|" + body + "\n";
}

struct RtfCase {
    const char* name;
    R_Export options;
};

R_Export RtfOptions(const std::string& nodeMark, const char* nest, bool titleRet, TNodeType nodeType)
{
    R_Export o = Options(nodeMark.c_str(), nest, titleRet, 0);
    o.Format = 2;
    o.NodeType = nodeType;
    return o;
}

class RtfRoundTrip : public ExportFiles, public ::testing::WithParamInterface<RtfCase> {};

// The whole tree as hierarchical RTF: its text holds every heading and body in order, and read
// back it gives the same nodes, rich unless plain nodes were asked for.
TEST_P(RtfRoundTrip, WholeTreeComesBackAsItWas)
{
    GeneratedTree tree;
    R_Export options = GetParam().options;
    options.FileName = Path("tree.rtf");
    T_Export out;
    ASSERT_TRUE(out.Export(options, tree.First()));
    EXPECT_EQ(out.Counter, static_cast<int>(tree.order.size()));

    const std::string text = RtfToText(win::ReadFileBytes(options.FileName));
    const bool shielded = options.NodeMark.empty();
    size_t at = 0;
    for (const T_TreeNode* node : tree.order) {
        // One nesting mark per level, counted from one: 節1-1 on level 2 is ...節1-1, or ■***節1-1
        // with the node mark. TitleRet puts the title on the next line.
        const std::string heading = options.NodeMark + std::string(static_cast<size_t>(node->Level() + 1), options.NestMark[0]) +
                                    (options.TitleRet ? "\r\n" : "") + node->Text() + "\r\n";
        // The search goes on from the end of the last body, so a heading out of order is not
        // found.
        at = text.find(heading, at);
        ASSERT_NE(at, std::string::npos) << node->Text();
        at += heading.size();
        // Takes the body back out of the outline line: what follows the bar, without the final
        // line feed, with slashes turned into CR LF again. This works because the generated titles
        // and bodies contain neither bar nor slash.
        const std::string line = ExpectedOutlineLine(*node, shielded, false);
        std::string body = line.substr(line.find('|') + 1);
        body.pop_back();
        for (size_t slash = body.find('/'); slash != std::string::npos; slash = body.find('/', slash))
            body.replace(slash, 1, "\r\n");
        ASSERT_EQ(text.compare(at, body.size(), body), 0) << node->Text();
        at += body.size();
    }
    EXPECT_EQ(at, text.size());

    // Only eNODE_TXT gives plain nodes; with eNODE_AUTO the nodes of an RTF file stay rich, as the
    // Defaults case expects.
    const bool plain = options.NodeType == TNodeType::eNODE_TXT;
    NoteTree back(T_TreeNode::kDocTxt);
    T_Export in;
    ASSERT_TRUE(in.Import(options, back.nodes));
    std::string expected;
    for (const T_TreeNode* node : tree.order)
        expected += ExpectedOutlineLine(*node, shielded, plain);
    std::string got;
    bool allRich = true;
    for (vcl::TTreeNode* n = back.nodes.GetFirstNode(); n; n = n->GetNext()) {
        got += GeneratedTree::OutlineLine(*static_cast<T_TreeNode*>(n));
        allRich = allRich && static_cast<T_TreeNode*>(n)->DocType == T_TreeNode::kDocRtf;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(allRich, !plain);
}

INSTANTIATE_TEST_SUITE_P(Export, RtfRoundTrip,
                         ::testing::Values(RtfCase{"Defaults", RtfOptions("", ".", false, TNodeType::eNODE_AUTO)},
                                           RtfCase{"TitleOnNextLine", RtfOptions("", ".", true, TNodeType::eNODE_RTF)},
                                           RtfCase{"NodeMark", RtfOptions("■"_sj, "*", false, TNodeType::eNODE_AUTO)},
                                           RtfCase{"PlainNodes", RtfOptions("", ".", false, TNodeType::eNODE_TXT)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Headings in the node font, bodies in their own formats; the heading's colour and styles stay
// with the heading.
TEST_F(ExportFiles, RtfHeadingsTakeTheNodeFont)
{
    NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "ルート"_sj, "plain");
    R_Export options;
    options.Format = 2;
    options.FileName = Path("font.rtf");
    options.NodeFont = R_FontDataEx{128, 0x0000FF, "ＭＳ 明朝"_sj, "x", {TFontStyle::fsBold}};
    T_Export run;
    ASSERT_TRUE(run.Export(options, root));
    const std::string rtf = win::ReadFileBytes(options.FileName);
    // The font colour has red in its lowest byte, so 0x0000FF becomes red255. It is entry 1 of the
    // table, because the empty entry before the first semicolon is number 0; the heading therefore
    // uses cf1 below. RTF counts sizes in half points, which makes 9 points fs18.
    EXPECT_NE(rtf.find("{\\colortbl ;\\red255\\green0\\blue0;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs18\\cf1\\b"), std::string::npos) << rtf;  // size not a number: 9 points
    // Formatting in RTF lasts until it is changed, so the body has to switch colour and bold off
    // itself.
    EXPECT_NE(rtf.find("\\cf0\\b0 plain"), std::string::npos) << rtf;
}

// Text before the first heading is the root's body; a heading without body gets none; with no
// root heading of its own a root is made.
TEST_F(ExportFiles, RtfImportSplitsAtHeadingLines)
{
    R_Export options;
    options.FileName = Path("in.rtf");
    // intro goes to the made root, .a and .c become its children and ..b sits below a. The blank
    // paragraphs around ..b are trimmed off, so a holds just bold and b nothing.
    win::WriteFileAtomic(options.FileName, "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0 x;}}\\f0 intro\\par .a\\par "
                                           "{\\b bold}\\par  \\par ..b\\par\\par .c\\par tail}");
    NoteTree tree(T_TreeNode::kDocTxt);
    T_Export run;
    ASSERT_TRUE(run.Import(options, tree.nodes));
    std::string got;
    for (vcl::TTreeNode* n = tree.nodes.GetFirstNode(); n; n = n->GetNext())
        got += GeneratedTree::OutlineLine(*static_cast<T_TreeNode*>(n));
    EXPECT_EQ(got, "ルート|intro\n  a|bold\n    b|\n  c|tail\n"_sj);
    // The outline shows only text, so the raw body is searched to see that the bold control word
    // came through the split.
    const auto* a = static_cast<T_TreeNode*>(tree.First()->GetFirstChild());
    EXPECT_NE(a->Body.Text().find("\\b bold"), std::string::npos) << a->Body.Text();
    EXPECT_EQ(a->GetFirstChild()->Text(), "b");
    EXPECT_TRUE(static_cast<T_TreeNode*>(a->GetFirstChild())->Body.Text().empty());
}

// A cancelled RTF export writes nothing, as the other kinds.
TEST_F(ExportFiles, CancelledRtfExportKeepsTheOldFile)
{
    GeneratedTree tree;
    R_Export options;
    options.Format = 2;
    options.FileName = Path("old.rtf");
    win::WriteFileAtomic(options.FileName, "old");
    T_CancelToken token;
    T_Export run;
    run.CancelToken = &token;
    run.OnProgress = [&](int counter, int) {
        // The tree has 193 nodes, so the cancel falls in the middle of the run.
        if (counter == 100)
            token.Cancel();
    };
    EXPECT_FALSE(run.Export(options, tree.First()));
    EXPECT_EQ(win::ReadFileBytes(options.FileName), "old");
    EXPECT_EQ(Entries(), QStringList{"old.rtf"});
}

} // namespace
} // namespace orrelin
