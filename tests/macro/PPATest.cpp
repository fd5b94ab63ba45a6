/*
 * Runs short Pascal-like scripts through the macro interpreter and compares what they print, or
 * the failure they end in, with text written out by hand. Plain language rules sit in tables that
 * go through one shared interpreter, while tests of the host's side build their own and hook its
 * callbacks. A script reaches the outside through those callbacks or through the fake system, and
 * both leave records that are checked after the run. Variables and registered routines last for
 * one run, but declarations, objects and limits stay with the interpreter, so the order of runs
 * inside a test matters.
 */
#include "PPATestSupport.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace orrelin;
using testsupport::Failure;
using testsupport::PPAHarness;
using win::literals::operator""_sj;

namespace {

// One script with its complete result. Output printed before a failure belongs to the expected
// text too, so a case that prints a and then fails reads "a\n!" followed by the message.
struct Case {
    const char* script;
    std::string expected;  // the lines Say wrote, or "!" and the failure's message
};

// The cases share one harness, so a failed script must leave the interpreter fit to run the next
// one. A mismatch is reported with the script's text and the loop goes on, so one broken rule does
// not hide the others.
void RunCases(const std::vector<Case>& cases)
{
    PPAHarness h;
    for (const Case& c : cases)
        EXPECT_EQ(h.Run(c.script), c.expected) << c.script;
}

} // namespace

// The argument of IntToStr is evaluated as an integer. '12' + '3' is joined first and then
// converted, giving 123, and text that is no number counts as -1, which is also the value of true.
// The first operand settles how the rest is read: 1.5 * 2 gives 3, but 2 * 1.5 breaks the grammar
// at 1.5. Arithmetic wraps in 64 bits, so the largest integer plus 1 is the smallest one, while a
// literal too long for 64 bits reads as 0.
TEST(PPAExpressions, IntegerContext)
{
    // Precedence shows in the numbers. not 1 + 1 is (not 1) + 1 = -2 + 1 = -1, not the -3 of not
    // 2. A leading minus is applied last, so -1 shr 60 is -(1 shr 60) = 0, while $FFFFFFFFFFFFFFFF
    // shr 60 is 15. 6 and 3 or 8 xor 1 goes 2, 10, 11. 1 < 2 = -1 runs left to right: the first
    // comparison gives -1, which equals -1. A shift by 70 clears the value, but a shift by 256
    // leaves it as it is.
    RunCases({
        {"Say(IntToStr('12' + '3'))", "123\n"},
        {"Say(IntToStr('abc'))", "-1\n"},
        {"Say(IntToStr(1 = 1))", "-1\n"},
        {"Say(IntToStr(not 0))", "-1\n"},
        {"Say(IntToStr(not 1 + 1))", "-1\n"},
        {"Say(IntToStr(7 div -2)); Say(IntToStr(7 mod -2)); Say(IntToStr(-7 mod 2))", "-3\n1\n-1\n"},
        {"Say(IntToStr(1 shl 70)); Say(IntToStr(1 shl 256)); Say(IntToStr($FFFFFFFFFFFFFFFF shr 60)); Say(IntToStr(-1 shr 60))", "0\n1\n15\n0\n"},
        {"Say(IntToStr(1.5 * 2))", "3\n"},
        {"Say(IntToStr(2 * 1.5))", Failure("文法エラーです[%s]", "1.5")},
        {"Say(IntToStr(2 + 3 * 4 - (1 + 1)))", "12\n"},
        {"Say(IntToStr(6 and 3 or 8 xor 1))", "11\n"},
        {"Say(IntToStr($FF + $10))", "271\n"},
        {"Say(IntToStr($FFFFFFFFFFFFFFFF))", "-1\n"},
        {"Say(IntToStr(99999999999999999999))", "0\n"},
        {"Say(IntToStr(9223372036854775807 + 1))", "-9223372036854775808\n"},
        {"Say(IntToStr((-9223372036854775807 - 1) div -1))", "-9223372036854775808\n"},
        {"Say(IntToStr(('5')))", "5\n"},
        {"Say(IntToStr(1 < 2 = -1))", "-1\n"},
        {"Say(IntToStr((1 + 2))", Failure("文法エラーです[%s]", ")")},
        {"Say(IntToStr((1 + 2 3)))", Failure("右括弧がありません")},
        {"Say(IntToStr(1 div 0))", Failure("0 による除算")},
        {"Say(IntToStr(1 mod 0))", Failure("0 による除算")},
        {"Say(IntToStr())", Failure("文法エラーです[%s]", ")")},
        {"Say(IntToStr(Nope))", Failure("変数または関数は定義されていません[%s]", "Nope")},
        {"Say(IntToStr(Say))", Failure("変数または関数は定義されていません[%s]", "Say")},
        {"Say(IntToStr(1 + Nil))", Failure("変数の型が違います[%s]", "Nil")},
        {"Say(IntToStr(1 + Trim('')))", Failure("関数の戻り値の型が違います[%s]", "Trim")},
    });
}

