#include "platform/richedit/ui/RichEdit.h"

#include "platform/richedit/RtfReader.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

using namespace richedit;
using namespace win::literals;

namespace {

void Key(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(&w, &release);
    if (mods != Qt::NoModifier) {
        // The modifiers are let go too: the application takes the state of the modifiers from
        // the last key pressed, which a key sent by a program reads.
        QKeyEvent letGo(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &letGo);
    }
}

void Type(QWidget& w, const QString& text)
{
    for (QChar c : text)
        Key(w, c.isLetter() ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown), Qt::NoModifier, QString(c));
}

void Ime(QWidget& w, const QString& preedit, const QString& commit = {})
{
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(&w, &event);
}

// The view's text in the core's terms: what the editor shows must be what the core holds.
std::string Shown(TRichEdit& edit)
{
    QString text = edit.document()->toPlainText();
    text.replace(QChar(0x2022), QChar(u'?'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return win::QStringToSjis(text);
}

bool ShownBold(TRichEdit& edit, int pos)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(edit.Core().Document().ByteToChar(pos) + 1);
    return cursor.charFormat().fontWeight() == QFont::Bold;
}

struct Editor : ::testing::Test {
    TRichEdit edit;
    std::vector<uint32_t> messages;

    void SetUp() override
    {
        edit.resize(400, 300);
        edit.SetWantTabs(true);
    }

    // Records every message and passes it on, as a component that hooks the control does.
    void Hook()
    {
        TWndMethod saved = edit.WindowProc;
        edit.WindowProc = [this, saved](TMessage& m) {
            messages.push_back(m.Msg());
            saved(m);
        };
    }
};

CHARFORMAT Bold()
{
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    return cf;
}

} // namespace

TEST_F(Editor, TheViewFollowsEveryChangeOfTheCore)
{
    edit.StreamIn(SF_RTF, "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 one\\par \\b two\\b0\\par\\bullet  three}");
    EXPECT_EQ(Shown(edit), edit.Text());
    EXPECT_EQ(edit.document()->blockCount(), 3);
    EXPECT_TRUE(ShownBold(edit, 5));

    edit.SetSel(2, 7);
    edit.SetSelText("X\r\nY");
    EXPECT_EQ(Shown(edit), edit.Text());
    edit.SetSel(0, 3);
    edit.SetCharFormat(SCF_SELECTION, Bold());
    EXPECT_TRUE(ShownBold(edit, 1));
    edit.SetSel(0, 0);
    edit.Core().Backspace();
    edit.SetSel(edit.GetTextLength(), edit.GetTextLength());
    edit.Core().TypeText("\r\n" + "日本"_sj);
    EXPECT_EQ(Shown(edit), edit.Text());
    EXPECT_EQ(edit.document()->blockCount(), edit.Core().GetLineCount());

    // The view's cursor shows the core's selection, in characters.
    edit.SetSel(edit.GetTextLength() - 4, edit.GetTextLength() - 2);
    EXPECT_EQ(edit.textCursor().selectedText(), QString::fromUtf8("日"));
}

TEST_F(Editor, KeysTypeDeleteAndBreakLines)
{
    Type(edit, "abc");
    Key(edit, Qt::Key_Return);
    Type(edit, QString::fromUtf8("dé€"));  // é and € are not in code page 932
    Key(edit, Qt::Key_Left);
    Key(edit, Qt::Key_Backspace);
    Key(edit, Qt::Key_Tab);
    EXPECT_EQ(edit.Text(), "abc\r\nd\t?");
    EXPECT_EQ(Shown(edit), edit.Text());
    Key(edit, Qt::Key_Home);
    Key(edit, Qt::Key_Backspace);  // joins the lines
    EXPECT_EQ(edit.Text(), "abcd\t?");
    Key(edit, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit.SelText(), "d\t?");
    Key(edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), "abc");
}

TEST_F(Editor, ViewSelectionIsTheCoresInBytes)
{
    edit.SetText("日本x"_sj);
    edit.SetSel(0, 0);
    Key(edit, Qt::Key_Right, Qt::ShiftModifier);
    Key(edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{0, 4}));
    EXPECT_EQ(edit.Core().Caret(), 4);
}

