// Expressions, names and routine calls of the macro language, and the built-in routines.
// Every expression is evaluated from its text: the first token fixes its type in integer
// contexts, and whatever follows the longest expression at the start is left unread.
#include "macro/PPA.h"

#include "macro/PPAParser.h"
#include "macro/PPAValues.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace orrelin {

using namespace ppa;

namespace {

// Two's-complement arithmetic that wraps, as the processor's does.
int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }
// Signed overflow is undefined in C++, so sums, products, negations and left shifts are done on
// uint64_t and brought back with Wrap: the largest int64_t plus 1 becomes the smallest.
uint64_t U(int64_t value) { return static_cast<uint64_t>(value); }

// The kind is tested before the text, so a token of another kind cannot pass for an operator,
// whatever characters it holds.
bool IsComparison(const TPPAParser& p)
{
    if (p.Kind() != TPPATokenKind::Symbol && p.Kind() != TPPATokenKind::Operator)
        return false;
    const std::string_view t = p.Token();
    return t == "=" || t == "<>" || t == "<" || t == "<=" || t == ">" || t == ">=";
}

// `op` must be one of the six texts IsComparison accepts; whatever is not matched above is taken
// as ">=".
template <typename T>
bool Compare(std::string_view op, const T& a, const T& b)
{
    if (op == "=")
        return a == b;
    if (op == "<>")
        return a != b;
    if (op == "<")
        return a < b;
    if (op == "<=")
        return a <= b;
    if (op == ">")
        return a > b;
    return a >= b;
}

// Int64Ref only says how a value is handed to a native routine; inside expressions it counts as an
// Integer, so types are compared after passing through here.
TPPAValueType Plain(TPPAValueType type) { return type == TPPAValueType::Int64Ref ? TPPAValueType::Integer : type; }

// 1-based position of the first `sub` in `s` that starts on a character, 0 when there is none.
int64_t CharPos(std::string_view sub, std::string_view s)
{
    // find() would report an empty `sub` at offset 0 and so give position 1.
    if (sub.empty())
        return 0;
    std::size_t boundary = 0;  // the start of a character, never beyond `from`
    for (std::size_t from = 0;;) {
        const std::size_t hit = s.find(sub, from);
        if (hit == std::string_view::npos)
            return 0;
        // A hit may begin on the second byte of a double-byte character. In code page 932 the
        // bytes 95 5C are one character: a search for 5C hits offset 1, the boundary moves from 0
        // to 2, and the search goes on from 2. The boundary is kept between hits, so each
        // character is measured once. The result counts bytes, as the positions of Copy and Delete
        // do.
        while (boundary < hit)
            boundary += win::CharLengthAt(s, boundary);
        if (boundary == hit)
            return static_cast<int64_t>(hit) + 1;
        from = hit + 1;
    }
}

} // namespace

// CallRoutine evaluates each argument text through this function or its Real and String twins. The
// guard makes calls nested in arguments, as in F(F(F(1))), count against the nesting bound just as
// brackets do, which keeps the recursion off the end of the stack.
int64_t TPoorPascal::EvalIntText(std::string_view text)
{
    NestingGuard guard(*this);
    TPPAParser p(text);
    return IntInContext(p);
}

double TPoorPascal::EvalRealText(std::string_view text)
{
    NestingGuard guard(*this);
    TPPAParser p(text);
    return RealExpr(p);
}

std::string TPoorPascal::EvalStrText(std::string_view text)
{
    NestingGuard guard(*this);
    TPPAParser p(text);
    return StrExpr(p);
}

// Looks at the current token without consuming it. Symbols are searched before functions, in the
// same order as NameValue, so the type foreseen here belongs to the thing evaluated later. An
// unknown name yields `otherwise`, which leaves the error to the evaluation.
TPPAValueType TPoorPascal::TypeOfFirst(const TPPAParser& p, TPPAValueType otherwise)
{
    switch (p.Kind()) {
    case TPPATokenKind::String:
        return TPPAValueType::String;
    case TPPATokenKind::Integer:
        return TPPAValueType::Integer;
    case TPPATokenKind::Real:
        return TPPAValueType::Real;
    case TPPATokenKind::Identifier:
        if (const TSymbolStatus* symbol = FindSymbol(p.Token()))
            return Plain(symbol->ValueType);
        if (const TFuncStatus* function = FindFunction(p.Token()))
            return Plain(function->ResultType);
        return otherwise;
    default:
        return otherwise;
    }
}

