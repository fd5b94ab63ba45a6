// The keystroke recorder on live widgets, offscreen: what typing into a control records, and what
// playing it back sends, with the modifier states of the recording and nothing else.
#include "automation/KeyMacro.h"

#include "platform/win/Codepage932.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// A control that keeps what reaches it: key presses as "key/modifiers/text", committed input.
class TProbe : public QWidget {
public:
    // One entry for each event, in order of arrival; Ctrl+C, for example, gives "67/C/" followed
    // by the character 3.
    std::vector<std::string> seen;
    // Runs inside the key press, after it is logged, so a test can call the macro in the middle of
    // a replay.
    std::function<void()> onKey;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        std::string mods;
        if (e->modifiers() & Qt::ShiftModifier)
            mods += "S";
        if (e->modifiers() & Qt::ControlModifier)
            mods += "C";
        if (e->modifiers() & Qt::AltModifier)
            mods += "A";
        seen.push_back(std::to_string(e->key()) + "/" + mods + "/" + e->text().toStdString());
        if (onKey)
            onKey();
    }
    // Preedit text is not logged; an event without a commit string would still leave a bare
    // "ime:".
    void inputMethodEvent(QInputMethodEvent* e) override { seen.push_back("ime:" + e->commitString().toStdString()); }
};

// Gives each test its own line edit in an active window, with an idle macro already attached to
// it.
class KeyMacroEvents : public testing::Test {
protected:
    void SetUp() override
    {
        edit.show();
        QApplication::setActiveWindow(&edit);
        // Window shortcuts fire only in the active window, so the shortcut test depends on this
        // wait. A failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        macro.SetControl(&edit);
    }
    // Delivers text as an input method does, without any key press. sendEvent returns after
    // delivery, so the event can live on the stack.
    void Commit(QWidget& target, const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&target, &event);
    }

    QLineEdit edit;
    // Declared after edit and so destroyed before it: the macro never outlives the fixture's
    // control.
    TKeyMacro macro;
};

std::vector<uint32_t> Messages(const TKeyMacroDataList& records)
{
    std::vector<uint32_t> messages;
    for (const TKeyMacroData& r : records)
        messages.push_back(r.Msg);
    return messages;
}

} // namespace

TEST_F(KeyMacroEvents, TypingRecordsKeyDownsAndTheirCharactersWithTheModifiersHeld)
{
    macro.StartRecording();
    ASSERT_EQ(macro.State(), TKeyMacro::ksRecording);
    QTest::keyClick(&edit, Qt::Key_A);
    // あ is recorded by its code page 932 code, 0x82A0, which is the 33440 expected below.
    Commit(edit, QString::fromUtf8("あ"));
    // The text is passed explicitly so that the recorded character is the capital, 66.
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_B, QStringLiteral("B"), Qt::ShiftModifier);
    // An arrow key yields no text, so a key-down is recorded with no character after it. Releases
    // leave no record for any of these keys.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ControlModifier);
    macro.StopRecording();
    EXPECT_EQ(macro.State(), TKeyMacro::ksReady);

    // The modifier keys are keys of their own, pressed before the key they modify.
    const std::string expected =
        "CN_KEYDOWN: 48384, CharCode: 65, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0\r\n"
        "CN_CHAR: 48386, CharCode: 97, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // a\r\n"
        "WM_IME_CHAR: 646, CharCode: 33440, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // "
        + "あ"_sj + "\r\n"
        "CN_KEYDOWN: 48384, CharCode: 16, KeyData: 1, Shift: 128, Ctrl: 0, Alt: 0\r\n"
        "CN_KEYDOWN: 48384, CharCode: 66, KeyData: 1, Shift: 128, Ctrl: 0, Alt: 0\r\n"
        "CN_CHAR: 48386, CharCode: 66, KeyData: 1, Shift: 128, Ctrl: 0, Alt: 0 // B\r\n"
        "CN_KEYDOWN: 48384, CharCode: 17, KeyData: 1, Shift: 0, Ctrl: 128, Alt: 0\r\n"
        "CN_KEYDOWN: 48384, CharCode: 37, KeyData: 1, Shift: 0, Ctrl: 128, Alt: 0\r\n";
    EXPECT_EQ(macro.WriteData(), expected);
    // Keys after the stop go unrecorded.
    QTest::keyClick(&edit, Qt::Key_C);
    EXPECT_EQ(macro.Records().size(), 8u);
}