TEST_F(Editor, DoubleByteTypingAndImeGoThroughComposition)
{
    Hook();
    Type(edit, QString::fromUtf8("ア"));
    EXPECT_EQ(edit.Text(), "ア"_sj);
    // A key with no virtual-key code of its own sends no key messages.
    EXPECT_EQ(messages, (std::vector<uint32_t>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));

    messages.clear();
    Ime(edit, QString::fromUtf8("にほん"));
    EXPECT_EQ(edit.Text(), "ア"_sj);  // a composition is shown, not held
    EXPECT_EQ(edit.textCursor().block().layout()->preeditAreaText(), QString::fromUtf8("にほん"));
    Ime(edit, QString(), QString::fromUtf8("日本😀"));
    EXPECT_EQ(edit.Text(), "ア日本?"_sj);
    EXPECT_EQ(Shown(edit), edit.Text());
    EXPECT_EQ(messages, (std::vector<uint32_t>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
    EXPECT_TRUE(edit.textCursor().block().layout()->preeditAreaText().isEmpty());
}

TEST_F(Editor, AHookSeesKeysBeforeTheControlAndMaySwallowThem)
{
    TWndMethod saved = edit.WindowProc;
    edit.WindowProc = [&](TMessage& m) {
        messages.push_back(m.Msg());
        if (m.Msg() == WM_CHAR && m.WParam() == 'x')
            return;  // consumed
        saved(m);
    };
    Type(edit, "axb");
    EXPECT_EQ(edit.Text(), "ab");
    EXPECT_EQ(messages[0], WM_KEYDOWN);
    EXPECT_EQ(messages[1], WM_CHAR);

    messages.clear();
    edit.SetSelText("c");
    edit.SetCharFormat(SCF_SELECTION, Bold());
    EXPECT_EQ(messages, (std::vector<uint32_t>{EM_REPLACESEL, EM_SETCHARFORMAT}));
}

TEST_F(Editor, ProtectedTextIsRefusedUnlessTheOwnerOrAHookAllowsIt)
{
    edit.SetText("abcd");
    edit.SetSel(1, 3);
    CHARFORMAT protect;
    protect.dwMask = CFM_PROTECTED;
    protect.dwEffects = CFE_PROTECTED;
    edit.SetCharFormat(SCF_SELECTION, protect);
    edit.SetSel(2, 2);
    Type(edit, "x");
    EXPECT_EQ(edit.Text(), "abcd");  // no OnProtectChange: refused

    std::vector<std::pair<int, int>> asked;
    edit.OnProtectChange = [&](int start, int end) {
        asked.emplace_back(start, end);
        return true;
    };
    Type(edit, "x");
    EXPECT_EQ(edit.Text(), "abxcd");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<int, int>(2, 2)));

    // A hook answers the notification itself (as the undo does while it replays).
    edit.OnProtectChange = nullptr;
    TWndMethod saved = edit.WindowProc;
    edit.WindowProc = [&](TMessage& m) {
        if (m.Msg() == CN_NOTIFY && m.WParam() == EN_PROTECTED) {
            m.Result = 0;
            return;
        }
        saved(m);
    };
    edit.SetSel(1, 3);  // "bx", protected as the "b" it follows
    Key(edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), "acd");
}

// A hook sees each edit as a typed request with its data; the numbers that name the message
// come from the request. What a hook changes in the request is what the control does.
TEST_F(Editor, AHookSeesEachEditAsATypedRequest)
{
    std::vector<TMessage> seen;
    TWndMethod saved = edit.WindowProc;
    edit.WindowProc = [&](TMessage& m) {
        seen.push_back(m);
        if (auto* replace = std::get_if<TReplaceSel>(&m.Request))
            replace->Text = "[" + replace->Text + "]";
        saved(m);
    };
    edit.SetText("abc");
    edit.SetSel(1, 2);
    edit.SetSelText("日"_sj);
    edit.SetSel(0, 1);
    edit.SetCharFormat(SCF_SELECTION, Bold());
    edit.StreamIn(SF_RTF | SFF_SELECTION, "{\\rtf1 x}");
    Ime(edit, QString(), QString::fromUtf8("本"));
    EXPECT_EQ(edit.Text(), "x" + "本"_sj + "[" + "日"_sj + "]c");

    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].Msg(), WM_SETTEXT);
    ASSERT_TRUE(std::holds_alternative<TSetText>(seen[0].Request));
    EXPECT_EQ(std::get<TSetText>(seen[0].Request).Text, "abc");
    EXPECT_EQ(seen[1].Msg(), EM_REPLACESEL);
    ASSERT_TRUE(std::holds_alternative<TReplaceSel>(seen[1].Request));
    EXPECT_EQ(std::get<TReplaceSel>(seen[1].Request).Text, "日"_sj);
    EXPECT_EQ(seen[2].Msg(), EM_SETCHARFORMAT);
    EXPECT_EQ(seen[2].WParam(), SCF_SELECTION);
    ASSERT_TRUE(std::holds_alternative<TSetCharFormat>(seen[2].Request));
    EXPECT_EQ(std::get<TSetCharFormat>(seen[2].Request).Format, Bold());
    EXPECT_EQ(seen[3].Msg(), EM_STREAMIN);
    EXPECT_EQ(seen[3].WParam(), SF_RTF | SFF_SELECTION);
    ASSERT_TRUE(std::holds_alternative<TStreamIn>(seen[3].Request));
    EXPECT_EQ(std::get<TStreamIn>(seen[3].Request).Data, "{\\rtf1 x}");
    EXPECT_TRUE(std::holds_alternative<TImeStart>(seen[4].Request));
    EXPECT_EQ(seen[5].Msg(), WM_IME_COMPOSITION);
    EXPECT_EQ(seen[5].LParam(), GCS_RESULTSTR);
    ASSERT_TRUE(std::holds_alternative<TImeResult>(seen[5].Request));
    EXPECT_EQ(std::get<TImeResult>(seen[5].Request).Text, "本"_sj);
    EXPECT_TRUE(std::holds_alternative<TImeEnd>(seen[6].Request));
    for (const TMessage& m : seen)
        EXPECT_TRUE(m.LParam() == 0 || m.LParam() == GCS_RESULTSTR) << m.Msg();
}

// A caller that names a character by its number (a macro, a key binding) is understood: the
// message becomes the request it stands for.
TEST_F(Editor, CharactersNamedByNumberBecomeTheirRequests)
{
    edit.SetText("abc");
    edit.SetSel(1, 2);
    std::vector<TEditRequest> seen;
    TWndMethod saved = edit.WindowProc;
    edit.WindowProc = [&](TMessage& m) {
        seen.push_back(m.Request);
        saved(m);
    };
    edit.Perform(WM_CHAR, 'q');
    edit.Perform(WM_IME_CHAR, 0x93FA);  // 日
    EXPECT_EQ(edit.Text(), "aq" + "日"_sj + "c");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(std::get<TCharInput>(seen[0]).Code, 'q');
    EXPECT_EQ(std::get<TImeChar>(seen[1]).Bytes(), "日"_sj);
}