int64_t TPoorPascal::IntInContext(TPPAParser& p)
{
    switch (TypeOfFirst(p, TPPAValueType::Integer)) {
    case TPPAValueType::String:
        return TextToInt(StrExpr(p)).value_or(-1);
    case TPPAValueType::Real:
        return TruncToInt(RealExpr(p));
    default:
        return IntExpr(p);
    }
}

// Comparisons bind loosest and run from left to right, with -1 for true and 0 for false: 3 > 2 > 1
// becomes -1 > 1, which is 0. As -1 has all bits set, the bitwise NOT, AND and OR also serve as
// logical ones. Conditions joined by AND or OR need brackets, since both bind tighter than a
// comparison.
int64_t TPoorPascal::IntExpr(TPPAParser& p)
{
    int64_t left = IntSum(p);
    while (IsComparison(p)) {
        const std::string op(p.Token());
        p.NextToken();
        const int64_t right = IntSum(p);
        left = Compare(op, left, right) ? -1 : 0;
    }
    return left;
}

// OR and XOR rank with + and -. The right-hand term is evaluated even when the left already
// decides an OR, because evaluating it is also what moves the parser past it; a function called
// there therefore runs every time.
int64_t TPoorPascal::IntSum(TPPAParser& p)
{
    int64_t left = IntTerm(p);
    for (;;) {
        if (p.Match("+"))
            left = Wrap(U(left) + U(IntTerm(p)));
        else if (p.Match("-"))
            left = Wrap(U(left) - U(IntTerm(p)));
        else if (p.Match("OR"))
            left |= IntTerm(p);
        else if (p.Match("XOR"))
            left ^= IntTerm(p);
        else
            return left;
    }
}

// NOT is taken only at the start of a term and inverts just the first factor: NOT 0 AND 5 is -1
// AND 5, which is 5.
int64_t TPoorPascal::IntTerm(TPPAParser& p)
{
    const bool negate = p.Match("NOT");
    int64_t left = IntFactor(p);
    if (negate)
        left = ~left;
    for (;;) {
        if (p.Match("*")) {
            left = Wrap(U(left) * U(IntFactor(p)));
        } else if (p.Is("DIV") || p.Is("MOD")) {
            // The operator must be noted before NextToken moves off it, as the right operand is
            // read before it is applied.
            const bool div = p.Is("DIV");
            p.NextToken();
            const int64_t right = IntFactor(p);
            // Both special divisors are dealt with before / and % are reached. For the smallest
            // int64_t and -1, C++ leaves the remainder undefined as well as the quotient, although
            // a remainder by -1 is 0 for every number.
            if (right == 0)
                Fail(kDivByZero);
            // The one quotient beyond the range wraps as the multiplication does.
            if (right == -1)
                left = div ? Wrap(0 - U(left)) : 0;
            else
                left = div ? left / right : left % right;
        } else if (p.Match("AND")) {
            left &= IntFactor(p);
        } else if (p.Is("SHL") || p.Is("SHR")) {
            const bool shl = p.Is("SHL");
            p.NextToken();
            // Only the low byte of the count matters: 256 shifts by 0, and -1 becomes 255, which
            // clears the value. Counts from 64 up are undefined for a C++ shift, hence the test.
            // SHR works on the unsigned value and fills with zeros, so (-1) SHR 63 is 1.
            const unsigned count = static_cast<unsigned>(U(IntFactor(p)) & 0xFF);
            if (count >= 64)
                left = 0;
            else
                left = shl ? Wrap(U(left) << count) : Wrap(U(left) >> count);
        } else {
            return left;
        }
    }
}

// A sign covers the whole term after it, not just the next factor: -5 AND 3 is -(5 AND 3), which
// is -1, while (-5) AND 3 is 3. Signs recurse as brackets do, so both take a nesting guard and a
// long run of signs is bounded too.
int64_t TPoorPascal::IntFactor(TPPAParser& p)
{
    if (p.Is("(") || p.Is("+") || p.Is("-")) {
        NestingGuard guard(*this);
        if (p.Match("(")) {
            // The first token inside the brackets chooses the type afresh, so (2.7 + 1.6) can
            // stand in an integer expression and counts as 4.
            const int64_t value = IntInContext(p);
            if (!p.Match(")"))
                Fail(kNoRightBracket);
            return value;
        }
        if (p.Match("+"))
            return IntTerm(p);
        p.NextToken();
        return Wrap(0 - U(IntTerm(p)));
    }
    if (p.Is(")"))
        Fail(kSyntaxError, p.ErrorToken());
    if (p.Kind() == TPPATokenKind::Integer) {
        const int64_t value = IntLiteral(p.Token());
        p.NextToken();
        return value;
    }
    if (p.Kind() == TPPATokenKind::Identifier)
        return NameValue(p, TPPAValueType::Integer).Int;
    Fail(kSyntaxError, p.ErrorToken());
}

