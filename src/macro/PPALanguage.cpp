/*
 * Supplies the text of the macro language's reference as three compile-time tables and hands each
 * out as a read-only span. The built-in table is also working input: the interpreter declares its
 * routines by reading the prototype strings, so an edit there changes what scripts can call. The
 * statement and operator tables pair each piece of syntax with a small script and the exact lines
 * it writes, which lets a test hold the help to the interpreter's behaviour. The tables have no
 * mutable state, so the three accessors can be called in any order and at any time.
 */
#include "macro/PPALanguage.h"

#include "macro/PPA.h"

#include <array>

namespace orrelin {

namespace {

// The number after Index tells the kind of routine by its first hex digit: 0 for procedures, 1 for
// functions returning String, 2 for Integer and 3 for Real, with the low digits counting up from 1
// inside each group. Copy, for example, is $1001, the first String function. The array length
// comes from TPoorPascal::BuiltInCount, so the two must change together: a row too many does not
// compile, but a row too few compiles and leaves a last entry whose pointers are both null.
// Prototypes are parsed as code, so their punctuation matters as much as their names.
constexpr std::array<R_PPABuiltIn, TPoorPascal::BuiltInCount> kBuiltIns = {{
    {"procedure ProcessMessages;Index $0001;",
     "たまっているウィンドウの処理（再描画、キーやマウスの入力）を行わせます。"},
    {"procedure Sleep(Milliseconds:Integer);Index $0002;",
     "Milliseconds ミリ秒待ちます。待つ間もウィンドウは応答します。0 以下なら待ちません。"},
    {"procedure Pause;Index $0003;",
     "スクリプトを一時停止します。このプログラムには再開する操作がないため、プログラムを閉じるまで止まったままです。"},
    {"function Copy(S:String;Start,Length:Integer):String;Index $1001;",
     "S の Start バイト目（先頭が 1）から Length バイトを返します。S の外の部分は含みません。"},
    {"function Delete(S:String;Index,Count:Integer):String;Index $1002;",
     "S から Index バイト目（先頭が 1）以降の Count バイトを除いた文字列を返します。"},
    {"function InputBox(ACaption,APrompt,ADefault:String):String;Index $1003;",
     "題名 ACaption、説明 APrompt、初期値 ADefault の入力ダイアログを出し、OK なら入力された文字列、キャンセルなら ADefault を返します。"},
    {"function Insert(Source:String;S:String;Index:Integer):String;Index $1004;",
     "S の Index バイト目（先頭が 1）の前に Source を挿入した文字列を返します。"},
    {"function IntToStr(Value:Integer):String;Index $1005;",
     "Value を 10 進数の文字列にします。"},
    {"function LowerCase(S:String):String;Index $1006;",
     "S を小文字にした文字列を返します。"},
    {"function Trim(S:String):String;Index $1007;",
     "S の前後の空白と制御文字を取り除いた文字列を返します。"},
    {"function TrimLeft(S:String):String;Index $1008;",
     "S の前の空白と制御文字を取り除いた文字列を返します。"},
    {"function TrimRight(S:String):String;Index $1009;",
     "S の後ろの空白と制御文字を取り除いた文字列を返します。"},
    {"function UpperCase(S:String):String;Index $100A;",
     "S を大文字にした文字列を返します。"},
    {"function FloatToStr(Value:Real):String;Index $100B;",
     "実数 Value を文字列（有効数字 15 桁まで）にします。"},
    {"function PtrToStr(p:Integer):String;Index $100C;",
     "宣言だけの関数です。呼ぶと「未宣言の組み込み関数です」で止まります。"},
    {"function CompareStr(S1,S2:String):Integer;Index $2001;",
     "S1 と S2 を大文字と小文字を区別して比べ、S1 が小さければ負、等しければ 0、大きければ正の数を返します。"},
    {"function Exec(Path,CmdLine:String;Wait:Integer):Integer;Index $2002;",
     "プログラム Path を引数 CmdLine で起動します（シェルは通しません）。Wait が -1 なら終わるまで待ってその終了コードを、そうでなければすぐに -1 を返します。起動できなければ 0 です。"},
    {"function Length(S:String):Integer;Index $2003;",
     "S のバイト数（2 バイト文字は 2）を返します。"},
    {"function MessageBox(Text,Caption:String;Flags:Integer):Integer;Index $2004;",
     "Text を題名 Caption のメッセージ ボックスに表示し、押されたボタンの番号（1 OK、2 キャンセル、6 はい、7 いいえ）を返します。Flags はボタンとアイコンの組み合わせです（0 OK、1 OK とキャンセル、4 はいといいえ、3 はいといいえとキャンセル。16 エラー、32 問い合わせ、48 警告、64 情報を足します）。"},
    {"function Pos(Substr:String;S:String): Integer;Index $2005;",
     "S の中で Substr が最初に現れるバイト位置（先頭が 1）を返します。見つからなければ 0 です。"},
    {"function Shell(Path,CmdLine:String):Integer;Index $2006;",
     "Path を開きます。実行できるファイルは CmdLine を引数にして起動し、ほかのファイルはデスクトップの関連付けで開きます。成功すれば 32 より大きい値を返します。"},
    {"function StrToInt(S: String):Integer;Index $2007;",
     "S を整数（10 進数、または $ に続く 16 進数）として読みます。数でなければ 0 です。"},
    {"function IsDefine(S:String):Integer;Index $2008;",
     "S が定義済みの名前なら -1、そうでなければ 0 を返します。このプログラムでは ORRELIN3 が定義されています。"},
    {"function Trunc(X:Real):Integer;Index $2009;",
     "X の小数部を切り捨てた整数を返します。"},
    {"function Round(X:Real):Integer;Index $200A;",
     "X を最も近い整数に丸めます（ちょうど中間なら偶数の方）。"},
    {"function RegisterRoutine(D,A,G,R:String):Integer;Index $200B;",
     "共有ライブラリ D の関数 A を、引数の型 G（1 引数 1 文字: I 整数、R 実数、S 文字列、L 64 ビット整数のアドレス）と戻り値の型 R（空なら手続き）で登録し、以後そのまま呼べるようにします。登録できたら -1、同じ名前があれば 0 を返します。登録はその実行の間だけ有効です。"},
    {"function IntToPtr(i:Integer):Integer;Index $200C;",
     "宣言だけの関数です。呼ぶと「未宣言の組み込み関数です」で止まります。"},
    {"function FloatToPtr(f:Real):Integer;Index $200D;",
     "宣言だけの関数です。呼ぶと「未宣言の組み込み関数です」で止まります。"},
    {"function StrToPtr(s:String):Integer;Index $200E;",
     "宣言だけの関数です。呼ぶと「未宣言の組み込み関数です」で止まります。"},
    {"function PtrToInt(p:Integer):Integer;Index $200F;",
     "宣言だけの関数です。呼ぶと「未宣言の組み込み関数です」で止まります。"},
    {"function Frac(X:Real):Real;Index $3001;",
     "X の小数部（符号は X と同じ）を返します。"},
    {"function Int(X:Real):Real;Index $3002;",
     "X の小数部を切り捨てた実数を返します。"},
    {"function StrToFloat(S:String):Real;Index $3003;",
     "S を実数として読みます。数でなければ 0 です。"},
    {"function PtrToFloat(p:Integer):Real;Index $3004;",
     "宣言だけの関数です。呼ぶと「未宣言の組み込み関数です」で止まります。"},
}};

// Output holds the expected lines joined by \n, with none after the last. An example that needs
// variables starts with VAR and wraps its statements in BEGIN … END., while the others are bare
// statement lists. Several rely on variables starting at 0: the REPEAT script steps n to 2, then
// 4, and stops because 4 > 3, so it writes 4. In the CASE script 5 falls in 4..6, so only A is
// written. Keep the examples in ASCII, since the scanner reads code page 932 bytes while the
// meanings are UTF-8.
constexpr R_PPAConstruct kStatements[] = {
    {"VAR 名前 {, 名前} : 型; …", "スクリプトの先頭で変数を宣言します。型は Integer（64 ビット整数）、Real（実数）、String（文字列）です。変数は実行のたびに 0 または空文字列から始まります。",
     "VAR i, j: Integer; s: String; BEGIN s := 'x'; Say(s + IntToStr(i)) END.", "x0"},
    {"BEGIN 文; 文; … END.", "文の並び（ブロック）です。変数の宣言がなければ、文を並べただけのスクリプトも実行できます。",
     "Say('a'); Say('b')", "a\nb"},
    {"変数 := 式", "式の値を変数（またはホストのオブジェクト）に代入します。", "VAR n: Integer; BEGIN n := 2 + 3; Say(IntToStr(n)) END.", "5"},
    {"手続き(引数, …)", "手続き（または戻り値を使わない関数）を呼び出します。引数のない呼び出しは括弧を省けます。", "ProcessMessages; Say('ok')", "ok"},
    {"IF 条件 THEN 文 [ELSE 文]", "条件が 0 以外（真）なら THEN の文を、0（偽）なら ELSE の文を実行します。",
     "IF 1 < 2 THEN Say('yes') ELSE Say('no')", "yes"},
    {"CASE 式 OF 値 {, 値 | 値..値}: 文; … [ELSE 文] END", "式の値に合うすべての枝の文を上から順に実行します。どの枝にも合わなければ ELSE の文を実行します。",
     "CASE 5 OF 1, 4..6: Say('A'); 7: Say('B') ELSE Say('C') END", "A"},
    {"FOR 変数 := 式 TO 式 DO 文", "整数の変数を 1 ずつ増やしながら文を繰り返します。DOWNTO なら 1 ずつ減らします。",
     "VAR i: Integer; BEGIN FOR i := 1 TO 3 DO Say(IntToStr(i)) END.", "1\n2\n3"},
    {"FOR 変数 := 式 DOWNTO 式 DO 文", "整数の変数を 1 ずつ減らしながら文を繰り返します。",
     "VAR i: Integer; BEGIN FOR i := 2 DOWNTO 1 DO Say(IntToStr(i)) END.", "2\n1"},
    {"WHILE 条件 DO 文", "条件が真の間、文を繰り返します。", "VAR n: Integer; BEGIN WHILE n < 3 DO n := n + 1; Say(IntToStr(n)) END.", "3"},
    {"REPEAT 文; … UNTIL 条件", "条件が真になるまで文を繰り返します（少なくとも 1 回は実行します）。",
     "VAR n: Integer; BEGIN REPEAT n := n + 2 UNTIL n > 3; Say(IntToStr(n)) END.", "4"},
    {"BREAK", "いちばん内側の繰り返しを抜けます。", "WHILE True DO BEGIN Say('once'); BREAK END; Say('after')", "once\nafter"},
    {"CONTINUE", "いちばん内側の繰り返しの次の回に進みます。",
     "VAR i: Integer; BEGIN FOR i := 1 TO 3 DO BEGIN IF i = 2 THEN CONTINUE; Say(IntToStr(i)) END END.", "1\n3"},
    {"EXIT", "スクリプトの実行を終えます。", "Say('a'); EXIT; Say('b')", "a"},
    {"// 注釈", "// から行末までは注釈で、実行されません。", "Say('a') // Say('b')", "a"},
};

// The first five rows run from the strongest binding to the weakest, and the last three are
// literals, so a new operator belongs at the row of its own strength. AND stands with * above the
// comparisons, which is why comparisons joined by it need brackets. Truth is -1 because NOT works
// on bits: NOT -1 gives 0, but NOT 1 gives -2, which IF still takes as true. In the literal row
// 'It''s' and #$41 are two adjacent constants, and $41 is 65, the letter A, hence It'sA.
constexpr R_PPAConstruct kOperators[] = {
    {"( 式 )", "括弧の中を先に計算します。", "Say(IntToStr((1 + 2) * 3))", "9"},
    {"NOT 式", "整数のビットごとの否定です。真（-1）は偽（0）に、偽は真になります。", "Say(IntToStr(NOT 0))", "-1"},
    {"*  /  DIV  MOD  AND  SHL  SHR", "乗算、実数の除算（/）、整数の商（DIV）と剰余（MOD）、ビットごとの論理積、左シフト、右シフトです。",
     "Say(IntToStr(7 DIV 2)); Say(IntToStr(7 MOD 2)); Say(IntToStr(6 AND 3)); Say(IntToStr(1 SHL 4))", "3\n1\n2\n16"},
    {"+  -  OR  XOR", "加算、減算、ビットごとの論理和と排他的論理和です。文字列どうしの + は連結です。",
     "Say(IntToStr(6 OR 1)); Say(IntToStr(6 XOR 2)); Say('ab' + 'cd')", "7\n4\nabcd"},
    {"=  <>  <  <=  >  >=", "比較です。成り立てば -1（真）、成り立たなければ 0（偽）になります。文字列はバイトの順に比べます。",
     "Say(IntToStr(1 < 2)); Say(IntToStr('b' < 'a'))", "-1\n0"},
    {"'文字列'  #13  #$41", "文字列の定数です。' を重ねると ' そのもの、# と数値はその文字コードの文字です。並べて書くと連結されます。",
     "Say('It''s' #$41)", "It'sA"},
    {"123  $FF  1.5e3", "整数（10 進数、$ に続けて 16 進数）と実数の定数です。", "Say(IntToStr($FF + 1)); Say(FloatToStr(1.5e3))", "256\n1500"},
    {"True  False  Nil", "定数です。True は -1（真）、False は 0（偽）、Nil は空文字列です。", "Say(IntToStr(True)); Say(IntToStr(False)); Say('[' + Nil + ']')", "-1\n0\n[]"},
};

} // namespace

// The span points into a constant with static storage, so it and the strings stay valid for the
// whole run and callers need not copy them. Being constexpr, the table is ready even for objects
// constructed before main.
std::span<const R_PPABuiltIn> PPABuiltIns() { return kBuiltIns; }

// The span takes its length from the array, so a new row reaches the callers without a count to
// update.
std::span<const R_PPAConstruct> PPAStatements() { return kStatements; }

std::span<const R_PPAConstruct> PPAOperators() { return kOperators; }

} // namespace orrelin
