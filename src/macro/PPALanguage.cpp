#include "macro/PPALanguage.h"

#include "macro/PPA.h"

#include <array>

namespace orrelin {

namespace {

constexpr std::array<const char*, TPoorPascal::BuiltInCount> kBuiltInPrototypes = {
    "procedure ProcessMessages;Index $0001;",
    "procedure Sleep(Milliseconds:Integer);Index $0002;",
    "procedure Pause;Index $0003;",
    "function Copy(S:String;Start,Length:Integer):String;Index $1001;",
    "function Delete(S:String;Index,Count:Integer):String;Index $1002;",
    "function InputBox(ACaption,APrompt,ADefault:String):String;Index $1003;",
    "function Insert(Source:String;S:String;Index:Integer):String;Index $1004;",
    "function IntToStr(Value:Integer):String;Index $1005;",
    "function LowerCase(S:String):String;Index $1006;",
    "function Trim(S:String):String;Index $1007;",
    "function TrimLeft(S:String):String;Index $1008;",
    "function TrimRight(S:String):String;Index $1009;",
    "function UpperCase(S:String):String;Index $100A;",
    "function FloatToStr(Value:Real):String;Index $100B;",
    "function PtrToStr(p:Integer):String;Index $100C;",
    "function CompareStr(S1,S2:String):Integer;Index $2001;",
    "function Exec(Path,CmdLine:String;Wait:Integer):Integer;Index $2002;",
    "function Length(S:String):Integer;Index $2003;",
    "function MessageBox(Text,Caption:String;Flags:Integer):Integer;Index $2004;",
    "function Pos(Substr:String;S:String): Integer;Index $2005;",
    "function Shell(Path,CmdLine:String):Integer;Index $2006;",
    "function StrToInt(S: String):Integer;Index $2007;",
    "function IsDefine(S:String):Integer;Index $2008;",
    "function Trunc(X:Real):Integer;Index $2009;",
    "function Round(X:Real):Integer;Index $200A;",
    "function RegisterRoutine(D,A,G,R:String):Integer;Index $200B;",
    "function IntToPtr(i:Integer):Integer;Index $200C;",
    "function FloatToPtr(f:Real):Integer;Index $200D;",
    "function StrToPtr(s:String):Integer;Index $200E;",
    "function PtrToInt(p:Integer):Integer;Index $200F;",
    "function Frac(X:Real):Real;Index $3001;",
    "function Int(X:Real):Real;Index $3002;",
    "function StrToFloat(S:String):Real;Index $3003;",
    "function PtrToFloat(p:Integer):Real;Index $3004;",
};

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

std::span<const char* const> PPABuiltInPrototypes() { return kBuiltInPrototypes; }

std::span<const R_PPAConstruct> PPAStatements() { return kStatements; }

std::span<const R_PPAConstruct> PPAOperators() { return kOperators; }

} // namespace orrelin