TEST_F(KeyMacroEvents, PlayingGivesTheControlTheSameTextAgain)
{
    macro.StartRecording();
    QTest::keyClicks(&edit, "ab");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, 'C');
    Commit(edit, QString::fromUtf8("漢字"));
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_X);
    macro.StopRecording();
    const QString typed = edit.text();
    // Step by step: "ab", "a" after Backspace, "aC", "aC漢字", then Home puts the x in front.
    EXPECT_EQ(typed, QString::fromUtf8("xaC漢字"));

    // Clearing the widget directly involves no keys, so whatever text appears next comes from the
    // replay alone.
    edit.clear();
    macro.Play();
    // Checked with no event loop in between: Play has sent everything by the time it returns.
    EXPECT_EQ(edit.text(), typed);
    EXPECT_EQ(macro.State(), TKeyMacro::ksReady);
    // A loaded copy of the recording plays the same.
    TKeyMacro loaded;
    ASSERT_TRUE(loaded.ReadData(macro.WriteData()));
    // Attaching a control after loading keeps the loaded records, so ReadData may come first.
    loaded.SetControl(&edit);
    edit.clear();
    loaded.Play();
    EXPECT_EQ(edit.text(), typed);
}

TEST_F(KeyMacroEvents, ModifiersComeFromTheRecordNotFromTheKeyboard)
{
    TProbe probe;
    // No key is held during this test, so the modifiers seen can only come from the records. Shift
    // 129 counts as held just like 128, and the note after "//" may be left out, as in the last
    // record.
    ASSERT_TRUE(macro.ReadData("CN_CHAR: 48386, CharCode: 120, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // x\r\n"
                               "CN_KEYDOWN: 48384, CharCode: 67, KeyData: 1, Shift: 0, Ctrl: 128, Alt: 0\r\n"
                               "CN_CHAR: 48386, CharCode: 3, KeyData: 1, Shift: 0, Ctrl: 128, Alt: 0 // #3\r\n"
                               "CN_KEYDOWN: 48384, CharCode: 46, KeyData: 1, Shift: 129, Ctrl: 0, Alt: 128\r\n"
                               "WM_IME_CHAR: 646, CharCode: 33440, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0\r\n"));
    macro.SetControl(&probe);
    macro.Play();
    // A key-down and the characters after it are one key press; a character alone is one too.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{std::to_string(Qt::Key_X) + "//x",
                                                    std::to_string(Qt::Key_C) + "/C/\x03",
                                                    std::to_string(Qt::Key_Delete) + "/SA/", "ime:あ"}));
}

// Qt first offers a key as a ShortcutOverride event and sends the key press only if no shortcut
// takes it. Ctrl+K therefore never reaches the edit as a press, while Z comes by in both forms;
// each must be recorded exactly once.
TEST_F(KeyMacroEvents, ShortCutKeysAreRecordedOnceWhetherTheControlTakesThemOrNot)
{
    // The window's shortcut for Ctrl+K takes the key from the line edit.
    int triggered = 0;
    QAction shortcut(&edit);
    shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    edit.addAction(&shortcut);
    QObject::connect(&shortcut, &QAction::triggered, [&triggered] { ++triggered; });
    macro.StartRecording();
    QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Z);
    macro.StopRecording();
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(edit.text(), "z");
    std::vector<uint16_t> codes;
    for (const TKeyMacroData& r : macro.Records())
        codes.push_back(r.CharCode);
    // The Ctrl key, then a key-down and a character for each letter. The shortcut key has its pair
    // although the edit never received it.
    EXPECT_EQ(codes, (std::vector<uint16_t>{0x11, 'K', 'k', 'Z', 'z'}));  // the test keyboard types "k"
    // Played back, the shortcut runs again and the letter is typed again.
    macro.Play();
    EXPECT_EQ(triggered, 2);
    // The edit was not cleared before the replay, so the second z joins the first.
    EXPECT_EQ(edit.text(), "zz");
}