// Numbers cannot carry text, a format, a stream or a notice: naming a message of such a kind by
// numbers alone is refused at once, sent or posted, and changes nothing (its parameters are never
// taken as addresses).
TEST_F(Editor, NumbersAloneCannotNameAMessageThatCarriesData)
{
    edit.SetText("abc");
    edit.SetSel(0, 3);
    const std::string rtf = edit.StreamOut(SF_RTF);
    struct Case {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    const Case cases[] = {
        {EM_REPLACESEL, 0, 0x10},         {WM_SETTEXT, 0, 0x10},
        {EM_SETCHARFORMAT, SCF_SELECTION, 0x10}, {EM_SETPARAFORMAT, 0, 0x10},
        {EM_STREAMIN, SF_TEXT, 0x10},     {EM_STREAMOUT, SF_RTF, 0x10},
        {CN_NOTIFY, EN_PROTECTED, 0x10},  {WM_NOTIFY, 0, 0x10},
        {WM_IME_COMPOSITION, 0, GCS_RESULTSTR}, {WM_IME_COMPOSITION, 0, GCS_COMPSTR},
    };
    Hook();
    for (const Case& c : cases) {
        EXPECT_THROW(edit.Perform(c.msg, c.wParam, c.lParam), std::logic_error) << c.msg;
        EXPECT_THROW(edit.PostMessage(c.msg, c.wParam, c.lParam), std::logic_error) << c.msg;
    }
    QApplication::processEvents();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(edit.StreamOut(SF_RTF), rtf);
}

// The numbers of a message that carries a request are the request's: a hook that changes the
// request changes them with it, and cannot change them apart from it.
TEST(Message, TheNumbersFollowTheRequest)
{
    TMessage m(TSetCharFormat{SCF_SELECTION, Bold()});
    EXPECT_EQ(m.Msg(), EM_SETCHARFORMAT);
    EXPECT_EQ(m.WParam(), SCF_SELECTION);
    std::get<TSetCharFormat>(m.Request).Scope = SCF_ALL;
    EXPECT_EQ(m.WParam(), SCF_ALL);
    m.Request = TImeResult{"x"};
    EXPECT_EQ(m.Msg(), WM_IME_COMPOSITION);
    EXPECT_EQ(m.WParam(), 0u);
    EXPECT_EQ(m.LParam(), GCS_RESULTSTR);

    const TMessage numbers(WM_CHAR, 'q', 7);
    EXPECT_EQ(numbers.Msg(), WM_CHAR);
    EXPECT_EQ(numbers.WParam(), 'q');
    ASSERT_TRUE(std::holds_alternative<TCharInput>(numbers.Request));
    EXPECT_EQ(std::get<TCharInput>(numbers.Request).Code, 'q');
    const TMessage command(EM_SETREADONLY, 1, 5);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(command.Request));
    EXPECT_EQ(command.WParam(), 1u);
    EXPECT_EQ(command.LParam(), 5);
}

TEST_F(Editor, KeyMessagesSentByAProgramActAsKeys)
{
    edit.SetText("abc");
    edit.SetSel(1, 1);
    edit.Perform(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(edit.Text(), "ac");
    edit.Perform(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{2, 2}));
    edit.Perform(WM_CHAR, 8);
    EXPECT_EQ(edit.Text(), "a");
}

TEST_F(Editor, ChangeAndSelectionEventsCanBeMuted)
{
    int changes = 0, selections = 0;
    edit.OnChange = [&] { ++changes; };
    edit.OnSelectionChange = [&] { ++selections; };
    Type(edit, "ab");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(selections, 2);
    const uint32_t saved = edit.SetEventMask(ENM_NONE);
    Type(edit, "c");
    Key(edit, Qt::Key_Home);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(selections, 2);
    edit.SetEventMask(saved);
    Key(edit, Qt::Key_End);
    EXPECT_EQ(selections, 3);
}

TEST_F(Editor, OverwriteModeToggledByInsert)
{
    edit.SetText("abcd");
    edit.SetSel(1, 1);
    Key(edit, Qt::Key_Insert);
    EXPECT_TRUE(edit.Overwrite());
    EXPECT_TRUE(edit.overwriteMode());
    Type(edit, "XY");
    EXPECT_EQ(edit.Text(), "aXYd");
    Key(edit, Qt::Key_Insert);
    Type(edit, "Z");
    EXPECT_EQ(edit.Text(), "aXYZd");
}

