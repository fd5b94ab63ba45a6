// The rich editor's view settings applied to an editor.
#include "editors/RichInitApply.h"

#include "editors/RichEditEx.h"
#include "platform/vcl/FontFaces.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orrelin;
using namespace win::literals;

// Used by both tests. The caret flag and mark 1 are off here, while an editor given only a font
// keeps both on, so each shows whether the settings arrived.
T_RichInit Settings()
{
    T_RichInit settings;
    settings.FontName = "ＭＳ 明朝"_sj;
    settings.FontSize = 14;
    settings.FontCharset = 128;
    settings.CaretPosTab = false;
    // Only slot 1 is filled; the pair is background, then text, as the checks on crBackground and
    // crText read it.
    settings.ImeColors[1] = {vcl::clYellow, vcl::clNavy};
    settings.EditMarks = {{{vcl::clRed, true}, {vcl::clBlue, false}, {vcl::clGreen, true}, {vcl::clSilver, false}}};
    return settings;
}

TEST(RichInitApply, ANodeEditorTakesFontCaretColumnImeColoursAndMarks)
{
    T_RichEditEx editor;
    editor.resize(400, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The text has a place for each of the four marks: a tab, a line break, a full-width space and
    // the end. A disabled mark that still showed would be found.
    editor.SetText("a\tb\r\nc　d"_sj);
    // The flag must start on, or the later check for off could pass without the call doing
    // anything.
    ASSERT_TRUE(editor.TabAwareColumn);

    ApplyToRich(Settings(), editor);

    // The control keeps the face it was given and shows it in the face installed for it.
    EXPECT_EQ(editor.Core().DefaultAttrs().face, "ＭＳ 明朝"_sj);
    EXPECT_EQ(editor.DefaultQFont().family(), vcl::ResolveFontFamily(QStringLiteral("ＭＳ 明朝")));
    EXPECT_EQ(editor.DefaultQFont().pointSize(), 14);
    EXPECT_FALSE(editor.TabAwareColumn);
    EXPECT_EQ(editor.GetImeColors()[1].crBackground, static_cast<richedit::COLORREF>(vcl::clYellow));
    EXPECT_EQ(editor.GetImeColors()[1].crText, static_cast<richedit::COLORREF>(vcl::clNavy));
    const vcl::TColor colours[] = {vcl::clRed, vcl::clBlue, vcl::clGreen, vcl::clSilver};
    const bool enabled[] = {true, false, true, false};
    for (int i = 0; i < T_EditMarks::kCount; ++i) {
        EXPECT_EQ(editor.EditMarks().GetItem(i).Color(), colours[i]) << i;
        EXPECT_EQ(editor.EditMarks().GetItem(i).Enabled(), enabled[i]) << i;
    }
    // What the user sees: the tab and the end of the text are marked; the line break and the
    // full-width space are not.
    QApplication::processEvents();
    for (const T_MarkPlace& place : editor.VisibleMarks())
        EXPECT_TRUE(place.mark == 0 || place.mark == 2) << place.mark;
    // The loop above also passes on an empty list, so this makes sure something was marked.
    EXPECT_FALSE(editor.VisibleMarks().empty());
}

TEST(RichInitApply, OtherEditorsOrPlainFontsTakeOnlyTheFont)
{
    richedit::TRichEdit plain;
    ApplyToRich(Settings(), plain);
    EXPECT_EQ(plain.Core().DefaultAttrs().face, "ＭＳ 明朝"_sj);
    EXPECT_EQ(plain.DefaultQFont().family(), vcl::ResolveFontFamily(QStringLiteral("ＭＳ 明朝")));
    EXPECT_EQ(plain.DefaultQFont().pointSize(), 14);

    // The reverse case: an editor able to take everything gets only a font.
    T_RichEditEx editor;
    T_FontData font;
    font.FontName = "Noto Sans CJK JP";
    font.FontSize = 11;
    ApplyToRich(font, editor);
    EXPECT_EQ(editor.DefaultQFont().family(), QStringLiteral("Noto Sans CJK JP"));
    // Settings() would have turned both of these off; a font leaves them as they were.
    EXPECT_TRUE(editor.TabAwareColumn);
    EXPECT_TRUE(editor.EditMarks().GetItem(1).Enabled());
}

} // namespace