// Truth is -1.0 or 0.0 here, so that a Real comparison truncated by IntInContext gives the same -1
// or 0 as an integer one.
double TPoorPascal::RealExpr(TPPAParser& p)
{
    double left = RealSum(p);
    while (IsComparison(p)) {
        const std::string op(p.Token());
        p.NextToken();
        const double right = RealSum(p);
        left = Compare(op, left, right) ? -1.0 : 0.0;
    }
    return left;
}

// Only + and - continue a Real sum; at OR, XOR or another token it ends and leaves that token to
// the caller.
double TPoorPascal::RealSum(TPPAParser& p)
{
    double left = RealTerm(p);
    for (;;) {
        if (p.Match("+"))
            left = CheckedReal(left + RealTerm(p));
        else if (p.Match("-"))
            left = CheckedReal(left - RealTerm(p));
        else
            return left;
    }
}

double TPoorPascal::RealTerm(TPPAParser& p)
{
    double left = RealFactor(p);
    for (;;) {
        if (p.Match("*")) {
            left = CheckedReal(left * RealFactor(p));
        } else if (p.Match("/")) {
            // The divisor is tested before dividing, and the dividend picks the message: 0 / 0 is
            // reported as an invalid operation, 1 / 0 as a division by zero.
            const double right = RealFactor(p);
            if (right == 0.0)
                Fail(left == 0.0 ? kInvalidReal : kRealDivByZero);
            left = CheckedReal(left / right);
        } else {
            return left;
        }
    }
}

// Outside brackets, integer literals and Integer names are widened to Real. Inside brackets the
// first token picks the arithmetic and the result is converted: (7 DIV 2) * 1.5 is 3 * 1.5, which
// is 4.5. A bracketed string that is not a number counts as -1. A sign covers the whole term, as
// in IntFactor.
double TPoorPascal::RealFactor(TPPAParser& p)
{
    if (p.Is("(") || p.Is("+") || p.Is("-")) {
        NestingGuard guard(*this);
        if (p.Match("(")) {
            double value = 0.0;
            switch (TypeOfFirst(p, TPPAValueType::Real)) {
            case TPPAValueType::String:
                value = TextToReal(StrExpr(p)).value_or(-1.0);
                break;
            case TPPAValueType::Integer:
                value = static_cast<double>(IntExpr(p));
                break;
            default:
                value = RealExpr(p);
                break;
            }
            if (!p.Match(")"))
                Fail(kNoRightBracket);
            return value;
        }
        if (p.Match("+"))
            return RealTerm(p);
        p.NextToken();
        return -RealTerm(p);
    }
    if (p.Is(")"))
        Fail(kSyntaxError, p.ErrorToken());
    if (p.Kind() == TPPATokenKind::Integer || p.Kind() == TPPATokenKind::Real) {
        const double value = TextToReal(p.Token()).value_or(0.0);
        p.NextToken();
        return value;
    }
    if (p.Kind() == TPPATokenKind::Identifier)
        return NameValue(p, TPPAValueType::Real).Real;
    Fail(kSyntaxError, p.ErrorToken());
}

// A comparison yields the text "-1" or "0", which IntInContext and a Real bracket turn back into
// the usual truth values. In a chain, the next comparison is made against that text.
std::string TPoorPascal::StrExpr(TPPAParser& p)
{
    std::string left = StrConcat(p);
    while (IsComparison(p)) {
        const std::string op(p.Token());
        p.NextToken();
        const std::string right = StrConcat(p);
        // Ordinal byte order, as the bytes are unsigned.
        left = Compare(op, std::string_view(left), std::string_view(right)) ? "-1" : "0";
    }
    return left;
}