TEST_F(Editor, ReadOnlyRefusesTypingImeAndPaste)
{
    edit.SetText("ab");
    edit.SetReadOnly(true);
    edit.SetSel(1, 1);
    Type(edit, "x");
    Ime(edit, QString(), QString::fromUtf8("日"));
    QApplication::clipboard()->setText("pasted");
    Key(edit, Qt::Key_V, Qt::ControlModifier);
    Key(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "ab");
    EXPECT_FALSE(edit.inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(Editor, ClipboardCarriesTextAndRtf)
{
    edit.StreamIn(SF_RTF, "{\\rtf1{\\fonttbl{\\f0 G;}}\\f0 pl\\b ain\\b0  text}");
    edit.SetSel(0, 5);
    Key(edit, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("plain"));
    const QByteArray rtf = copied->data(kRtfMimeType);
    EXPECT_EQ(ReadRtf(rtf.toStdString(), TCharAttrs{}).Text(), "plain");

    edit.SetSel(edit.GetTextLength(), edit.GetTextLength());
    Key(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "plain textplain");
    EXPECT_TRUE(edit.Core().Document().CharAttrs(edit.Core().Document().FormatAt(13)).effects & CFE_BOLD);

    QApplication::clipboard()->setText(QString::fromUtf8("行1\n行2€"));
    Key(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "plain textplain" + "行1\r\n行2?"_sj);

    edit.SetSel(0, 6);
    Key(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("plain "));
    EXPECT_EQ(edit.GetLine(0), "textplain" + "行1"_sj);
}

TEST_F(Editor, DropInsertsAtThePointAndSelectsWhatCame)
{
    edit.show();
    edit.SetText("left right");
    QMimeData mime;
    mime.setText(QString::fromUtf8("[drop€]"));
    const QPoint at = edit.PosFromChar(5) + QPoint(1, 3);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &enter);  // makes the control the drop target
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &drop);
    EXPECT_EQ(edit.Text(), "left [drop?]right");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{5, 12}));
}

// Cut, paste and undo by key are handled inside the control: a hook sees only the key, so
// that a history recording the key does not see the same edit a second time as a message.
TEST_F(Editor, EditingKeysAreTheControlsOwnWorkNotMessagesToItself)
{
    edit.SetText("one two");
    Hook();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        CHARRANGE sel;
        const char* after;
    } cases[] = {
        {Qt::Key_X, Qt::ControlModifier, {0, 4}, "two"},          // "one " to the clipboard
        {Qt::Key_V, Qt::ControlModifier, {3, 3}, "twoone "},
        {Qt::Key_Delete, Qt::ShiftModifier, {0, 3}, "one "},      // cut: "two"
        {Qt::Key_Insert, Qt::ShiftModifier, {4, 4}, "one two"},   // paste
        {Qt::Key_Z, Qt::ControlModifier, {0, 0}, "one "},         // its own undo: the paste
        {Qt::Key_Delete, Qt::ControlModifier, {0, 0}, "one "},    // deletes nothing
        {Qt::Key_Delete, Qt::AltModifier, {0, 0}, "one "},
    };
    for (const Case& c : cases) {
        edit.SetSel(c.sel.cpMin, c.sel.cpMax);
        messages.clear();
        Key(edit, c.key, c.mods);
        EXPECT_EQ(edit.Text(), c.after) << c.key;
        for (uint32_t msg : {WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO})
            EXPECT_EQ(std::count(messages.begin(), messages.end(), msg), 0) << c.key << " sent " << msg;
    }
}

// Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M give the control characters of backspace, tab and line
// breaks; only the keys of their own edit.
TEST_F(Editor, ControlLettersEditNothing)
{
    edit.SetText("abc");
    edit.SetSel(2, 2);
    const std::pair<int, char16_t> keys[] = {{Qt::Key_H, 8}, {Qt::Key_I, 9}, {Qt::Key_J, 10}, {Qt::Key_M, 13}};
    for (const auto& [key, code] : keys)
        Key(edit, key, Qt::ControlModifier, QString(QChar(code)));
    EXPECT_EQ(edit.Text(), "abc");
}

namespace {

// A control that counts every drop as dragged out of itself.
class DragSource : public TRichEdit {
public:
    using TRichEdit::createMimeDataFromSelection;

protected:
    bool DraggedFromHere(const QDropEvent&) const override { return true; }
};

void Drop(TRichEdit& edit, const QMimeData& mime, int at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint point = edit.PosFromChar(at) + QPoint(1, 3);
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(edit.viewport(), &enter);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(edit.viewport(), &drop);
}

} // namespace

// A drop reaches the window procedure as the edits it makes: the source removed by WM_CLEAR
// (a move only), the data pasted by WM_PASTE with a request carrying it.
TEST(EditorDrop, MovesAndCopiesGoThroughMessages)
{
    DragSource edit;
    edit.resize(400, 300);
    edit.show();
    std::vector<TMessage> seen;
    TWndMethod saved = edit.WindowProc;
    edit.WindowProc = [&](TMessage& m) {
        if (m.Msg() == WM_CLEAR || m.Msg() == WM_PASTE)
            seen.push_back(m);
        saved(m);
    };
    edit.SetText("alpha beta gamma");
    edit.SetSel(6, 10);
    std::unique_ptr<QMimeData> mime(edit.createMimeDataFromSelection());
    Drop(edit, *mime, 16);
    EXPECT_EQ(edit.Text(), "alpha  gammabeta");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{12, 16}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Msg(), WM_CLEAR);
    EXPECT_EQ(seen[1].Msg(), WM_PASTE);
    const auto* drop = std::get_if<TDrop>(&seen[1].Request);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->Data, mime.get());

    seen.clear();
    Drop(edit, *mime, 0, Qt::ControlModifier);  // Ctrl: a copy
    EXPECT_EQ(edit.Text(), "betaalpha  gammabeta");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Msg(), WM_PASTE);

    seen.clear();
    edit.SetSel(0, 4);
    Drop(edit, *mime, 2);  // into itself: nothing
    EXPECT_EQ(edit.Text(), "betaalpha  gammabeta");
    EXPECT_TRUE(seen.empty());
}