// The type of the target decides how an expression is read. Assigned to a Real, $10 is 0 although
// the integer reading is 16, and the bracketed text 'x' counts as -1, so doubling it gives -2.
// Division by zero, 0 / 0 and overflow each have their own message and must not end up as an
// infinity in the variable.
TEST(PPAExpressions, RealAndStringContexts)
{
    // String comparison tells capitals from small letters and yields "-1" or "0" as text. Quoted
    // parts and # codes standing side by side join without a plus. A code above 255 adds nothing,
    // so #300 and #$1FF vanish between x and y. A number after a plus is refused, because the
    // first operand has made the expression a string.
    RunCases({
        {"VAR r: Real; BEGIN r := 10 / 4; Say(FloatToStr(r)) END.", "2.5\n"},
        {"VAR r: Real; BEGIN r := $10; Say(FloatToStr(r)) END.", "0\n"},
        {"VAR r: Real; BEGIN r := 1.5e3 + 2; Say(FloatToStr(r)) END.", "1502\n"},
        {"VAR r: Real; BEGIN r := ('2.5') * 2; Say(FloatToStr(r)) END.", "5\n"},
        {"VAR r: Real; BEGIN r := ('x') * 2; Say(FloatToStr(r)) END.", "-2\n"},
        {"VAR r: Real; BEGIN r := 1 < 2; Say(FloatToStr(r)) END.", "-1\n"},
        {"VAR r: Real; BEGIN r := 1 / 0 END.", Failure("浮動小数点数の 0 による除算")},
        {"VAR r: Real; BEGIN r := 0 / 0 END.", Failure("無効な浮動小数点演算")},
        {"VAR r: Real; BEGIN r := 1e300 * 1e300 END.", Failure("浮動小数点オーバーフロー")},
        {"Say('A' < 'a'); Say('b' < 'a'); Say('abc' = 'abc')", "-1\n0\n-1\n"},
        {"Say(IntToStr('A' < 'a'))", "-1\n"},
        {"Say('a' #13#10 'b' + #$41 + #0065 + 'It''s')", "a\r\nb" "A" "\x06" "It's\n"},
        {"Say('x' + #300 + #$1FF + 'y')", "xy\n"},
        {"Say(#)", Failure("'%s' は有効な整数値ではありません", "")},
        {"Say('a' + 1)", Failure("文法エラーです[%s]", "1")},
        {"Say(('a' + 'b')", Failure("文法エラーです[%s]", ")")},
        {"Say(('a' + 'b' 'c')", Failure("文法エラーです[%s]", ")")},
        {"Say(('a' 1))", Failure("右括弧がありません")},
    });
}

// Positions count from 1, and each routine treats one out of range in its own way. Copy moves a
// start of 0 to 1 and keeps the full count, giving ab; Delete leaves the text alone for position
// 0; Insert moves the position to the nearest end. A count beyond the end stops at the end, and a
// negative one copies nothing.
TEST(PPABuiltIns, StringsAndNumbers)
{
    // StrToInt answers 0 for text it cannot read, unlike the -1 of an integer expression, so the
    // sum is 42 + 16 + 0 = 58. Round takes a half to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4. Trunc and Int cut toward zero, and Trunc fails when the result does not fit. An empty
    // search text is found nowhere, so Pos gives 0.
    RunCases({
        {"Say(Copy('abc', 0, 2)); Say(Copy('abc', 2, 99)); Say(Copy('abc', 4, 1) + '|' + Copy('abc', 1, -1))",
         "ab\nbc\n|\n"},
        {"Say(Delete('abcdef', 2, 3)); Say(Delete('abc', 0, 1)); Say(Delete('abc', 3, 9))", "aef\nabc\nab\n"},
        {"Say(Insert('XY', 'abc', 2)); Say(Insert('XY', 'abc', -5)); Say(Insert('XY', 'abc', 99))",
         "aXYbc\nXYabc\nabcXY\n"},
        {"Say(IntToStr(Length('abc') + Length('')))", "3\n"},
        {"Say(IntToStr(Pos('bc', 'abcbc'))); Say(IntToStr(Pos('', 'abc'))); Say(IntToStr(Pos('x', 'abc')))",
         "2\n0\n0\n"},
        {"Say(Trim('  a b  ') + '|' + TrimLeft('  a ') + '|' + TrimRight(' a  ') + '|')", "a b|a | a|\n"},
        {"Say(UpperCase('abcXyz') + LowerCase('ABC'))", "ABCXYZabc\n"},
        {"Say(IntToStr(StrToInt(' 42') + StrToInt('$10') + StrToInt('x')))", "58\n"},
        {"Say(FloatToStr(StrToFloat('2.25')) + ' ' + FloatToStr(StrToFloat('x')))", "2.25 0\n"},
        {"Say(IntToStr(Trunc(-2.7)) + ' ' + IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Round(-2.5)))",
         "-2 2 4 -2\n"},
        {"Say(FloatToStr(Frac(-2.75)) + ' ' + FloatToStr(Int(-2.75)))", "-0.75 -2\n"},
        {"Say(IntToStr(Trunc(1e30)))", Failure("無効な浮動小数点演算")},
        {"Say(IntToStr(CompareStr('a', 'b') < 0))", "-1\n"},
        {"Say(Copy('abcdef', 2, Length(Copy('abcdef', 2, 3))))", "bcd\n"},
        {"Say(IntToStr(IntToPtr(1)))", Failure("未宣言の組み込み関数です[%s]", ")")},
        {"Say(PtrToStr(1))", Failure("未宣言の組み込み関数です[%s]", ")")},
        {"Say(Copy('abc', 1))", Failure("文法エラーです[%s]", ")")},
        {"Say(Copy('abc', 1, 2, 3))", Failure("文法エラーです[%s]", ",")},
        {"Say Copy('abc', 1, 2)", Failure("文法エラーです[%s]", "Copy")},
    });
}

// The result counts bytes, so the match behind the two-byte character is at 3. The C++ literal is
// split after \x83 because a hex escape takes in every hex digit that follows, and the letters A
// would become part of it.
TEST(PPABuiltIns, PosNeverMatchesAtATrailByte)
{
    PPAHarness h;
    // "ア" is 0x83 0x41: the "A" at its trail byte is no match; the one after it is.
    h.ppa.Source().SetText("Say(IntToStr(Pos('A', '\x83" "AA')))");
    h.ppa.Execute();
    EXPECT_EQ(h.output, "3\n");
}

// Each built-in must reach the system with its arguments already converted, and the system's
// answer must come back as the script's value. The answers are fixed by the fake, so the records
// show what was asked and the output shows what was returned.
TEST(PPABuiltIns, TheOutsideWorldThroughTheSystem)
{
    PPAHarness h;
    // The symbol is added in capitals and asked for in mixed case at the end of the test, so the
    // lookup must ignore case.
    h.ppa.Define().Add("ORRELIN3");
    // The third argument tells whether to wait: -1, the script's true, waits and gets the fake's
    // 3, while 1 starts the program without waiting and gets -1.
    EXPECT_EQ(h.Run("Say(IntToStr(Exec('/bin/prog', 'a b', 1))); Say(IntToStr(Exec('/bin/prog', '', -1)))"),
              "-1\n3\n");
    EXPECT_EQ(h.system.started, (std::vector<std::string>{"/bin/prog|a b|nowait", "/bin/prog||wait"}));
    EXPECT_EQ(h.Run("Say(InputBox('C', 'P', 'D')); Say(IntToStr(MessageBox('T', 'C', $24)))"), "answer\n6\n");
    EXPECT_EQ(h.system.asked, (std::vector<std::string>{"C|P|D", "T|C|36"}));
    // A negative time never reaches the system. The time is cut to 32 bits, so $100000010 arrives
    // as $10, which is 16, and the record holds 15 and 16.
    EXPECT_EQ(h.Run("Sleep(15); Sleep(-1); Sleep($100000010)"), "");
    EXPECT_EQ(h.system.slept, (std::vector<int64_t>{15, 16}));
    EXPECT_EQ(h.Run("Say(IntToStr(IsDefine('Orrelin3')))"), "-1\n");
}