// A string literal directly after a factor is joined without a "+"; a name or a bracket needs the
// "+".
std::string TPoorPascal::StrConcat(TPPAParser& p)
{
    std::string left = StrFactor(p);
    for (;;) {
        if (!p.Match("+") && p.Kind() != TPPATokenKind::String)
            return left;
        const std::string right = StrFactor(p);
        // Tests the room left instead of adding the sizes, which cannot overflow. With a limit of
        // 10 and 8 bytes on the left, 3 more are refused because only 2 fit. The min() keeps the
        // subtraction from going below zero when the left side is already over the limit.
        if (right.size() > maxStringLength_ - std::min(left.size(), maxStringLength_))
            Fail(kStringTooLong);
        left += right;
    }
}

// Numbers are not turned into text here: a number token or a sign is a syntax error, and an
// Integer name is a type mismatch.
std::string TPoorPascal::StrFactor(TPPAParser& p)
{
    if (p.Is("(")) {
        NestingGuard guard(*this);
        p.NextToken();
        std::string value = StrExpr(p);
        if (!p.Match(")"))
            Fail(kNoRightBracket);
        return value;
    }
    if (p.Is(")"))
        Fail(kSyntaxError, p.ErrorToken());
    if (p.Kind() == TPPATokenKind::String) {
        std::string value = DecodeStringToken(p.Token());
        p.NextToken();
        return value;
    }
    if (p.Kind() == TPPATokenKind::Identifier)
        return std::move(NameValue(p, TPPAValueType::String).Str);
    Fail(kSyntaxError, p.ErrorToken());
}

// Resolves a name as a symbol first and as a function second. The one conversion made is Integer
// to Real; a Real or String name inside an integer expression fails. The type is checked before
// the symbol is read or the function called, so a mismatch has no side effect.
TPoorPascal::TValue TPoorPascal::NameValue(TPPAParser& p, TPPAValueType wanted)
{
    const std::string name(p.Token());
    auto accepts = [wanted](TPPAValueType type) {
        type = Plain(type);
        return type == wanted || (wanted == TPPAValueType::Real && type == TPPAValueType::Integer);
    };
    TValue value;
    if (TSymbolStatus* symbol = FindSymbol(name)) {
        if (!accepts(symbol->ValueType))
            Fail(kTypeMismatch, name);
        p.NextToken();
        value = ReadSymbol(*symbol);
    } else if (const TFuncStatus* function = FindFunction(name)) {
        if (!accepts(function->ResultType))
            Fail(kResultTypeMismatch, name);
        p.NextToken();
        value = CallRoutine(p, *function, true);
    } else {
        Fail(kUndefinedName, name);
    }
    if (wanted == TPPAValueType::Real && Plain(value.Type) == TPPAValueType::Integer)
        value.Real = static_cast<double>(value.Int);
    value.Type = wanted;
    return value;
}

// Expects the routine's name to be consumed already. The tokens of each argument are gathered into
// a text, which is evaluated in the type of the declared parameter; all arguments are evaluated
// from left to right before the routine runs.
TPoorPascal::TValue TPoorPascal::CallRoutine(TPPAParser& p, const TFuncStatus& routine, bool function)
{
    // This call's own values: a call inside an argument of the same routine has its own.
    TArgumentList args = routine.Arguments;
    // A routine without parameters takes no brackets; a "(" after its name is left unread.
    if (!args.empty()) {
        if (!p.Match("("))
            Fail(kSyntaxError, p.ErrorToken());
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string text;
            // Commas and brackets of inner calls lie deeper and do not end the argument: in F(G(1,
            // 2), 3) the first text is "G ( 1 , 2 )".
            int depth = 0;
            for (; !p.AtEnd(); p.NextToken()) {
                if (depth == 0 && (p.Is(",") || p.Is(")")))
                    break;
                if (p.Is("("))
                    ++depth;
                else if (p.Is(")"))
                    --depth;
                // The blank keeps neighbouring words apart when the text is parsed again; without
                // it 7 DIV 2 would run together.
                if (!text.empty())
                    text += ' ';
                text += p.Token();
            }
            // A missing argument: the error names what stands in its place.
            if (text.empty())
                Fail(kSyntaxError, p.ErrorToken());
            TArgumentStatus& arg = args[i].second;
            switch (arg.ValueType) {
            case TPPAValueType::Integer:
            case TPPAValueType::Int64Ref:
                arg.IntValue = EvalIntText(text);
                break;
            case TPPAValueType::Real:
                arg.RealValue = EvalRealText(text);
                break;
            case TPPAValueType::String:
                arg.StrValue = ZeroTerminated(EvalStrText(text));
                break;
            }
            // A missing comma needs no test here. With too few arguments the next turn stands on
            // ")" and fails on its empty text; with too many, the "," left over fails the test for
            // ")" after the loop.
            if (i + 1 < args.size())
                p.Match(",");
        }
        if (!p.Match(")"))
            Fail(kSyntaxError, p.ErrorToken());
    }
    TValue result;
    if (routine.BuiltIn)
        result = CallBuiltIn(routine, args, ")");
    else if (routine.IsDll)
        result = CallDllRoutine(routine, args, function);
    else
        result = CallHost(routine, args, function);
    // The three call paths leave Type at its default, so it is set here; NameValue relies on it to
    // widen an Integer result to Real. A procedure's result is a placeholder.
    result.Type = function ? Plain(routine.ResultType) : TPPAValueType::Integer;
    return result;
}