// The control's own undo takes a move back in one step, and a second undo moves it again.
TEST(EditorDrop, MoveIsOneUndo)
{
    DragSource edit;
    edit.resize(400, 300);
    edit.show();
    edit.SetText("alpha beta gamma");
    edit.SetSel(6, 10);
    std::unique_ptr<QMimeData> mime(edit.createMimeDataFromSelection());
    Drop(edit, *mime, 16);
    ASSERT_EQ(edit.Text(), "alpha  gammabeta");
    edit.Undo();
    EXPECT_EQ(edit.Text(), "alpha beta gamma");
    EXPECT_EQ(Shown(edit), edit.Text());
    edit.Undo();
    EXPECT_EQ(edit.Text(), "alpha  gammabeta");
    EXPECT_EQ(Shown(edit), edit.Text());

    // Moved out from between protected characters: putting it back there is refused, and the
    // whole move stays as it is.
    edit.SetText("a#X#b");
    CHARFORMAT protect;
    protect.dwMask = CFM_PROTECTED;
    protect.dwEffects = CFE_PROTECTED;
    for (int at : {1, 3}) {
        edit.SetSel(at, at + 1);
        edit.SetCharFormat(SCF_SELECTION, protect);
    }
    edit.SetSel(2, 3);
    std::unique_ptr<QMimeData> x(edit.createMimeDataFromSelection());
    Drop(edit, *x, 5);
    ASSERT_EQ(edit.Text(), "a##bX");
    const std::string moved = edit.StreamOut(SF_RTF);
    edit.Undo();
    EXPECT_EQ(edit.StreamOut(SF_RTF), moved);
    EXPECT_EQ(Shown(edit), edit.Text());
    EXPECT_TRUE(edit.CanUndo());
    edit.OnProtectChange = [](int, int) { return true; };
    edit.Undo();
    EXPECT_EQ(edit.Text(), "a#X#b");
}

// Moving text into protected text that refuses it loses nothing.
TEST(EditorDrop, RefusedMoveLeavesTheTextWhereItWas)
{
    DragSource edit;
    edit.resize(400, 300);
    edit.show();
    edit.SetText("keep [locked] move");
    edit.SetSel(5, 13);
    CHARFORMAT protect;
    protect.dwMask = CFM_PROTECTED;
    protect.dwEffects = CFE_PROTECTED;
    edit.SetCharFormat(SCF_SELECTION, protect);
    edit.SetSel(14, 18);
    std::unique_ptr<QMimeData> mime(edit.createMimeDataFromSelection());
    Drop(edit, *mime, 8);  // inside "[locked]": no OnProtectChange, refused
    EXPECT_EQ(edit.Text(), "keep [locked] move");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{14, 18}));
}

TEST_F(Editor, OwnUndoAnswersItsMessages)
{
    Type(edit, "ab");
    EXPECT_FALSE(edit.Core().UndoBufferEmpty());
    EXPECT_EQ(edit.Perform(EM_CANUNDO), 1);
    EXPECT_TRUE(edit.CanUndo());
    for (uint32_t msg : {WM_UNDO, EM_UNDO}) {
        EXPECT_EQ(edit.Perform(msg), 1) << msg;
        EXPECT_EQ(edit.Text(), "") << msg;
        EXPECT_EQ(Shown(edit), "") << msg;
        edit.Undo();
        EXPECT_EQ(edit.Text(), "ab") << msg;
        EXPECT_EQ(Shown(edit), "ab") << msg;
    }
    edit.Perform(EM_EMPTYUNDOBUFFER);
    EXPECT_TRUE(edit.Core().UndoBufferEmpty());
    EXPECT_EQ(edit.Perform(EM_CANUNDO), 0);
    EXPECT_EQ(edit.Perform(WM_UNDO), 0);
    EXPECT_EQ(edit.Text(), "ab");

    edit.SetReadOnly(true);
    Type(edit, "c");
    EXPECT_FALSE(edit.CanUndo());
}

TEST_F(Editor, CtrlZTwiceToggles)
{
    edit.SetText("one");
    edit.SetSel(3, 3);
    Type(edit, " two");
    Key(edit, Qt::Key_Backspace);
    Key(edit, Qt::Key_Backspace);
    Key(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "one two");  // the run of backspaces
    Key(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "one t");
    EXPECT_EQ(Shown(edit), "one t");

    edit.SetSel(1, 1);  // typing elsewhere is a unit of its own
    Type(edit, "xy");
    Key(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "one t");
    Key(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "oxyne t");
    EXPECT_EQ(Shown(edit), edit.Text());
}

TEST_F(Editor, VisibleLineStartsAreTheLineIndexesOfTheVisibleLines)
{
    edit.resize(200, 150);
    edit.show();
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += std::to_string(i) + " a line long enough to be wrapped in a narrow control\r\n";
    edit.SetText(text);
    for (bool wrap : {false, true}) {
        edit.SetWordWrap(wrap);
        for (int scroll : {0, 1, 2}) {
            edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() * scroll / 2);
            const int first = edit.GetFirstVisibleLine();
            for (int count : {0, 3, 1000}) {
                const int next = edit.LineIndex(first + count);
                const CHARRANGE expected{edit.LineIndex(first), next < 0 ? edit.GetTextLength() : next};
                EXPECT_EQ(edit.VisibleLineStarts(count), expected) << wrap << " " << scroll << " " << count;
            }
        }
    }
}

// A line scrolled to the very top is the first visible line, and scrolling on goes from there.
TEST_F(Editor, LineScrollStepsFromTheFirstVisibleLine)
{
    edit.resize(200, 150);
    edit.show();
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    edit.SetText(text);
    for (bool wrap : {false, true}) {
        edit.SetWordWrap(wrap);
        edit.LineScroll(-edit.GetFirstVisibleLine());
        edit.LineScroll(20);
        EXPECT_EQ(edit.GetFirstVisibleLine(), 20) << wrap;
        for (int step = 1; step <= 3; ++step) {
            edit.LineScroll(1);
            EXPECT_EQ(edit.GetFirstVisibleLine(), 20 + step) << wrap;
        }
        edit.LineScroll(-2);
        EXPECT_EQ(edit.GetFirstVisibleLine(), 21) << wrap;
        EXPECT_EQ(edit.VisibleLineStarts(0).cpMin, edit.LineIndex(21)) << wrap;
    }
}

