// Editor properties, text files and colouring applied to a real editor, offscreen.
#include "editors/EditorEx.h"
#include "editors/EditorExData.h"
#include "editors/EditorExFile.h"
#include "editors/EditorExProp.h"
#include "editors/fountains/CppFountain.h"
#include "editors/heFountain.h"
#include "platform/teditor/Editor.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace orrelin;
using namespace win::literals;

// Works on a bare ted::TEditor, so what these tests reach are the free load and save functions and
// T_EditorExProp, not the T_EditorEx control. Each test gets a new editor and an empty folder, and
// TearDown removes the folder with its contents, so a file written by one test can't be found by
// the next.
class EditorExGui : public testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<ted::TEditor>();
        editor->resize(700, 300);
        editor->show();
        // A fatal failure here makes googletest skip the test body, so no test measures a window
        // that was never shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() / ("orrelin-editorex-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }

    std::unique_ptr<ted::TEditor> editor;
    std::filesystem::path folder;
};

TEST_F(EditorExGui, AssignToGivesTheEditorEveryValue)
{
    // Each value set here differs from its default (wrap at 80, left bar shown, tabs of 8, wheel
    // count 1 and so on), so an AssignTo that skipped one of them would fail the checks below.
    T_EditorExProp prop;
    prop.WrapOption.WrapByte = 24;
    prop.Leftbar.Visible = false;
    prop.Caret.TabSpaceCount = 4;
    prop.ExMarks.SpaceMark = {vcl::clRed, true};
    prop.ExColors.RowMark = {vcl::clBlue, vcl::clYellow, {}};
    prop.WheelCount = 3;
    prop.VisibleMode = T_eVisibleMode::eVM_CENTER;
    // The wheel count and the visible mode travel in this separate object, next to the editor.
    // Assign needs the same object again to get them back.
    T_EditorExSettings ex;
    prop.AssignTo(*editor, &ex);
    EXPECT_EQ(editor->WrapByte(), 24);
    EXPECT_FALSE(editor->Leftbar().Visible);
    EXPECT_EQ(editor->Caret().TabSpaceCount, 4);
    EXPECT_EQ(editor->ExtraMarks(), prop.ExMarks);
    EXPECT_EQ(editor->RowMarkColor(), prop.ExColors.RowMark);
    EXPECT_EQ(ex.WheelCount, 3);
    EXPECT_EQ(ex.VisibleMode, T_eVisibleMode::eVM_CENTER);

    // The way back is checked on the whole object. The copy starts from defaults and must equal
    // prop in the fields set above and in those left alone.
    T_EditorExProp copy;
    copy.Assign(*editor, &ex);
    EXPECT_EQ(copy, prop);
}

TEST_F(EditorExGui, AutoWrapFollowsTheWindowWithSixteenAtLeast)
{
    T_EditorExProp prop;
    prop.AutoWrap = true;
    prop.Leftbar.Visible = false;
    prop.AssignTo(*editor);
    // The columns that fit beside the left margin, less one. With 650 free pixels and characters 8
    // pixels wide that is 650 / 8 = 81, less 1 = 80.
    const int expected = (editor->ClientWidth() - editor->LeftMargin()) / editor->CharWidth() - 1;
    EXPECT_EQ(editor->WrapByte(), expected);
    // Proves that the formula gave the value above. Were the window so narrow that the minimum of
    // 16 applied, the test would say nothing about the calculation.
    EXPECT_GT(expected, 16);

    // Room for about ten characters and 40 pixels. At 8 pixels a character the formula gives at
    // most 120 / 8 - 1 = 14, which is under the minimum.
    editor->resize(editor->LeftMargin() + 10 * editor->CharWidth() + 40, 300);
    QApplication::processEvents();
    // Applied a second time because the wrap width is worked out from the window's size during
    // AssignTo. The events have to be processed first, so that the editor already has its new
    // size.
    prop.AssignTo(*editor);
    EXPECT_EQ(editor->WrapByte(), 16);
}