// Where the host has not assigned the event, the call does nothing and a function returns 0 or an
// empty string. Int64Ref results come through the Integer event.
TPoorPascal::TValue TPoorPascal::CallHost(const TFuncStatus& routine, const TArgumentList& args, bool function)
{
    TValue result;
    int errCd = 0;
    if (!function) {
        if (ProcParam)
            ProcParam(routine.Name, routine.Index, args, errCd);
    } else {
        switch (routine.ResultType) {
        case TPPAValueType::Integer:
        case TPPAValueType::Int64Ref:
            if (IntFuncParam)
                IntFuncParam(routine.Name, routine.Index, args, errCd, result.Int);
            break;
        case TPPAValueType::Real:
            if (RealFuncParam)
                RealFuncParam(routine.Name, routine.Index, args, errCd, result.Real);
            break;
        case TPPAValueType::String:
            if (StrFuncParam)
                StrFuncParam(routine.Name, routine.Index, args, errCd, result.Str);
            break;
        }
    }
    // The code is examined before the result is used, so a value set along with an error is
    // dropped.
    if (errCd != 0)
        HostError(errCd);
    result.Str = CheckedString(std::move(result.Str));
    return result;
}

TPoorPascal::TValue TPoorPascal::CallBuiltIn(const TFuncStatus& routine, const TArgumentList& args,
                                             std::string_view endToken)
{
    // These read the arguments unchecked. CallRoutine has filled one value per declared parameter,
    // so the index and view used in a case must agree with the prototype of that built-in.
    auto Int = [&](std::size_t i) { return args[i].second.IntValue; };
    auto Real = [&](std::size_t i) { return args[i].second.RealValue; };
    auto Str = [&](std::size_t i) -> const std::string& { return args[i].second.StrValue; };
    // A wait (Sleep, Pause, a waited-for program) asks the host between its slices whether the
    // user stopped the run, as the statements do: Esc ends it, and the run then ends as at Esc.
    int stopCd = 0;
    // Once a code has been given, the host is not asked again and the code is kept. It is raised
    // only after the switch, so that the wait returns normally first.
    const auto stop = [this, &stopCd] {
        if (!stopRequest_ && stopCd == 0 && StopQueryProc)
            StopQueryProc(stopCd);
        return stopRequest_ || stopCd != 0;
    };
    TValue r;
    switch (routine.Index) {
    case 0x0001:
        System().ProcessMessages(true);
        break;
    // For example, 4294967396 waits 100 ms, while 3000000000 turns negative and does not wait.
    case 0x0002:
        // The low 32 bits, as the system takes them; a negative time (an endless wait there)
        // does not wait at all.
        if (const auto ms = static_cast<int32_t>(static_cast<uint32_t>(U(Int(0)))); ms > 0)
            System().Sleep(ms, stop);
        break;
    case 0x0003:
        // Set before PauseProc runs, so a handler that calls Resume() at once is honoured and the
        // loop never waits.
        paused_ = true;
        if (PauseProc)
            PauseProc();
        while (paused_ && !stop())
            System().WaitForMessages();
        // Needed when the wait ended through a stop: paused_ is then still true and Paused() would
        // go on reporting a pause.
        paused_ = false;
        break;
    case 0x1001: {  // Copy
        const std::string& s = Str(0);
        // A start below 1 is raised to 1 without shortening the count: start 0 and count 2 on
        // "abc" give "ab". A start past the end gives an empty string.
        const int64_t start = std::max<int64_t>(Int(1), 1);
        const int64_t count = Int(2);
        if (count > 0 && start <= static_cast<int64_t>(s.size()))
            r.Str = s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size()))));
        break;
    }
    case 0x1002: {  // Delete
        r.Str = Str(0);
        // Unlike Copy, a position outside 1..size changes nothing. The count is cut to what
        // remains: position 5 and count 10 on "abcdef" remove 2 bytes and leave "abcd".
        const int64_t index = Int(1), count = Int(2), size = static_cast<int64_t>(r.Str.size());
        if (index >= 1 && index <= size && count > 0)
            r.Str.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(std::min(count, size - index + 1)));
        break;
    }
    case 0x1003:
        r.Str = CheckedString(System().InputBox(Str(0), Str(1), Str(2)));
        break;
    case 0x1004: {  // Insert
        r.Str = Str(1);
        // The first argument goes into the second. A position out of range moves to the nearer
        // end: 9 on "abc" becomes 4, which appends.
        const int64_t index = std::clamp<int64_t>(Int(2), 1, static_cast<int64_t>(r.Str.size()) + 1);
        if (Str(0).size() > maxStringLength_ - std::min(r.Str.size(), maxStringLength_))
            Fail(kStringTooLong);
        r.Str.insert(static_cast<std::size_t>(index - 1), Str(0));
        break;
    }
    case 0x1005:
        r.Str = vcl::IntToStr(Int(0));
        break;
    case 0x1006:
        r.Str = vcl::AnsiLowerCase(Str(0));
        break;
    case 0x1007:
        r.Str = vcl::Trim(Str(0));
        break;
    case 0x1008:
        r.Str = vcl::TrimLeft(Str(0));
        break;
    case 0x1009:
        r.Str = vcl::TrimRight(Str(0));
        break;
    case 0x100A:
        r.Str = vcl::AnsiUpperCase(Str(0));
        break;
    case 0x100B:
        r.Str = vcl::FloatToStr(Real(0));
        break;
    case 0x2001:
        r.Int = vcl::AnsiCompareStr(Str(0), Str(1));
        break;
    // Only -1, the language's own true, sets the flag; 1 counts as false.
    case 0x2002:
        r.Int = System().Exec(Str(0), Str(1), Int(2) == -1, stop);
        break;
    // The length is in bytes, so a double-byte character counts as 2.
    case 0x2003:
        r.Int = static_cast<int64_t>(Str(0).size());
        break;
    case 0x2004:
        r.Int = System().MessageBox(Str(0), Str(1), static_cast<uint32_t>(U(Int(2))));
        break;
    case 0x2005:
        r.Int = CharPos(Str(0), Str(1));
        break;
    case 0x2006:
        r.Int = System().Shell(Str(0), Str(1));
        break;
    // Unreadable text gives 0 here, not the -1 of a string met in an integer context.
    case 0x2007:
        r.Int = TextToInt(Str(0)).value_or(0);
        break;
    // The argument is compared with each whole line of define_, ignoring case, and a match gives
    // -1.
    case 0x2008:
        r.Int = 0;
        for (int i = 0; i < define_.Count(); ++i) {
            if (vcl::SameText(define_[i], Str(0)))
                r.Int = -1;
        }
        break;
    case 0x2009:
        r.Int = TruncToInt(Real(0));
        break;
    case 0x200A:
        r.Int = RoundToInt(Real(0));
        break;
    case 0x200B:
        r.Int = RegisterDllRoutine(Str(0), Str(1), Str(2), Str(3));
        break;
    case 0x3001:
        // The fraction keeps the sign: -2.75 gives -0.75.
        r.Real = Real(0) - std::trunc(Real(0));
        break;
    case 0x3002:
        r.Real = std::trunc(Real(0));
        break;
    case 0x3003:
        r.Real = TextToReal(Str(0)).value_or(0.0);
        break;
    default:  // declared only: PtrToStr, IntToPtr, FloatToPtr, StrToPtr, PtrToInt, PtrToFloat
        Fail(kUndeclaredBuiltIn, endToken);
    }
    if (stopCd != 0)
        HostError(stopCd);
    return r;
}