TEST_F(Editor, WrappedLinesAndPoints)
{
    edit.resize(200, 300);
    edit.show();
    std::string longLine;
    for (int i = 0; i < 40; ++i)
        longLine += "日本語 "_sj;
    edit.SetText(longLine + "\r\nshort");
    edit.SetWordWrap(true);
    const int lines = edit.GetLineCount();
    EXPECT_GT(lines, 2);
    for (int line = 0; line < lines; ++line) {
        const int start = edit.LineIndex(line);
        EXPECT_EQ(edit.LineFromChar(start), line) << line;
        EXPECT_EQ(edit.GetLine(line), edit.GetTextRange(start, start + edit.LineLength(start)));
    }
    EXPECT_EQ(edit.GetLine(lines - 1), "short");
    EXPECT_EQ(edit.LineIndex(lines), -1);

    edit.SetWordWrap(false);
    EXPECT_EQ(edit.GetLineCount(), 2);
    EXPECT_EQ(edit.LineIndex(1), static_cast<int>(longLine.size()) + 2);

    for (int pos : {0, 4, 7, 9, static_cast<int>(longLine.size()) + 4}) {
        const QPoint point = edit.PosFromChar(pos) + QPoint(1, 2);
        EXPECT_EQ(edit.CharFromPos(point), pos) << pos;
    }
}

// A whole new text, long or short, after one of the other kind: the scroll bar stays "as needed"
// and shows for the long text only, and the caret put at the end is in view at the right place.
TEST_F(Editor, ANewTextShowsItsEndWithTheScrollBarAsNeeded)
{
    edit.resize(300, 200);
    edit.show();
    std::string longText;
    for (int i = 0; longText.size() < 80 * 1024; ++i)
        longText += std::to_string(i) + " 日本語の行、折り返すほど長い一行 wrapped in the view\r\n"_sj;
    longText += "the last line";
    const std::string shortText = "one\r\ntwo";
    for (bool wrap : {false, true}) {
        edit.SetWordWrap(wrap);
        const std::string* texts[] = {&longText, &shortText, &longText};
        for (const std::string* text : texts) {
            edit.SetText(*text);
            QCoreApplication::sendPostedEvents();
            const bool isLong = text == &longText;
            EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            EXPECT_EQ(edit.verticalScrollBar()->isVisible(), isLong) << wrap << isLong;

            const int end = edit.GetTextLength();
            edit.SetSel(end, end);
            edit.ScrollCaret();
            const QPoint caret = edit.PosFromChar(end);
            EXPECT_TRUE(edit.viewport()->rect().contains(caret)) << wrap << isLong;
            EXPECT_EQ(edit.CharFromPos(caret + QPoint(1, 2)), end) << wrap << isLong;
            EXPECT_EQ(edit.VisibleLineStarts(1000).cpMax, end) << wrap << isLong;
            const int last = edit.LineFromChar(end);
            EXPECT_EQ(edit.GetLine(last), isLong ? "the last line" : "two") << wrap;
            EXPECT_EQ(edit.GetFirstVisibleLine() > 0, isLong) << wrap;
        }
    }
}

// Edits made while the view is held back reach it in one new document at the end: the text, the
// bold run, the paragraph formats and the selection are the core's, as when each edit was shown.
// ScrollCaret inside the hold shows the edits so far and puts the caret in view.
TEST_F(Editor, AHeldViewShowsTheCoresTextOnceReleased)
{
    edit.show();
    std::string longText;
    for (int i = 0; longText.size() < 20 * 1024; ++i)
        longText += std::to_string(i) + " 日本語の行\\par "_sj;
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 " + longText + "\\b end\\b0}";
    struct Case {
        const char* name;
        bool scrollInside;
    };
    const Case cases[] = {{"released at the end", false}, {"scrolled to the caret inside", true}};
    for (const Case& c : cases) {
        edit.SetText("old text");
        const QTextDocument* before = edit.document();
        {
            const TViewUpdate hold(edit);
            edit.SetText("");
            edit.StreamIn(SF_RTF, rtf);
            const int end = edit.GetTextLength();
            edit.SetSel(end - 2, end);
            PARAFORMAT pf;
            pf.dwMask = PFM_ALIGNMENT;
            pf.wAlignment = PFA_CENTER;
            edit.SetParaFormat(pf);
            EXPECT_EQ(edit.document(), before) << c.name;
            EXPECT_EQ(Shown(edit), "old text") << c.name;
            if (c.scrollInside) {
                edit.ScrollCaret();
                EXPECT_NE(edit.document(), before) << c.name;
                EXPECT_TRUE(edit.viewport()->rect().contains(edit.PosFromChar(end - 1))) << c.name;
            }
        }
        EXPECT_EQ(Shown(edit), edit.Text()) << c.name;
        EXPECT_EQ(edit.document()->blockCount(), edit.Core().GetLineCount()) << c.name;
        EXPECT_TRUE(ShownBold(edit, edit.GetTextLength() - 2)) << c.name;
        EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("nd")) << c.name;
        EXPECT_EQ(edit.document()->lastBlock().blockFormat().alignment(), Qt::Alignment(Qt::AlignHCenter)) << c.name;
        EXPECT_EQ(edit.document()->firstBlock().blockFormat().alignment(), Qt::AlignLeft | Qt::AlignAbsolute) << c.name;
        // Released, the view follows each edit again.
        edit.SetSel(0, 0);
        edit.SetSelText("x");
        EXPECT_EQ(Shown(edit), edit.Text()) << c.name;
    }
}