TEST_F(EditorExGui, LoadAndSaveKeepTheFilesBytes)
{
    const std::string name = Path("note.txt");
    // A byte order mark, UTF-8 and bare LF: three things the editor's own text doesn't show. They
    // have to be kept in the T_TextFile for a save to bring them back.
    const std::string original = "\xEF\xBB\xBF" + win::SjisToUtf8("一行目\n二行目\n"_sj);
    win::WriteFileAtomic(name, original);
    T_TextFile file;
    LoadFromFile(*editor, file, name, kFileCodeDetect);
    // In the editor the text is code page 932 with CR LF row ends, whatever the file had. LfOnly
    // below remembers that the file had LF alone.
    EXPECT_EQ(editor->Text(), "一行目\r\n二行目\r\n"_sj);
    EXPECT_EQ(file.CharCode, kFileCodeUtf8);
    EXPECT_TRUE(file.LfOnly);
    EXPECT_TRUE(file.WriteBom);
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(file.Lossy);
    EXPECT_EQ(file.FileName, name);

    // Saved without an edit, the file must come out byte for byte as it was, which needs the
    // encoding, the mark and the line ends all restored.
    ASSERT_TRUE(SaveToFile(*editor, file));
    EXPECT_EQ(win::ReadFileBytes(name), original);

    // With nothing selected, SetSelText inserts at the caret, so the new text goes in front of the
    // first row and nothing is replaced.
    editor->SetSelStart(0);
    editor->SetSelText("先頭"_sj);
    EXPECT_TRUE(editor->Modified());
    // Both options at once. No row ends in blanks, so trimming must leave the text as it is, and
    // the backup must hold the bytes from before this save.
    file.SaveOptions = {T_eSaveOption::eSO_BACKUP, T_eSaveOption::eSO_TRIMRIGHT};
    ASSERT_TRUE(SaveToFile(*editor, file));
    EXPECT_EQ(win::ReadFileBytes(name), "\xEF\xBB\xBF" + win::SjisToUtf8("先頭一行目\n二行目\n"_sj));
    // The backup's extension takes the place of .txt and isn't added after it: note.txt gives
    // note.bak.
    EXPECT_EQ(win::ReadFileBytes(Path("note.bak")), original);
    EXPECT_FALSE(editor->Modified());
}

// Whoever saves a lossy file, the user is asked: No keeps the file, Yes writes over it.
TEST_F(EditorExGui, ALossyFileIsSavedOverOnlyWithConsent)
{
    const std::string name = Path("lossy.txt");
    win::WriteFileAtomic(name, "caf\xC3\xA9\r\n");  // é has no code page 932 character
    T_TextFile file;
    LoadFromFile(*editor, file, name, kFileCodeUtf8);
    EXPECT_TRUE(file.Lossy);
    // The two UTF-8 bytes of the one character become a single question mark. A save from here
    // would lose the character for good, which is why Lossy is set.
    EXPECT_EQ(editor->Text(), "caf?\r\n");

    testsupport::ScriptedPrompter prompter;
    // Two answers in the order they are used: No for the first save below, Yes for the second.
    prompter.Answer(win::IDNO, name).Answer(win::IDYES, "上書き保存しますか？"_sj);
    EXPECT_FALSE(SaveToFile(*editor, file));
    EXPECT_EQ(win::ReadFileBytes(name), "caf\xC3\xA9\r\n");
    // A refused save changes neither the file nor the flag, so the next attempt asks again.
    EXPECT_TRUE(file.Lossy);
    EXPECT_TRUE(SaveToFile(*editor, file));
    EXPECT_EQ(win::ReadFileBytes(name), "caf?\r\n");
    // After the agreed save the file holds just what the editor shows, so nothing is left to lose
    // and the flag goes off.
    EXPECT_FALSE(file.Lossy);
    EXPECT_EQ(prompter.Asked().size(), 2u);
}

TEST_F(EditorExGui, AFailedLoadClearsTheEditor)
{
    editor->SetText("old text");
    T_TextFile file;
    // The load throws, and the text from before must not survive it. Otherwise the editor would go
    // on showing text that doesn't belong to what was being loaded.
    EXPECT_THROW(LoadFromBuffer(*editor, file, "new", 9), vcl::Exception);
    EXPECT_EQ(editor->Text(), "");
}

TEST_F(EditorExGui, EmptyEditorWritesAnEmptyFile)
{
    const std::string name = Path("empty.txt");
    T_TextFile file;
    file.FileName = name;
    // UTF-16 is the telling case: an empty text must give a file of zero bytes, without even a
    // byte order mark.
    file.CharCode = kFileCodeUtf16LE;
    editor->SetText("");
    ASSERT_TRUE(SaveToFile(*editor, file));
    EXPECT_EQ(win::ReadFileBytes(name), "");
    // A name with no file behind it doesn't throw here, and the T_TextFile still takes the new
    // name.
    LoadFromFile(*editor, file, Path("missing.txt"), kFileCodeDetect);
    EXPECT_EQ(file.FileName, Path("missing.txt"));
}