// Pause keeps the run inside the wait until a handler called from there resumes or stops it.
// Resuming goes on with the next statement, while stopping ends the run without a message.
TEST(PPABuiltIns, PauseWaitsUntilResumedOrStopped)
{
    PPAHarness h;
    int turns = 0;
    // The handler is also called for the messages let through between statements, so it checks
    // Paused first and counts just the turns of the wait itself.
    h.system.onMessages = [&] {
        if (h.ppa.Paused() && ++turns == 3)
            h.ppa.Resume();
    };
    EXPECT_EQ(h.Run("Say('a'); Pause; Say('b')"), "a\nb\n");
    // Resume is called on the third turn, so exactly three waits show that the loop looks at the
    // state after each one and does not wait once more.
    EXPECT_EQ(h.system.waits, 3);

    bool fired = false;
    h.ppa.PauseProc = [&] { fired = true; };
    h.system.onMessages = [&] {
        if (h.ppa.Paused())
            h.ppa.Stop();
    };
    // The output has no "!", because a run ended by Stop is not a failure. Say('b') must not have
    // run.
    EXPECT_EQ(h.Run("Say('a'); Pause; Say('b')"), "a\n");
    EXPECT_TRUE(fired);
    EXPECT_TRUE(h.ppa.Stopped());
}