TEST_F(Editor, ParagraphFormatsReachTheView)
{
    edit.SetText("a\r\nb");
    edit.SetSel(0, 0);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT | PFM_NUMBERING | PFM_STARTINDENT;
    pf.wAlignment = PFA_CENTER;
    pf.wNumbering = PFN_BULLET;
    pf.dxStartIndent = 1440;
    edit.SetParaFormat(pf);
    const QTextBlock first = edit.document()->firstBlock();
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_NE(first.textList(), nullptr);
    // The bullet stands at the start indent, the text behind it.
    const double frameLeft = edit.document()->rootFrame()->frameFormat().leftMargin();
    EXPECT_NEAR(edit.BulletRect(0).left() - frameLeft, edit.logicalDpiX(), 0.5);
    EXPECT_GT(first.blockFormat().leftMargin(), edit.logicalDpiX());
    EXPECT_EQ(first.next().textList(), nullptr);
    pf.wNumbering = 0;
    edit.SetParaFormat(pf);
    EXPECT_EQ(edit.document()->firstBlock().textList(), nullptr);
    EXPECT_NEAR(edit.document()->firstBlock().blockFormat().leftMargin(), edit.logicalDpiX(), 0.5);
}

// A loaded text is shown with each paragraph in its own format: a format never carries over to
// the paragraph after it, an empty paragraph keeps the size of its mark, a bullet belongs to its
// paragraph alone.
TEST_F(Editor, ALoadedTextShowsEachParagraphInItsFormat)
{
    struct Para {
        const char* name;
        Qt::Alignment alignment;
        double leftInches;
        bool bullet;
        int tabs;
        double emptyMarkPoints;  // 0: a paragraph with text
    };
    const Para expected[] = {
        {"centred", Qt::AlignHCenter, 0, false, 0, 0},
        {"indented", Qt::AlignLeft | Qt::AlignAbsolute, 1, false, 2, 0},
        {"bullet", Qt::AlignLeft | Qt::AlignAbsolute, 0, true, 0, 0},
        {"after the bullet", Qt::AlignRight | Qt::AlignAbsolute, 0, false, 0, 0},
        {"empty and large", Qt::AlignLeft | Qt::AlignAbsolute, 0, false, 0, 20},
        {"plain", Qt::AlignLeft | Qt::AlignAbsolute, 0, false, 0, 0},
    };
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0\\fs18 "
                            "\\qc centred\\par\\pard\\li1440\\tx2880\\tx4320 indented\\par"
                            "\\pard{\\pntext *\\tab}{\\*\\pn\\pnlvlblt}bullet\\par"
                            "\\pard\\qr after\\b  the\\b0  bullet\\par"
                            "\\pard\\fs40\\par\\fs18 plain}";
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        if (shown)
            edit.show();
        edit.StreamIn(SF_RTF, rtf);
        ASSERT_EQ(edit.document()->blockCount(), static_cast<int>(std::size(expected)));
        EXPECT_EQ(Shown(edit), edit.Text());
        QTextBlock block = edit.document()->firstBlock();
        for (const Para& p : expected) {
            SCOPED_TRACE(p.name);
            const QTextBlockFormat format = block.blockFormat();
            EXPECT_EQ(format.alignment() & Qt::AlignHorizontal_Mask, p.alignment);
            if (p.bullet) {
                // The start indent is where the bullet stands.
                const double frameLeft = edit.document()->rootFrame()->frameFormat().leftMargin();
                EXPECT_NEAR(edit.BulletRect(static_cast<size_t>(block.blockNumber())).left() - frameLeft,
                            p.leftInches * edit.logicalDpiX(), 0.5);
            } else {
                EXPECT_NEAR(format.leftMargin(), p.leftInches * edit.logicalDpiX(), 0.5);
            }
            EXPECT_EQ(block.textList() != nullptr, p.bullet);
            EXPECT_EQ(format.tabPositions().size(), p.tabs);
            if (p.emptyMarkPoints > 0) {
                EXPECT_TRUE(block.text().isEmpty());
                EXPECT_DOUBLE_EQ(block.charFormat().fontPointSize(), p.emptyMarkPoints);
            }
            block = block.next();
        }
        EXPECT_TRUE(ShownBold(edit, static_cast<int>(edit.Text().find("the"))));
        EXPECT_FALSE(ShownBold(edit, static_cast<int>(edit.Text().find("bullet\r\n\r\n"))));
    }
}