// Colouring as the engine shows it: the token kind at a position and the text colour the
// engine paints it in.
class EditorExColours : public testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<T_EditorEx>();
        editor->resize(700, 300);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    void Settle()
    {
        // repaint draws at once, and the repeated rounds of event processing give events posted
        // during an earlier round their turn too. Call this after a change of text, colours or
        // definition and before reading a colour.
        editor->viewport()->repaint();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The position of `needle` in the editor's text (code page 932 bytes, CR LF counting 2).
    int64_t At(const std::string& needle) const
    {
        // Finds the first occurrence only, so a needle must not appear earlier in the text. A
        // missing one is reported as a failure but doesn't stop the test, and the result is then
        // -1.
        const size_t found = editor->Text().find(needle);
        EXPECT_NE(found, std::string::npos) << needle;
        return static_cast<int64_t>(found);
    }
    // The engine's text colour at a position, as a TColor (0x00BBGGRR).
    vcl::TColor ForeAt(int64_t position) const
    {
        using S = QsciScintillaBase;
        // Two steps: the style number at the position, then the text colour of that style. The
        // editor's positions count code page 932 bytes, so they are translated to the engine's own
        // before the engine is asked.
        const long style = editor->SendScintilla(S::SCI_GETSTYLEAT, static_cast<unsigned long>(editor->EngineFromPos(position)));
        return static_cast<vcl::TColor>(editor->SendScintilla(S::SCI_STYLEGETFORE, static_cast<unsigned long>(style)));
    }
    // Takes a pointer to member, so one helper serves any colour entry of the view. Only the text
    // colour is given: the background is clNone and the font style empty.
    void SetViewColor(ted::TEditorColor ted::TEditorColors::*which, vcl::TColor color)
    {
        editor->ChangeProp([&](ted::TEditorProp& prop) { prop.View.Colors.*which = {vcl::clNone, color, {}}; });
    }

    std::unique_ptr<T_EditorEx> editor;
};

TEST_F(EditorExColours, PlainTextFollowsTheView)
{
    SetViewColor(&ted::TEditorColors::Url, vcl::clRed);
    SetViewColor(&ted::TEditorColors::Ank, vcl::clGreen);
    editor->SetUrlView(true);
    editor->SetText("see http://example.jp/a now\r\n日本語"_sj);
    Settle();
    // Three bytes into the address, position 4 + 3 = 7, so the check is on the inside of the token
    // and not on its edge.
    const int64_t link = At("http") + 3;
    EXPECT_EQ(editor->TokenAt(link), TokenKind::Link);
    EXPECT_EQ(ForeAt(link), vcl::clRed);
    EXPECT_EQ(ForeAt(At("see")), vcl::clGreen);

    // Without the link view the address is words and symbols in the text colours.
    editor->SetUrlView(false);
    // The text hasn't changed, so the position in link is still right. Only its kind and colour
    // may differ.
    Settle();
    EXPECT_EQ(editor->TokenAt(link), TokenKind::Word);
    EXPECT_EQ(ForeAt(link), vcl::clGreen);

    // A changed colour of the view shows at once, on every row.
    SetViewColor(&ted::TEditorColors::Ank, vcl::clBlue);
    // Double-byte characters have a colour of their own, apart from Ank, so the two are set to
    // different values to tell them apart.
    SetViewColor(&ted::TEditorColors::DBCS, vcl::clPurple);
    Settle();
    EXPECT_EQ(ForeAt(At("see")), vcl::clBlue);
    EXPECT_EQ(ForeAt(link), vcl::clBlue);
    // This text is on the second row, which shows that the new colours reach further than the
    // first one.
    EXPECT_EQ(ForeAt(At("日本語"_sj)), vcl::clPurple);
}

