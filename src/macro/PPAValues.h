#pragma once
// The conversions and messages of the macro interpreter, shared by its parts.

#include "platform/win/Exception.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrelin::ppa {

// A text as a 64-bit integer: decimal or hexadecimal after "$" (blanks before, a sign allowed);
// nothing for anything else, a C-style "0x" among it.
std::optional<int64_t> TextToInt(std::string_view text);
// A text as a real: decimal with "." and an optional exponent (blanks around allowed).
std::optional<double> TextToReal(std::string_view text);
// An integer token: decimal, or "$" and hexadecimal digits; 0 beyond 64 bits or for a lone "$".
int64_t IntLiteral(std::string_view token);
// A real value truncated toward zero; the platform's invalid-operation failure when it has no
// 64-bit integer.
int64_t TruncToInt(double value);
// A real value truncated toward zero for a view that must not fail: beyond the 64-bit range
// the nearest 64-bit integer, 0 for a value that is not a number.
int64_t IntegerView(double value) noexcept;
// Rounded to the nearest integer, a half to the even neighbour.
int64_t RoundToInt(double value);
// A floating-point result checked as the processor does: overflow and invalid operations fail.
double CheckedReal(double value);
// A string as the interpreter stores it in a variable or passes it to a routine: a zero-terminated
// text, so the bytes from the first zero byte on are dropped.
std::string ZeroTerminated(std::string text);
// The decoded text of a string token.
std::string DecodeStringToken(std::string_view token);

// The message `pattern` with its "%s" replaced by `argument`.
std::string Message(const char* utf8Pattern, std::string_view argument = {});
[[noreturn]] void Fail(const char* utf8Pattern, std::string_view argument = {});

// The system's texts (UTF-8 here; Message turns them into code page 932).
inline constexpr const char* kSyntaxError = "文法エラーです[%s]";
inline constexpr const char* kTypeMismatch = "変数の型が違います[%s]";
inline constexpr const char* kResultTypeMismatch = "関数の戻り値の型が違います[%s]";
inline constexpr const char* kUndefinedName = "変数または関数は定義されていません[%s]";
inline constexpr const char* kUndeclaredBuiltIn = "未宣言の組み込み関数です[%s]";
inline constexpr const char* kNoRightBracket = "右括弧がありません";
inline constexpr const char* kReadOnly = "読取専用オブジェクトには代入できません[%s]";
inline constexpr const char* kBadExpression = "式が不正です[%s]";
inline constexpr const char* kNoEnd = "endがありません[%s]";
inline constexpr const char* kNoOf = "ofがありません[%s]";
inline constexpr const char* kDuplicateSymbol = "変数/定数名の重複定義[%s]";
inline constexpr const char* kDuplicateParameter = "仮引数名の重複定義[%s]";
inline constexpr const char* kDefinitionError = "定義エラーです";
inline constexpr const char* kDuplicateRoutine = "手続き/関数の重複宣言[%s]";
// The platform's failures inside an evaluation.
inline constexpr const char* kDivByZero = "0 による除算";
inline constexpr const char* kRealDivByZero = "浮動小数点数の 0 による除算";
inline constexpr const char* kRealOverflow = "浮動小数点オーバーフロー";
inline constexpr const char* kInvalidReal = "無効な浮動小数点演算";
inline constexpr const char* kNotInteger = "'%s' は有効な整数値ではありません";
// The bounds that keep a script from hanging or exhausting the program.
inline constexpr const char* kTooDeep = "入れ子が深すぎます";
inline constexpr const char* kTooManySteps = "実行ステップ数が上限を超えました";
inline constexpr const char* kStringTooLong = "文字列が長すぎます";
inline constexpr const char* kAlreadyRunning = "マクロを実行中です";
inline constexpr const char* kHostError = "マクロの実行中にエラーが発生しました(%s)";
// The line of a failure of the script, after its message.
inline constexpr const char* kFailureLine = "(%s 行目)";

} // namespace orrelin::ppa