// Only records the routine; the library is first used by CallDllRoutine. Each letter of `params`
// declares one parameter, so "ISR" means Integer, String, Real, and a letter not listed in typeOf
// counts as Integer. Returns -1 on success and 0 when the name is already a routine or there are
// too many parameters.
int64_t TPoorPascal::RegisterDllRoutine(const std::string& dll, const std::string& name, const std::string& params,
                                        const std::string& result)
{
    // The argument area holds 32 words; a routine with more parameters cannot be called.
    if (FindProcedure(name) || FindFunction(name) || params.size() > 32)
        return 0;
    auto typeOf = [](char letter) {
        switch (letter) {
        case 'R':
        case 'r':
            return TPPAValueType::Real;
        case 'S':
        case 's':
            return TPPAValueType::String;
        case 'L':
        case 'l':
            return TPPAValueType::Int64Ref;
        default:
            return TPPAValueType::Integer;
        }
    };
    TFuncStatus routine;
    routine.Name = name;
    routine.IsDll = true;
    routine.DllName = dll;
    routine.Index = dllCount_++;
    for (std::size_t i = 0; i < params.size(); ++i) {
        TArgumentStatus status;
        status.ValueType = typeOf(params[i]);
        routine.Arguments.emplace_back("Arg" + std::to_string(i + 1), std::move(status));
    }
    // Only the first letter of `result` counts, and an empty one makes the routine a procedure.
    // This may run while an argument of another call is evaluated; inserting into a std::map does
    // not move its entries, so the routine reference held by that call stays valid.
    if (!result.empty())
        routine.ResultType = typeOf(result.front());
    (result.empty() ? procedures_ : functions_).emplace(name, std::move(routine));
    return -1;
}