TEST_F(EditorExColours, DefinitionsChooseTheColourerByFileName)
{
    // The two definitions give comments different colours, olive and teal, so the colour read back
    // tells which of them did the colouring.
    T_PropList list;
    T_PropItem& plain = list.Add();
    plain.Fountain.Commenter = "#";
    plain.Fountain.Url = false;
    plain.Fountain.Color("Comment") = {vcl::clNone, vcl::clOlive, {}};
    plain.Fountain.Color("Url") = {vcl::clNone, vcl::clRed, {}};
    // The reference plain is still used after this second Add, so the list must not move its items
    // when it grows.
    T_PropItem& cpp = list.Add();
    cpp.SetFountainClass(T_FountainKind::Cpp);
    cpp.SetFileMasks("*.cpp,*.h");
    cpp.Fountain.Color("Comment") = {vcl::clNone, vcl::clTeal, {}};

    editor->SetText("int a; // note\r\n/* one\r\ntwo */ # x http://a.jp");
    // The masks are matched although the name comes with folders in front. The result is the Id of
    // the definition that was applied.
    EXPECT_EQ(list.ApplyToEditor(*editor, "/work/src/a.cpp"), cpp.Id);
    Settle();
    const int64_t line = At("// note");
    const int64_t carried = At("two");  // inside the comment opened on the row before
    EXPECT_EQ(editor->TokenAt(line), TokenKind::Comment);
    EXPECT_EQ(ForeAt(line), vcl::clTeal);
    // A comment between slash-star marks has a token kind of its own, apart from
    // TokenKind::Comment, yet it is painted in the same Comment colour.
    EXPECT_EQ(editor->TokenAt(carried), TCFamilyParser::kBlockComment);
    EXPECT_EQ(ForeAt(carried), vcl::clTeal);

    // Item 0 for any other name: its settings and colours become the View, which colours.
    EXPECT_EQ(list.ApplyToEditor(*editor, "readme.txt"), plain.Id);
    Settle();
    EXPECT_EQ(editor->View().Commenter, "#");
    EXPECT_FALSE(editor->View().Url);
    EXPECT_EQ(editor->View().Colors.Comment.Color, vcl::clOlive);
    const int64_t hash = At("# x");
    EXPECT_EQ(editor->TokenAt(hash), TokenKind::Comment);
    EXPECT_EQ(ForeAt(hash), vcl::clOlive);
    // The same characters as before, but the comment sign is now # and the slashes no longer start
    // a comment. Neither the kind nor the teal of the first definition may remain.
    EXPECT_NE(editor->TokenAt(line), TokenKind::Comment);
    EXPECT_NE(ForeAt(line), vcl::clTeal);
    // The red given to Url must not show: item 0 has Url off, so the address gets no link token.
    EXPECT_NE(editor->TokenAt(At("http") + 3), TokenKind::Link);
}

// A definition of each language kind, as the settings dialog makes it, colours what the language
// marks: reserved words in the reserve colour, comments in the comment colour.
TEST_F(EditorExColours, LanguageDefinitionsColourReservedWordsAndComments)
{
    struct Case {
        T_FountainKind kind;
        const char* fileName;
        const char* text;  // UTF-8
        const char* word;  // a reserved word of the language
        const char* comment;
        vcl::TColor commentColor;
    };
    // Each word and each comment is looked up by its first occurrence, so the texts are built to
    // have the wanted one first. In the HTML row, body is found in the opening tag.
    const Case cases[] = {
        {T_FountainKind::Cpp, "a.cpp", "int main() {\r\n    return 0; // 終わり\r\n}", "return", "終わり", vcl::clGreen},
        {T_FountainKind::Cpp, "a.cpp", "class A; /* 説明 */", "class", "説明", vcl::clGreen},
        {T_FountainKind::Java, "A.java", "public class A {} /* 説明 */", "public", "説明", vcl::clGreen},
        {T_FountainKind::Delphi, "a.pas", "begin { 説明 } end.", "begin", "説明", vcl::clGreen},
        {T_FountainKind::HTML, "a.html", "<html><body>\r\n<!-- 注釈 -->\r\n<p>本文</p></body></html>", "body", "注釈",
         vcl::clGreen},
        {T_FountainKind::Perl, "a.pl", "my $x = 1; # 説明\r\nforeach (@a) {}", "foreach", "説明", vcl::clGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        T_PropList list;
        // Takes place 0, the definition for names that no mask matches. The language's item must
        // come second, or it would be applied without its mask being tried.
        list.Add();
        T_PropItem& item = list.Add();
        // Neither masks nor colours are set after this call, so the match by file name and the
        // blue and green below come from what the language kind itself brings.
        item.SetFountainClass(c.kind);
        editor->SetText(win::Utf8ToSjis(c.text));
        EXPECT_EQ(list.ApplyToEditor(*editor, c.fileName), item.Id);
        Settle();
        // One byte into the word, to read the colour inside the token.
        EXPECT_EQ(ForeAt(At(c.word) + 1), vcl::clBlue);
        EXPECT_EQ(ForeAt(At(win::Utf8ToSjis(c.comment))), c.commentColor);
    }
}

} // namespace