TEST_F(KeyMacroEvents, PlayingNeedsAReadyRecordingAndStopsWhenAsked)
{
    // This probe dies before the fixture's macro, which forgets a control that is destroyed, as
    // the last test checks.
    TProbe probe;
    macro.SetControl(&probe);
    macro.Play();  // idle: nothing
    EXPECT_TRUE(probe.seen.empty());
    // Empty text loads successfully and makes the macro ready with no records.
    ASSERT_TRUE(macro.ReadData(""));
    macro.Play();  // ready, but nothing recorded
    EXPECT_EQ(macro.State(), TKeyMacro::ksReady);

    ASSERT_TRUE(macro.ReadData("CN_CHAR: 48386, CharCode: 97, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0\r\n"
                               "CN_CHAR: 48386, CharCode: 98, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0\r\n"));
    std::vector<int> states;
    // Set after loading, so that only the changes made by the replay are collected.
    macro.OnChange = [&states](TKeyMacro& sender) { states.push_back(sender.State()); };
    probe.onKey = [this] {
        EXPECT_EQ(macro.State(), TKeyMacro::ksPlaying);
        // A nested replay would send further keys to the probe and add states to the list checked
        // below.
        macro.Play();  // no second replay inside the first
        // Takes effect between key presses: the "a" being delivered is complete and the "b" is not
        // sent.
        macro.StopPlaying();
    };
    macro.Play();
    EXPECT_EQ(probe.seen.size(), 1u);
    EXPECT_EQ(macro.State(), TKeyMacro::ksReady);
    EXPECT_EQ(states, (std::vector<int>{TKeyMacro::ksPlaying, TKeyMacro::ksReady}));
}

TEST_F(KeyMacroEvents, TheRecordingFollowsItsControlAndEndsWithoutOne)
{
    QLineEdit other;
    macro.StartRecording();
    QTest::keyClick(&edit, Qt::Key_A);
    // Changing the control during a recording keeps both the state and the two records made so
    // far.
    macro.SetControl(&other);
    QTest::keyClick(&edit, Qt::Key_B);  // no longer watched
    QTest::keyClick(&other, Qt::Key_C);
    EXPECT_EQ(Messages(macro.Records()),
              (std::vector<uint32_t>{kKeyMacroKeyDown, kKeyMacroChar, kKeyMacroKeyDown, kKeyMacroChar}));
    // The fourth record belongs to the C typed into the other edit, which shows that the B sent to
    // the first one left nothing.
    EXPECT_EQ(macro.Records()[3].CharCode, 'c');
    macro.StartRecording();  // already recording: nothing
    EXPECT_EQ(macro.Records().size(), 4u);

    // Unlike StopRecording, which leaves a ready recording, detaching ends in the idle state and
    // drops the records.
    macro.SetControl(nullptr);
    EXPECT_EQ(macro.State(), TKeyMacro::ksIdle);
    EXPECT_TRUE(macro.Records().empty());
    QTest::keyClick(&other, Qt::Key_D);
    EXPECT_TRUE(macro.Records().empty());
    macro.StartRecording();  // no control: nothing
    EXPECT_EQ(macro.State(), TKeyMacro::ksIdle);

    // A control that goes away while recorded is forgotten.
    {
        // The inner scope destroys the edit while the macro is still recording it.
        QLineEdit gone;
        macro.SetControl(&gone);
        macro.StartRecording();
        QTest::keyClick(&gone, Qt::Key_E);
    }
    EXPECT_EQ(macro.Control(), nullptr);
    macro.StopRecording();
    // Losing the control this way differs from SetControl(nullptr): the recording can still be
    // stopped normally, and the key-down and character of E are kept.
    EXPECT_EQ(macro.State(), TKeyMacro::ksReady);
    EXPECT_EQ(macro.Records().size(), 2u);
}