// Esc during a wait: the host's stop question is asked while the script waits, and a Yes ends
// the wait and the run with the host's message, as it does between statements.
TEST(PPABuiltIns, AWaitEndsWhenTheHostSaysTheUserStoppedTheRun)
{
    // How many questions inside the wait pass before the user's answer is Yes. Pause gets three,
    // which shows that it asks again on each turn. Sleep gets one, since the fake asks once for
    // each call.
    struct Case {
        const char* script;
        int queriesBeforeStop;
    };
    const Case cases[] = {
        {"Say('a'); Pause; Say('b')", 3},
        {"Say('a'); Sleep(1000); Say('b')", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PPAHarness h;
        int queries = 0;
        h.ppa.StopQueryProc = [&](int& errCd) {
            // The statements ask too; only the questions asked inside the wait count.
            if ((h.ppa.Paused() || !h.system.slept.empty()) && ++queries == c.queriesBeforeStop)
                errCd = 99;
        };
        const std::string out = h.Run(c.script);
        // Only the start is compared, as the rest is the interpreter's own message for the code.
        // The three characters show that a was printed and that the run then ended as a failure.
        EXPECT_EQ(out.substr(0, 3), "a\n!") << out;
        EXPECT_EQ(out.find('b'), std::string::npos) << out;
        // A run that ends during Pause must also drop the paused state, or the interpreter would
        // still count as waiting after it has returned.
        EXPECT_FALSE(h.ppa.Paused());
    }
}

// Statements are carried out as they are read, so a REPEAT without its UNTIL prints x before it
// fails. CASE runs each branch whose label fits, not just the first: 2 lies in 1..3 and equals 2,
// so A and B both appear, and ELSE runs when nothing fitted. An ELSE belongs to the nearest IF.
// EXIT ends the script from any depth, and BREAK or CONTINUE outside a loop ends it quietly.
TEST(PPAStatements, ControlFlow)
{
    // FOR tests the end before it steps, so a body that sets i to 10 leaves 10 and not 11, and a
    // loop with no turns leaves the start value 3. Its bounds are 32-bit signed values: $FFFFFFFF
    // is -1, and the loop prints -1, 0 and 1. CONTINUE in a REPEAT still evaluates the UNTIL
    // condition, so the turn with a = 2 prints nothing and the third turn ends the loop.
    RunCases({
        {"VAR x: Integer; BEGIN CASE 2 OF 1..3: Say('A'); 2: Say('B'); ELSE Say('C') END END.", "A\nB\n"},
        {"VAR x: Integer; BEGIN CASE 9 OF 1..3: Say('A'); 2: Say('B'); ELSE Say('C') END END.", "C\n"},
        {"VAR x: Integer; BEGIN CASE 5 OF 1, 4..6: Say('A'); (2 + 3): Say('B'); END END.", "A\nB\n"},
        {"VAR x, y: Integer; BEGIN x := 1; CASE x OF 1: y := 2 END; END.", Failure("endがありません[%s]", "case")},
        {"VAR y: Integer; BEGIN CASE 1 OF 1: y := 2 END; Say(IntToStr(y)) END.",
         Failure("endがありません[%s]", "case")},
        {"CASE 1 1: Say('x') END", Failure("ofがありません[%s]", "case")},
        {"CASE 1 OF 1 Say('x') END", Failure("式が不正です[%s]", "case")},
        {"IF 1 THEN IF 0 THEN Say('x') ELSE Say('y') ELSE Say('z')", "y\n"},
        {"IF 0 THEN IF 0 THEN Say('x') ELSE Say('y') ELSE Say('z')", ""},
        {"IF 0 THEN Say('t') ELSE Say('e'); Say('n')", "e\nn\n"},
        {"IF 1 THEN BEGIN Say('t'); Say('u') END ELSE BEGIN Say('e') END; Say('n')", "t\nu\nn\n"},
        {"IF 1 Say('t')", Failure("文法エラーです[%s]", "if")},
        {"VAR i: Integer; BEGIN FOR i := 1 TO 3 DO i := 10; Say(IntToStr(i)) END.", "10\n"},
        {"VAR i: Integer; BEGIN FOR i := 1 TO 3 DO Say(IntToStr(i)) END.", "1\n2\n3\n"},
        {"VAR i: Integer; BEGIN FOR i := 3 DOWNTO 1 DO Say(IntToStr(i)) END.", "3\n2\n1\n"},
        {"VAR i: Integer; BEGIN FOR i := 3 TO 1 DO Say('x'); Say(IntToStr(i)) END.", "3\n"},
        {"VAR i: Integer; BEGIN FOR i := $FFFFFFFF TO 1 DO Say(IntToStr(i)) END.", "-1\n0\n1\n"},
        {"VAR i: Integer; BEGIN FOR i := 1 TO 5 DO BEGIN IF i = 2 THEN CONTINUE; IF i = 4 THEN BREAK; "
         "Say(IntToStr(i)) END; Say('after') END.",
         "1\n3\nafter\n"},
        {"FOR True := 1 TO 2 DO Say('x')", Failure("文法エラーです[%s]", "for")},
        {"VAR s: String; BEGIN FOR s := 1 TO 2 DO Say('x') END.", Failure("文法エラーです[%s]", "for")},
        {"VAR i: Integer; BEGIN FOR i = 1 TO 2 DO Say('x') END.", Failure("文法エラーです[%s]", "for")},
        {"VAR i: Integer; BEGIN FOR i := 1 TO 2 Say('x') END.", Failure("文法エラーです[%s]", "for")},
        {"VAR n: Integer; BEGIN WHILE n < 3 DO n := n + 1; Say(IntToStr(n)) END.", "3\n"},
        {"WHILE True DO BEGIN Say('once'); BREAK END; Say('after')", "once\nafter\n"},
        {"WHILE 1 Say('x')", Failure("文法エラーです[%s]", "while")},
        {"VAR a: Integer; BEGIN IF 1 THEN REPEAT a := a + 1 UNTIL a > 5; Say(IntToStr(a)) END.", "6\n"},
        {"VAR a: Integer; BEGIN REPEAT a := a + 1; IF a = 2 THEN CONTINUE; Say(IntToStr(a)) UNTIL a >= 3 END.",
         "1\n3\n"},
        {"REPEAT Say('x')", "x\n!" + win::Utf8ToSjis("文法エラーです[repeat]")},
        {"Say('a'); BREAK; Say('b')", "a\n"},
        {"Say('a'); BEGIN EXIT END; Say('b')", "a\n"},
        {"VAR i: Integer; BEGIN FOR i := 1 TO 3 DO BEGIN WHILE True DO EXIT END; Say('never') END.", ""},
        {"Say('a'); CONTINUE; Say('b')", "a\n"},
    });
}

// An assignment ignores what follows a complete expression, so x := 1 2 stores 1. A function
// called as a statement loses its result, and empty statements between semicolons do nothing.
TEST(PPAStatements, AssignmentsAndStatementErrors)
{
    // Text assigned to an Integer is converted, but an Integer assigned to a String is a type
    // error naming the source. Two-byte characters are fine inside quotes; outside them the token
    // ends after the first byte, so the message carries \x83 alone.
    RunCases({
        {"VAR x: Integer; BEGIN x := 1 2; Say(IntToStr(x)) END.", "1\n"},
        {"VAR x: Integer; BEGIN x END.", Failure("文法エラーです[%s]", "x")},
        {"VAR x: Integer; BEGIN x = 1 END.", Failure("文法エラーです[%s]", "=")},
        {"True := 1", Failure("読取専用オブジェクトには代入できません[%s]", "True")},
        {"1 := 2", Failure("文法エラーです[%s]", "1")},
        // A statement that starts with a name nothing answers to names it as unknown; a word of
        // the language out of place still breaks the grammar.
        {"Nothing", Failure("変数または関数は定義されていません[%s]", "Nothing")},
        {"Say('a'); SelectNod(1); Say('b')", "a\n!" + win::Utf8ToSjis("変数または関数は定義されていません[SelectNod]")},
        {"undeclared := 1", Failure("変数または関数は定義されていません[%s]", "undeclared")},
        {"Then Say('x')", Failure("文法エラーです[%s]", "Then")},
        {"IF True THEN Say('a') ELSE Say('b'); ELSE Say('c')", "a\n!" + win::Utf8ToSjis("文法エラーです[ELSE]")},
        {"VAR x: Integer; s: String; r: Real; BEGIN x := 'abc'; s := x END.", Failure("変数の型が違います[%s]", "x")},
        {"Say('\x83\x65\x83\x58\x83\x67'); \x83\x65", "\x83\x65\x83\x58\x83\x67\n!" + win::Utf8ToSjis("文法エラーです[") + "\x83]"},
        {"Trim('x'); Say('called as a statement')", "called as a statement\n"},
        {"ProcessMessages(); Say('ok')", "ok\n"},
        {"begin say('lower'); end.", "lower\n"},
        {"Say('a');;;Say('b')", "a\nb\n"},
    });
}

// The closing END of the main block is looked for before anything runs, so the script without it
// fails without printing 1. Text after END. is not read. A script without VAR and BEGIN runs as a
// plain list of statements.
TEST(PPAProgram, VariableSectionAndBlock)
{
    // Preset names such as True share one name space with variables, so declaring one counts as a
    // duplicate. A Real that was never assigned prints as 0.
    RunCases({
        {"VAR i: Integer; BEGIN i := 1; Say(IntToStr(i)); END.", "1\n"},
        {"VAR i: Integer; BEGIN i := 1; Say(IntToStr(i));", Failure("endがありません[%s]", "Block")},
        {"VAR a, a: Integer; BEGIN END.", Failure("変数/定数名の重複定義[%s]", "a")},
        {"VAR True: Integer; BEGIN END.", Failure("変数/定数名の重複定義[%s]", "True")},
        {"VAR a Integer; BEGIN END.", Failure("文法エラーです[%s]", "Integer")},
        {"VAR a: Boolean; BEGIN END.", Failure("文法エラーです[%s]", "Boolean")},
        {"VAR a: Integer BEGIN END.", Failure("文法エラーです[%s]", "BEGIN")},
        {"VAR 1: Integer; BEGIN END.", Failure("文法エラーです[%s]", "1")},
        {"VAR s: String; r: Real;\nBEGIN\n  s := 'x'; // comment\n  Say(s + FloatToStr(r))\nEND.\ntrailing junk", "x0\n"},
        {"Say('no frame')", "no frame\n"},
        {"Say('it\ns')", "it\r\ns \n"},
    });
}

// The second run must not find the name at all. The third declares it again and must see 0, not
// the 5 left by the first, so both the name and its value are dropped.
TEST(PPAProgram, ScriptVariablesLiveOneRun)
{
    PPAHarness h;
    EXPECT_EQ(h.Run("VAR keep: Integer; BEGIN keep := 5; Say(IntToStr(keep)) END."), "5\n");
    EXPECT_EQ(h.Run("Say(IntToStr(keep))"), Failure("変数または関数は定義されていません[%s]", "keep"));
    EXPECT_EQ(h.Run("VAR keep: Integer; BEGIN Say(IntToStr(keep)) END."), "0\n");
}

// Declarations are checked when the script runs, not when the line is added, so the errors come
// out of Run. They are read in capitals, which is why the messages name LENGTH, INTEGER and BYTE
// whatever the spelling was.
TEST(PPAPrototypes, Declarations)
{
    struct Decl {
        const char* line;
        std::string expected;  // "" when the run succeeds
    } cases[] = {
        {"function F(A, B: Integer; S: String): String; Index $10;", ""},
        {"procedure P(A: Integer; A: Real);", Failure("仮引数名の重複定義[%s]", "A")},
        {"procedure P", Failure("定義エラーです")},
        {"proc P;", Failure("定義エラーです")},
        {"function Length(S: String): Integer;", Failure("手続き/関数の重複宣言[%s]", "LENGTH")},
        {"function F(A: Integer);", Failure("定義エラーです")},
        {"procedure P(A Integer);", Failure("文法エラーです[%s]", "INTEGER")},
        {"procedure P(A: Byte);", Failure("文法エラーです[%s]", "BYTE")},
        {"procedure P(A: Integer;", Failure("定義エラーです")},
        {"procedure P(1: Integer);", Failure("文法エラーです[%s]", "1")},
    };
    for (const Decl& c : cases) {
        // Each line gets a new interpreter, because declarations stay for later runs and a bad one
        // would make the following cases fail as well.
        PPAHarness h;
        h.ppa.DeclarePrototype().Add(c.line);
        EXPECT_EQ(h.Run("Say('ran')"), c.expected.empty() ? "ran\n" : c.expected) << c.line;
    }
}

// StrToInt, a String argument's integer view and a String in an Integer context read decimal
// or "$" hexadecimal only.
TEST(PPABuiltIns, IntegersFromTextAreDecimalOrDollarHexadecimal)
{
    // ' $10' + '-$1' is 16 - 1 = 15: a leading blank is skipped and a sign may stand before the
    // dollar. '010' is ten, not octal eight. The last case goes through an Integer expression,
    // where unreadable text is -1 instead of StrToInt's 0.
    RunCases({
        {"Say(IntToStr(StrToInt('0x10')))", "0\n"},
        {"Say(IntToStr(StrToInt('-0X1f')))", "0\n"},
        {"Say(IntToStr(StrToInt(' $10') + StrToInt('-$1')))", "15\n"},
        {"Say(IntToStr(StrToInt('010') + StrToInt('0')))", "10\n"},
        {"VAR i: Integer; BEGIN i := ('0x10'); Say(IntToStr(i)) END.", "-1\n"},
    });
    PPAHarness h;
    h.ppa.DeclarePrototype().Add("procedure N(S: String);");
    std::vector<int64_t> views;
    // This takes the place of the harness's handler, so nothing is written and the expected output
    // is empty. The handler looks at no name, since N is the one host routine these scripts call.
    h.ppa.ProcParam = [&](const std::string&, int, const TArgumentList& args, int&) {
        TArgumentValue s;
        TPoorPascal::GetArgument(args, 0, s);
        views.push_back(s.IntValue);
    };
    EXPECT_EQ(h.Run("N('0x10'); N('$10'); N('16')"), "");
    // The integer view of text that cannot be read is 0, as with StrToInt, while the text itself
    // still reaches the host through its own field.
    EXPECT_EQ(views, (std::vector<int64_t>{0, 16, 16}));
}

// A string ends at its first zero byte once it is stored in a variable or passed to a routine.
TEST(PPAExpressions, AZeroByteEndsAString)
{
    // The cut happens when the value is stored or passed, not while the parts are joined. 'ab' +
    // #0 is therefore stored as ab, and adding 'cd' in the next statement gives abcd, whereas the
    // same parts joined in one expression lose the cd. Copy receives ab as its argument, so asking
    // for three bytes from position 2 gives b.
    RunCases({
        {"VAR s: String; BEGIN s := 'ab' #0 'cd'; Say(IntToStr(Length(s))); Say(s) END.", "2\nab\n"},
        {"Say(IntToStr(Length('ab' #0 'cd')))", "2\n"},
        {"Say('ab' + #$00 + 'cd')", "ab\n"},
        {"Say(#0 + 'x')", "\n"},
        {"VAR s: String; BEGIN s := 'ab' + #0; s := s + 'cd'; Say(s) END.", "abcd\n"},
        {"Say(Copy('ab' #0 'cd', 2, 3))", "b\n"},
    });
}

// A host routine receives a Real whatever its size; the integer view is the nearest 64-bit value.
TEST(PPAHost, ARealBeyondTheIntegersReachesTheHost)
{
    PPAHarness h;
    h.ppa.DeclarePrototype().Add("procedure G(X: Real);");
    std::vector<std::pair<double, int64_t>> received;
    // A copy of the harness's handler is kept so that Say goes on working; the new handler passes
    // on each name other than G.
    const auto say = h.ppa.ProcParam;
    h.ppa.ProcParam = [&](const std::string& name, int index, const TArgumentList& args, int& errCd) {
        if (name != "G")
            return say(name, index, args, errCd);
        TArgumentValue x;
        TPoorPascal::GetArgument(args, 0, x);
        received.emplace_back(x.RealValue, x.IntValue);
    };
    EXPECT_EQ(h.Run("G(1e19); G(-1e19); G(-2.5); Say('on')"), "on\n");
    // 1e19 is beyond the 64-bit range of about 9.22e18, so the integer view stops at the limit on
    // either side, while the Real arrives unchanged. The fraction is dropped: -2.5 becomes -2.
    EXPECT_EQ(received, (std::vector<std::pair<double, int64_t>>{{1e19, INT64_MAX}, {-1e19, INT64_MIN}, {-2.5, -2}}));
    // The built-in Trunc still fails as the processor does.
    EXPECT_EQ(h.Run("Say(IntToStr(Trunc(1e19)))"), Failure("無効な浮動小数点演算"));
}

// The host sees a routine's name in capitals, the number given after Index, and the arguments
// under their declared names. Whatever the declared type, each argument can be read as text or as
// a number.
TEST(PPAHost, RoutinesGetNameIndexAndArguments)
{
    PPAHarness h;
    h.ppa.DeclarePrototype().Add("function F(A, B: Integer; S: String): String; Index $10;");
    h.ppa.DeclarePrototype().Add("function Half(X: Real): Real; Index 7;");
    h.ppa.DeclarePrototype().Add("procedure Fail;");
    std::vector<std::string> calls;
    h.ppa.StrFuncParam = [&](const std::string& name, int index, const TArgumentList& args, int&, std::string& result) {
        TArgumentValue a, b, s;
        TPoorPascal::GetArgument(args, 0, a);
        TPoorPascal::GetArgument(args, 1, b);
        TPoorPascal::GetArgument(args, 2, s);
        calls.push_back(name + "/" + std::to_string(index) + "/" + args[2].first);
        // With f(1 + 1, -3, '$1F') the text views are 2, -3 and $1F, and the integer view of the
        // last is 31, which makes 2:-3:$1F:31.
        result = a.StrValue + ":" + b.StrValue + ":" + s.StrValue + ":" + std::to_string(s.IntValue);
        // Asking for an argument past the last one throws instead of leaving the old value in
        // place. The exception is caught here, so the routine still returns its result.
        EXPECT_THROW(TPoorPascal::GetArgument(args, 3, a), vcl::Exception);
    };
    h.ppa.RealFuncParam = [&](const std::string& name, int index, const TArgumentList& args, int&, double& result) {
        TArgumentValue x;
        TPoorPascal::GetArgument(args, 0, x);
        calls.push_back(name + "/" + std::to_string(index) + "/" + x.StrValue + "/" + std::to_string(x.IntValue));
        result = x.RealValue / 2;
    };
    const auto proc = h.ppa.ProcParam;
    h.ppa.ProcParam = [&](const std::string& name, int index, const TArgumentList& args, int& errCd) {
        if (name == "FAIL")
            errCd = 3;
        else
            proc(name, index, args, errCd);
    };
    h.ppa.ErrorProc = [](int code, std::string& message) { message = "code " + std::to_string(code); };

    EXPECT_EQ(h.Run("Say(f(1 + 1, -3, '$1F')); Say(FloatToStr(Half(-7.5)))"), "2:-3:$1F:31\n-3.75\n");
    // The index $10 arrives as 16. The integer view of -7.5 is -7, cut toward zero and not rounded
    // to -8.
    EXPECT_EQ(calls, (std::vector<std::string>{"F/16/S", "HALF/7/-7.5/-7"}));
    EXPECT_EQ(h.Run("Say('a'); Fail; Say('b')"), "a\n!code 3");

    // With no handler to word the code, the interpreter falls back on its own message and puts the
    // number 3 in it.
    h.ppa.ErrorProc = nullptr;
    EXPECT_EQ(h.Run("Fail"), Failure("マクロの実行中にエラーが発生しました(%s)", "3"));
}

// An object has a value stored in the interpreter, and the host is asked on each read and told of
// each assignment. Constants never reach the host's handlers.
TEST(PPAHost, ObjectsAndConstants)
{
    PPAHarness h;
    h.ppa.AddIntObject("Count", false, 1, 4);
    h.ppa.AddStrObject("Title", "t0", false, 9);
    h.ppa.AddIntConst("Fixed", true, 7);
    h.ppa.AddStrConst("Label", "L", false);
    // A name already taken is refused at once, ignoring case: true collides with the preset True,
    // and COUNT with the object added above.
    EXPECT_THROW(h.ppa.AddIntConst("true", true, 1), EPoorPascal);
    EXPECT_THROW(h.ppa.AddStrObject("COUNT", "", false, 0), EPoorPascal);

    std::vector<std::string> events;
    int writeError = 0;
    // Mode 0 is a read and 1 a write. A read comes in with the stored value, and the handler's
    // change becomes the value the script sees, so a stored 1 reads as 101.
    h.ppa.IntObjParam = [&](const std::string& name, int index, uint8_t mode, int& errCd, int64_t& value) {
        events.push_back(name + "/" + std::to_string(index) + "/" + std::to_string(mode) + "/" + std::to_string(value));
        if (mode == 0)
            value += 100;
        else
            errCd = writeError;
    };
    h.ppa.StrObjParam = [&](const std::string& name, int, uint8_t mode, int&, std::string& value) {
        events.push_back(name + "/" + std::to_string(mode) + "/" + value);
    };
    EXPECT_EQ(h.Run("Say(IntToStr(count)); Title := 'new'; Say(Title + Label + IntToStr(Fixed))"), "101\nnew" "L7\n");
    EXPECT_EQ(events, (std::vector<std::string>{"Count/4/0/1", "Title/1/new", "Title/0/new"}));

    // A write the host refuses still changes the stored value, which the next read starts from,
    // also in the next run.
    events.clear();
    writeError = 1;
    EXPECT_EQ(h.Run("Count := 5; Say('went on')"), "went on\n");
    EXPECT_EQ(h.Run("Say(IntToStr(Count))"), "105\n");
    EXPECT_EQ(events, (std::vector<std::string>{"Count/4/1/5", "Count/4/0/5"}));

    EXPECT_EQ(h.Run("Fixed := 1"), Failure("読取専用オブジェクトには代入できません[%s]", "Fixed"));
    // The value written by the first script is still there after several runs, and the name is
    // found in any case. An integer object or an unknown name gives empty text, not an error.
    EXPECT_EQ(h.ppa.GetStrVar("title"), "new");
    EXPECT_EQ(h.ppa.GetStrVar("Count"), "");
    EXPECT_EQ(h.ppa.GetStrVar("absent"), "");

    // A FOR loop over a host object: its initial assignment is a write the host hears, the
    // turns set the stored value only; reads in the body ask the host.
    events.clear();
    writeError = 0;
    // The answer to a read is not stored. If the 101 of the first turn were kept, the loop would
    // be past its end of 2 and would never print 102.
    EXPECT_EQ(h.Run("FOR Count := 1 TO 2 DO Say(IntToStr(Count))"), "101\n102\n");
    EXPECT_EQ(events, (std::vector<std::string>{"Count/4/1/1", "Count/4/0/1", "Count/4/0/2"}));

    h.ppa.IntObjParam = [](const std::string&, int, uint8_t, int& errCd, int64_t&) { errCd = 6; };
    h.ppa.ErrorProc = [](int code, std::string& message) { message = "E" + std::to_string(code); };
    // An error code set during a read ends the run with the host's message, unlike the refused
    // write above, which the script survived.
    EXPECT_EQ(h.Run("Say('a'); Say(IntToStr(Count))"), "a\n!E6");
}

// A routine registered by a script is called through the system's library call. The first letters
// give the argument types and the last one the type of the result.
TEST(PPADll, RegistrationAndCalls)
{
    PPAHarness h;
    // Registering returns 0 when a built-in already has the name, and -1 when it succeeds. The
    // second script gets 0 from GetIt because no answer has been set in the fake yet.
    EXPECT_EQ(h.Run("Say(IntToStr(RegisterRoutine('lib.so', 'Length', 'S', 'I')))"), "0\n");
    EXPECT_EQ(h.Run("Say(IntToStr(RegisterRoutine('lib.so', 'GetIt', 'ISRL', 'I'))); Say(IntToStr(GetIt(-2, 'txt', 1.5, 7)))"),
              "-1\n0\n");
    EXPECT_EQ(h.system.dllCalls, (std::vector<std::string>{"lib.so|GetIt"}));
    // This check must stop the test when it fails, because the next line reads the first word.
    // Each of the four arguments takes one word, and the integer -2 is passed as its low 32 bits,
    // 0xFFFFFFFE.
    ASSERT_EQ(h.system.lastWords.size(), 4u);
    EXPECT_EQ(h.system.lastWords[0], 0xFFFFFFFEu);

    // The routine lasts one run.
    EXPECT_EQ(h.Run("Say(IntToStr(GetIt(1, '', 0, 0)))"), Failure("変数または関数は定義されていません[%s]", "GetIt"));

    // Results by their letter: I unsigned 32 bits, L the 64-bit value at the address, S the
    // text at the address, R the bits of a real.
    static const int64_t big = -5;
    // The number and the text are static so that their addresses stay valid while the interpreter
    // reads the results through them.
    static const char text[] = "from lib";
    // The answers are given out in the order of the calls: FI, FL, FS, FR. A function moved in the
    // script needs its value moved here. All bits set read as an unsigned 32-bit number give
    // 4294967295.
    const uint64_t returns[] = {static_cast<uint64_t>(-1), reinterpret_cast<uintptr_t>(&big),
                                reinterpret_cast<uintptr_t>(text), std::bit_cast<uint64_t>(2.5)};
    int call = 0;
    std::string seen;
    h.system.dllAnswer = [&](const std::vector<uintptr_t>& words) -> std::optional<uint64_t> {
        // The first word is the address of FI's text argument. It is copied during the call, so
        // the later check does not depend on how long the interpreter keeps the text.
        if (call == 0)
            seen = reinterpret_cast<const char*>(words[0]);
        return returns[call++];
    };
    EXPECT_EQ(h.Run("RegisterRoutine('l', 'FI', 'S', 'I'); RegisterRoutine('l', 'FL', '', 'L'); "
                    "RegisterRoutine('l', 'FS', '', 's'); RegisterRoutine('l', 'FR', '', 'R'); "
                    "RegisterRoutine('l', 'P', 'x', ''); "
                    "Say(IntToStr(FI('arg'))); Say(IntToStr(FL)); Say(FS); Say(FloatToStr(FR)); P(1)"),
              "4294967295\n-5\nfrom lib\n2.5\n");
    EXPECT_EQ(seen, "arg");

    // Without the library (the default world) every result is 0.
    TPoorPascal alone;
    // Here abort is a routine name of the script. The library cannot be loaded, so the call gives
    // 0 and the run goes on; a call that reached the C library's abort would end the test program.
    alone.Source().SetText("RegisterRoutine('/nonexistent/libnone.so', 'abort', '', 'I'); abort");
    EXPECT_NO_THROW(alone.Execute());
}

// Each runaway script must end in an ordinary failure or a quiet stop. They share one interpreter,
// so the depth count must also return to its start after each failure; otherwise the 50 brackets
// that are allowed could no longer pass.
TEST(PPALimits, NothingHangsOrExhaustsTheProgram)
{
    PPAHarness h;
    // Nesting: bracketed expressions, unary signs and statement lists.
    std::string deep = "Say(IntToStr(" + std::string(5000, '(') + "1" + std::string(5000, ')') + "))";
    EXPECT_EQ(h.Run(deep), Failure("入れ子が深すぎます"));
    EXPECT_EQ(h.Run("Say(IntToStr(" + std::string(5000, '-') + "1))"), Failure("入れ子が深すぎます"));
    std::string begins;
    for (int i = 0; i < 3000; ++i)
        begins += "BEGIN ";
    EXPECT_EQ(h.Run(begins), Failure("入れ子が深すぎます"));
    std::string ifs;
    for (int i = 0; i < 3000; ++i)
        ifs += "IF 1 THEN ";
    EXPECT_EQ(h.Run(ifs + "Say('x')"), Failure("入れ子が深すぎます"));
    EXPECT_EQ(h.Run("Say(IntToStr(" + std::string(50, '(') + "7" + std::string(50, ')') + "))"), "7\n");

    // Strings have a bound.
    h.ppa.SetMaxStringLength(1 << 20);
    EXPECT_EQ(h.Run("VAR s: String; BEGIN s := 'ab'; WHILE 1 DO s := s + s END."), Failure("文字列が長すぎます"));
    EXPECT_EQ(h.Run("VAR s: String; BEGIN s := 'ab'; WHILE 1 DO s := Insert(s, s, 1) END."), Failure("文字列が長すぎます"));

    // A step limit ends a runaway loop; Stop from a window message ends it silently.
    h.ppa.SetStepLimit(1000);
    EXPECT_EQ(h.Run("WHILE 1 DO ;"), Failure("実行ステップ数が上限を超えました"));
    EXPECT_EQ(h.Run("REPEAT UNTIL 0"), Failure("実行ステップ数が上限を超えました"));
    h.ppa.SetStepLimit(0);
    int turns = 0;
    // Stop is called on exactly the 50th turn, so the counter has to go back to 0 before the FOR
    // loop below, or that loop would never be stopped.
    h.system.onMessages = [&] {
        if (++turns == 50)
            h.ppa.Stop();
    };
    EXPECT_EQ(h.Run("Say('start'); WHILE True DO ; Say('never')"), "start\n");
    EXPECT_TRUE(h.ppa.Stopped());
    turns = 0;
    EXPECT_EQ(h.Run("VAR i: Integer; BEGIN FOR i := 1 TO $7FFFFFFF DO ; Say('never') END."), "");

    // A run cannot start inside a run.
    h.system.onMessages = [&] { EXPECT_THROW(h.ppa.Execute(), EPoorPascal); };
    EXPECT_EQ(h.Run("Say('one')"), "one\n");
    EXPECT_FALSE(h.ppa.Running());
}

TEST(PPAStatements, WindowMessagesAtEveryStatementList)
{
    PPAHarness h;
    // The main block, its BEGIN, the FOR's initial assignment and each of the three turns.
    EXPECT_EQ(h.Run("VAR i: Integer; BEGIN FOR i := 1 TO 3 DO BEGIN END END."), "");
    // Run does not reset this counter, so the exact number holds just for the first script of a
    // new harness.
    EXPECT_EQ(h.system.messageTurns, 6);
}

// A loop that calls no host routine is stopped where window messages are let through: the host
// asked there ends the run with its code's message, at once and without running on.
TEST(PPAStatements, TheHostStopsALoopThatCallsNoHostRoutine)
{
    PPAHarness h;
    // This is a backstop: if the question were never asked, the loop would end with the step
    // limit's message and fail the comparison instead of hanging the tests.
    h.ppa.SetStepLimit(1'000'000);
    int asked = 0;
    h.ppa.ErrorProc = [](int errCd, std::string& message) { message = "stopped " + std::to_string(errCd); };
    h.ppa.StopQueryProc = [&](int& errCd) {
        if (++asked == 1000)
            errCd = 7;
    };
    EXPECT_EQ(h.Run("VAR x: Integer; BEGIN WHILE True DO x := x + 1 END."), "!stopped 7");
    // Equality matters: one more question after the code was set would show that the run went on
    // past the answer.
    EXPECT_EQ(asked, 1000);
    // A query that answers nothing changes nothing.
    h.ppa.StopQueryProc = [](int&) {};
    EXPECT_EQ(h.Run("VAR i: Integer; BEGIN FOR i := 1 TO 3 DO Say(IntToStr(i)) END."), "1\n2\n3\n");
}

// A syntax error names the token it found, or the token the text broke off after.
TEST(PPAStatements, SyntaxErrorsNameTheTokenWhereTheyStopped)
{
    // A wrong token that is present is named itself, as with the second comma in Copy. When an
    // operand is due after a plus and END follows, the plus is named. A faulty UNTIL condition is
    // reported under the statement's own word, repeat.
    RunCases({
        {"VAR x: Integer; BEGIN x END.", Failure("文法エラーです[%s]", "x")},
        {"VAR x: Integer; BEGIN x := 1 + END.", Failure("文法エラーです[%s]", "+")},
        {"Say(IntToStr())", Failure("文法エラーです[%s]", ")")},
        {"Say(Copy('abc', 1))", Failure("文法エラーです[%s]", ")")},
        {"Say(Copy('abc', , 2))", Failure("文法エラーです[%s]", ",")},
        {"Say('a' +)", Failure("文法エラーです[%s]", "+")},
        {"Say(", Failure("文法エラーです[%s]", "(")},
        {"VAR x: Integer; BEGIN x := 1; x = 2 END.", Failure("文法エラーです[%s]", "=")},
        {"VAR a: Integer; BEGIN REPEAT a := 1 UNTIL END.", Failure("文法エラーです[%s]", "repeat")},
    });
}

// A failure of the script knows the line of the statement that failed, counted in the script as
// written (comment and empty lines included); the host's own failures have none.
TEST(PPAProgram, AFailureOfTheScriptNamesItsLine)
{
    struct LineCase {
        const char* script;
        int line;
    };
    const LineCase cases[] = {
        {"Say('a');\nNothing", 2},
        {"// note\n\nVAR x: Integer;\nBEGIN\n  x := 1;\n  WHILE x < 3 DO\n  BEGIN\n    x := x + 1;\n    x END\nEND.", 9},
        {"VAR x: Integer;\n  y Integer;\nBEGIN END.", 2},
        {"Say('a');\nSay(\n'a' +\n)", 2},
        {"IF 1 THEN\n  IF 1 THEN\n    Say(IntToStr(1 div 0))", 3},
    };
    PPAHarness h;
    for (const LineCase& c : cases) {
        // Execute is called directly because Run turns the exception into text, and the line
        // number would be lost.
        h.ppa.Source().SetText(c.script);
        try {
            h.ppa.Execute();
            ADD_FAILURE() << c.script;
        } catch (const EPoorPascal& e) {
            EXPECT_EQ(e.Line, c.line) << c.script;
            EXPECT_EQ(MacroFailureText(e), e.Message() + "\r\n" + "(" + std::to_string(c.line) + " 行目)"_sj) << c.script;
        }
    }
    h.ppa.ErrorProc = [](int, std::string& message) { message = "host"; };
    h.ppa.StopQueryProc = [](int& errCd) { errCd = 7; };
    h.ppa.Source().SetText("Say('a');\nSay('b')");
    try {
        h.ppa.Execute();
        ADD_FAILURE() << "not stopped";
    } catch (const EPoorPascal& e) {
        EXPECT_EQ(e.Line, 0);
        EXPECT_EQ(MacroFailureText(e), "host");
    }
}