// Runs of one character format that go on over several paragraphs of one paragraph format:
// each paragraph still gets its own block in its paragraph's format, and a new block takes the
// character format of the text before it (what typing at its start would carry over), a block
// after an empty paragraph that of the empty paragraph's mark.
TEST_F(Editor, ALoadedTextKeepsBlocksAndFormatsWhereRunsCrossParagraphs)
{
    struct Block {
        const char* text;
        bool centred;
        bool bold;         // the block's text
        bool carriedBold;  // the block's own character format
    };
    const Block expected[] = {
        {"one", false, false, false},  {"two", false, false, false}, {"three", false, true, false},
        {"four", false, true, true},   {"five", true, false, true},  {"six", true, false, false},
        {"", false, false, false},     {"seven", false, false, false},
    };
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0\\fs18 one\\par two\\par "
                            "\\b three\\par four\\b0\\par\\qc five\\par six\\par\\pard\\par seven}";
    edit.StreamIn(SF_RTF, rtf);
    ASSERT_EQ(edit.document()->blockCount(), static_cast<int>(std::size(expected)));
    EXPECT_EQ(Shown(edit), edit.Text());
    QTextBlock block = edit.document()->firstBlock();
    for (const Block& b : expected) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(block.text(), QString::fromLatin1(b.text));
        EXPECT_EQ((block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter, b.centred);
        if (*b.text != '\0') {
            EXPECT_EQ(ShownBold(edit, static_cast<int>(edit.Text().find(b.text))), b.bold);
        }
        EXPECT_EQ(block.charFormat().fontWeight() == QFont::Bold, b.carriedBold);
        block = block.next();
    }
}

// A long text is shown first as far as it fills the view, and whole once the events waiting
// are handled. Whatever reaches past that start (a query, the selection, a change, a key, a
// taller window) finds the whole text at once, with the answer the whole text gives.
TEST_F(Editor, ALongTextReachesPastItsFirstScreenAtOnce)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + " " + "日本語の文、折り返すほどの長さ"_sj + "\r\n";
    const int end = static_cast<int>(text.size());
    edit.show();
    const auto whole = [&] { return edit.document()->characterCount() == edit.Core().Document().ByteToChar(end) + 1; };
    const auto idle = [&] {
        for (int i = 0; i < 100 && !whole(); ++i)
            QCoreApplication::processEvents();
    };
    struct Case {
        const char* name;
        std::function<int()> act;
    };
    const Case cases[] = {
        {"line count", [&] { return edit.GetLineCount(); }},
        {"line of the end", [&] { return edit.LineFromChar(end); }},
        {"start of a line far down", [&] { return edit.LineIndex(2990); }},
        {"point near the end", [&] { return edit.PosFromChar(end - 4).y(); }},
        {"caret at the end", [&] {
             edit.SetSel(end, end);
             return edit.textCursor().position();
         }},
        {"typed at the start", [&] {
             edit.SetSel(0, 0);
             edit.SetSelText("x");
             return static_cast<int>(Shown(edit) == edit.Text());
         }},
        {"typed at the end", [&] {
             edit.SetSel(end, end);
             edit.SetSelText("x");
             return static_cast<int>(Shown(edit) == edit.Text());
         }},
        {"Ctrl+End", [&] {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
             QApplication::sendEvent(&edit, &press);
             return edit.textCursor().position();
         }},
        {"made taller", [&] {
             edit.resize(400, 4000);
             return static_cast<int>(whole());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.resize(400, 300);
        edit.SetText(text);
        idle();
        ASSERT_TRUE(whole());
        EXPECT_EQ(Shown(edit), edit.Text());
        const int expected = c.act();

        edit.resize(400, 300);
        edit.SetText(text);
        ASSERT_FALSE(whole()) << "the view holds only the start at first";
        EXPECT_EQ(c.act(), expected);
    }
}

// The first screen of a long text looks as it does once the whole text is shown, and its
// scroll bar has about the range of the whole text's.
TEST_F(Editor, TheFirstScreenOfALongTextIsTheScreenOfTheWholeText)
{
    for (const int lines : {1600, 6000}) {
        SCOPED_TRACE(lines);
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "\t" + std::to_string(i) + " " + "日本語の文、折り返すほどの長さの一行です"_sj + "\r\n";
        // Without the focus no caret blinks in the pictures.
        edit.setFocusPolicy(Qt::NoFocus);
        edit.show();
        edit.SetText(text);
        QCoreApplication::sendPostedEvents();
        const int first = edit.document()->characterCount();
        const QImage start = edit.viewport()->grab().toImage();
        const int startRange = edit.verticalScrollBar()->maximum();
        for (int i = 0; i < 100 && edit.document()->characterCount() == first; ++i)
            QCoreApplication::processEvents();
        ASSERT_GT(edit.document()->characterCount(), first);
        EXPECT_EQ(Shown(edit), edit.Text());
        EXPECT_EQ(edit.viewport()->grab().toImage(), start);
        const int range = edit.verticalScrollBar()->maximum();
        EXPECT_GT(startRange, range / 2);
        EXPECT_LT(startRange, range * 2);
    }
}

TEST_F(Editor, PostedMessagesArriveAfterTheCurrentEvents)
{
    Hook();
    edit.PostMessage(WM_APP + 1, 7, 9);
    EXPECT_TRUE(messages.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, (std::vector<uint32_t>{WM_APP + 1}));
}

TEST_F(Editor, StreamOutReadsBackAsTheEditorsText)
{
    Type(edit, "line");
    Key(edit, Qt::Key_Return);
    Ime(edit, QString(), QString::fromUtf8("日本語とｶﾀｶﾅ"));
    edit.SetSel(0, 4);
    edit.SetCharFormat(SCF_SELECTION, Bold());
    edit.SetSel(edit.GetTextLength(), edit.GetTextLength());
    Key(edit, Qt::Key_Return);
    Key(edit, Qt::Key_Tab);
    Type(edit, "{x}\\");
    const std::string rtf = edit.StreamOut(SF_RTF);
    TRichEdit other;
    other.StreamIn(SF_RTF, rtf);
    EXPECT_EQ(other.Text(), edit.Text());
    EXPECT_EQ(other.StreamOut(SF_RTF), rtf);
}