// Every argument becomes one machine word: an Integer by value, the others by address.
TPoorPascal::TValue TPoorPascal::CallDllRoutine(const TFuncStatus& routine, const TArgumentList& args, bool function)
{
    std::vector<uintptr_t> words;
    words.reserve(args.size());
    // `arg` must stay a reference: the addresses collected point into `args` itself, which
    // outlives the call, whereas those of a loop copy would dangle.
    for (const auto& [name, arg] : args) {
        switch (arg.ValueType) {
        // The low 32 bits, zero-extended: -1 is passed as FFFFFFFF even where a word is wider.
        case TPPAValueType::Integer:
            words.push_back(static_cast<uint32_t>(U(arg.IntValue)));
            break;
        case TPPAValueType::Real:
            words.push_back(reinterpret_cast<uintptr_t>(&arg.RealValue));
            break;
        case TPPAValueType::String:
            words.push_back(reinterpret_cast<uintptr_t>(arg.StrValue.c_str()));
            break;
        case TPPAValueType::Int64Ref:
            words.push_back(reinterpret_cast<uintptr_t>(&arg.IntValue));
            break;
        }
    }
    TValue r;
    // The caller of the native code has to know this beforehand, as a floating-point result is
    // returned differently from a word; `take` then receives the bits of the double.
    const bool real = function && routine.ResultType == TPPAValueType::Real;
    // A text or a number at a returned address belongs to the library: it is copied while the
    // library is still loaded.
    const auto take = [&](uint64_t returned) {
        if (!function)
            return;
        const auto address = static_cast<uintptr_t>(returned);
        switch (routine.ResultType) {
        // The result is read as unsigned 32 bits, so FFFFFFFF reaches the script as 4294967295.
        case TPPAValueType::Integer:
            r.Int = static_cast<uint32_t>(returned);
            break;
        // The routine returns the address of the integer. memcpy reads it without requiring
        // alignment, and a null address leaves 0.
        case TPPAValueType::Int64Ref:
            if (address != 0)
                std::memcpy(&r.Int, reinterpret_cast<const void*>(address), sizeof r.Int);
            break;
        case TPPAValueType::Real:
            r.Real = CheckedReal(std::bit_cast<double>(returned));
            break;
        case TPPAValueType::String:
            if (address != 0) {
                const char* text = reinterpret_cast<const char*>(address);
                // Reads at most one byte more than the limit, so a text without a terminator is
                // not followed endlessly. That extra byte lets CheckedString see that the text is
                // too long, instead of a cut text passing as complete.
                r.Str.assign(text, strnlen(text, maxStringLength_ + 1));
                r.Str = CheckedString(std::move(r.Str));
            }
            break;
        }
    };
    System().CallDllRoutine(routine.DllName, routine.Name, words,
                            real ? TPPASystem::TDllReturn::Real : TPPASystem::TDllReturn::Word, take);
    return r;
}

} // namespace orrelin
