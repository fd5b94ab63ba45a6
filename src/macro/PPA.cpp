/*
 * Keeps the symbol and routine tables of a small Pascal-like script interpreter and takes a script
 * from source text to the start of its block. The constructor enters the constants and built-in
 * routines. Execute resets the run's state, drops what the last run declared, declares the
 * prototypes listed for it and calls RunSource, which normalises the source, reads a leading VAR
 * section into the symbol table and hands the body to ExecBlock. Symbols marked as host objects
 * are read and written through callbacks, while the others live in the table alone.
 */
#include "macro/PPA.h"

#include "macro/PPALanguage.h"
#include "macro/PPAParser.h"
#include "macro/PPAValues.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <array>
#include <functional>

namespace orrelin {

using namespace ppa;

namespace {

// The type named by the current token, if it is a type word.
std::optional<TPPAValueType> TypeWord(const TPPAParser& p)
{
    // The parser stays on the word; a caller that accepts the type steps past it. No word gives
    // Int64Ref.
    if (p.Is("INTEGER"))
        return TPPAValueType::Integer;
    if (p.Is("REAL"))
        return TPPAValueType::Real;
    if (p.Is("STRING"))
        return TPPAValueType::String;
    return std::nullopt;
}

// One group "name {, name} : type" of a parameter list or the variable section; `check` refuses a
// name (given with the names read before it in the group). A missing colon or type word fails
// with the token found.
std::pair<std::vector<std::string>, TPPAValueType>
ReadNameGroup(TPPAParser& p, const std::function<void(const std::string&, const std::vector<std::string>&)>& check)
{
    // "A, B : INTEGER" returns the names A and B with Integer, and leaves the parser on the token
    // after the type word.
    std::vector<std::string> names;
    for (;;) {
        if (p.Kind() != TPPATokenKind::Identifier)
            Fail(kSyntaxError, p.ErrorToken());
        std::string name(p.Token());
        // Called before the name is added, so `names` holds only the earlier ones of the group;
        // the check refuses a name by throwing.
        check(name, names);
        names.push_back(std::move(name));
        p.NextToken();
        if (!p.Match(","))
            break;
    }
    if (!p.Match(":"))
        Fail(kSyntaxError, p.ErrorToken());
    const auto type = TypeWord(p);
    if (!type)
        Fail(kSyntaxError, p.ErrorToken());
    p.NextToken();
    return {std::move(names), *type};
}

} // namespace

bool TPoorPascal::NameLess::operator()(std::string_view a, std::string_view b) const
{
    // Names are compared at every use of a name in a running script: ASCII letters folded in
    // place, nothing copied.
    const auto fold = [](char c) {
        // Going through unsigned char keeps bytes from 0x80 up above ASCII, also where plain char
        // is signed.
        const auto u = static_cast<unsigned char>(c);
        // 'b' (98) becomes 66, the code of 'B', so "abc" and "ABC" compare as the same name.
        return u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = fold(a[i]), y = fold(b[i]);
        if (x != y)
            return x < y;
    }
    // All shared bytes are equal here, so "AB" sorts before "ABC". Equal lengths give false both
    // ways round, which an ordered table takes as one and the same key.
    return a.size() < b.size();
}

TPoorPascal::NestingGuard::NestingGuard(TPoorPascal& owner) : owner_(owner)
{
    // The check stands before the increment: no destructor runs for a constructor that throws, so
    // a refused guard must leave the count as it found it.
    if (owner_.nesting_ >= owner_.kMaxNesting)
        Fail(kTooDeep);
    ++owner_.nesting_;
}

TPoorPascal::TPoorPascal()
{
    // True is -1, which has every bit set, so its bitwise complement is False's 0. Mind the
    // argument order: AddIntConst takes readOnly before the value, AddStrConst after it.
    AddIntConst("True", true, -1);
    AddIntConst("False", true, 0);
    AddStrConst("Nil", "", true);
    // Built-in prototypes pass through the same parser as the declared ones, so a malformed or
    // repeated one makes the constructor throw.
    for (const R_PPABuiltIn& builtIn : PPABuiltIns())
        DeclareRoutine(builtIn.Prototype, true);
}

TPoorPascal::~TPoorPascal() = default;

void TPoorPascal::AddSymbol(TSymbolStatus entry)
{
    if (symbols_.find(entry.Name) != symbols_.end())
        Fail(kDuplicateSymbol, entry.Name);
    // The key needs a copy of its own, as the entry holding the name is moved into the table in
    // the next statement.
    std::string key = entry.Name;
    symbols_.emplace(std::move(key), std::move(entry));
}

void TPoorPascal::AddIntSymbol(const std::string& name, bool readOnly, bool hostObject, int64_t value, int index)
{
    TSymbolStatus entry;
    entry.Name = name;
    // Permanent entries outlast the clearing at the start of Execute; names from a VAR section
    // lack the mark and are dropped there.
    entry.Permanent = true;
    entry.ReadOnly = readOnly;
    entry.HostObject = hostObject;
    entry.ValueType = TPPAValueType::Integer;
    entry.IntValue = value;
    entry.RealValue = static_cast<double>(value);
    entry.Index = index;
    AddSymbol(std::move(entry));
}

void TPoorPascal::AddStrSymbol(const std::string& name, bool readOnly, bool hostObject, const std::string& value,
                               int index)
{
    TSymbolStatus entry;
    entry.Name = name;
    entry.Permanent = true;
    entry.ReadOnly = readOnly;
    entry.HostObject = hostObject;
    entry.ValueType = TPPAValueType::String;
    entry.StrValue = ZeroTerminated(value);
    entry.Index = index;
    AddSymbol(std::move(entry));
}

void TPoorPascal::AddIntConst(const std::string& name, bool readOnly, int64_t value)
{
    // Not a host object, so ReadSymbol returns the stored value without calling the host, and the
    // index 0 goes unused there.
    AddIntSymbol(name, readOnly, false, value, 0);
}

void TPoorPascal::AddIntObject(const std::string& name, bool readOnly, int64_t value, int index)
{
    // As a host object the symbol is read and written through IntObjParam, which receives `index`.
    // The value given here is what the first read is preset to, and the answer if no callback is
    // set.
    AddIntSymbol(name, readOnly, true, value, index);
}

void TPoorPascal::AddStrConst(const std::string& name, const std::string& value, bool readOnly)
{
    AddStrSymbol(name, readOnly, false, value, 0);
}

void TPoorPascal::AddStrObject(const std::string& name, const std::string& value, bool readOnly, int index)
{
    AddStrSymbol(name, readOnly, true, value, index);
}

std::string TPoorPascal::GetStrVar(const std::string& name) const
{
    // An unknown name and a symbol of another type both give an empty text, so a caller can't tell
    // them from an empty string. For a host object this is the stored value; the host is not
    // asked.
    const auto it = symbols_.find(name);
    if (it == symbols_.end() || it->second.ValueType != TPPAValueType::String)
        return {};
    return it->second.StrValue;
}

void TPoorPascal::GetArgument(const TArgumentList& argument, int i, TArgumentValue& value)
{
    // Arguments count from 0. An index outside the list raises the string list's error instead of
    // a script failure.
    if (i < 0 || static_cast<std::size_t>(i) >= argument.size())
        throw vcl::EStringListError(Message("リストのインデックスが範囲外です (%s)", std::to_string(i)));
    const TArgumentStatus& arg = argument[static_cast<std::size_t>(i)].second;
    switch (arg.ValueType) {
    case TPPAValueType::Integer:
    case TPPAValueType::Int64Ref:
        // All three views are filled whatever the type: the integer 12 gives 12, 12.0 and "12".
        value.IntValue = arg.IntValue;
        value.RealValue = static_cast<double>(arg.IntValue);
        value.StrValue = vcl::IntToStr(arg.IntValue);
        break;
    case TPPAValueType::Real:
        // A host routine reads all three views; a real beyond the integers must still reach it.
        value.IntValue = IntegerView(arg.RealValue);
        value.RealValue = arg.RealValue;
        value.StrValue = vcl::FloatToStr(arg.RealValue);
        break;
    case TPPAValueType::String:
        // Text that yields no number counts as 0 in both number views, while the text itself is
        // passed on unchanged.
        value.IntValue = TextToInt(arg.StrValue).value_or(0);
        value.RealValue = TextToReal(arg.StrValue).value_or(0.0);
        value.StrValue = arg.StrValue;
        break;
    }
}

void TPoorPascal::Stop()
{
    // This only leaves a request and lifts the pause, so a run asked to stop is not still marked
    // as paused. Execute clears the request, so one made between runs has no effect on the next.
    stopRequest_ = true;
    paused_ = false;
}

TPoorPascal::TSymbolStatus* TPoorPascal::FindSymbol(std::string_view name)
{
    // The pointer leads into the table itself, so it must not be kept past the erasing of its
    // entry, which Execute does for names that are not permanent.
    const auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
}

TPoorPascal::TFuncStatus* TPoorPascal::FindProcedure(std::string_view name)
{
    const auto it = procedures_.find(name);
    return it == procedures_.end() ? nullptr : &it->second;
}

TPoorPascal::TFuncStatus* TPoorPascal::FindFunction(std::string_view name)
{
    const auto it = functions_.find(name);
    return it == functions_.end() ? nullptr : &it->second;
}

void TPoorPascal::DeclareRoutine(std::string_view line, bool builtIn)
{
    // The closing semicolon is required, then cut off. "function F(s: String): Integer; index 5;"
    // ends up in functions_ as F with one String parameter, an Integer result and Index 5.
    std::string text = PPAUpper(vcl::Trim(line));
    const bool procedure = text.starts_with("PROCEDURE ");
    if ((!procedure && !text.starts_with("FUNCTION ")) || !text.ends_with(";"))
        Fail(kDefinitionError);
    text.pop_back();
    text = vcl::Trim(text);

    TPPAParser p(text);
    p.NextToken();  // the PROCEDURE or FUNCTION word
    if (p.Kind() != TPPATokenKind::Identifier)
        Fail(kDefinitionError);
    TFuncStatus routine;
    routine.Name = std::string(p.Token());
    routine.BuiltIn = builtIn;
    // Procedures and functions share one set of names, though they are kept in two tables.
    if (FindProcedure(routine.Name) || FindFunction(routine.Name))
        Fail(kDuplicateRoutine, routine.Name);
    p.NextToken();

    if (p.Is("(")) {
        if (text.find(')') == std::string::npos)
            Fail(kDefinitionError);
        p.NextToken();
        while (!p.AtEnd() && !p.Is(")")) {
            auto [names, type] = ReadNameGroup(p, [&](const std::string& name, const std::vector<std::string>& group) {
                // Two places are searched: earlier groups, as in "(A: REAL; A: REAL)", and the
                // group being read, as in "(A, A: REAL)", whose names are not in Arguments yet.
                // Plain equality will do because the whole prototype went through PPAUpper.
                const bool repeated =
                    std::any_of(routine.Arguments.begin(), routine.Arguments.end(),
                                [&](const auto& declared) { return declared.first == name; }) ||
                    std::find(group.begin(), group.end(), name) != group.end();
                if (repeated)
                    Fail(kDuplicateParameter, name);
            });
            for (std::string& name : names) {
                TArgumentStatus status;
                status.ValueType = type;
                routine.Arguments.emplace_back(std::move(name), std::move(status));
            }
            if (p.Match(";"))
                continue;
            if (!p.Is(")"))
                Fail(kSyntaxError, p.ErrorToken());
        }
        p.Match(")");
    }
    if (!procedure) {
        if (!p.Match(":"))
            Fail(kDefinitionError);
        const auto type = TypeWord(p);
        if (!type)
            Fail(kDefinitionError);
        routine.ResultType = *type;
        p.NextToken();
    }
    // With no INDEX clause the routine keeps its default index; INDEX followed by anything but an
    // integer gives 0.
    if (p.Match(";") && p.Match("INDEX"))
        routine.Index = p.Kind() == TPPATokenKind::Integer ? static_cast<int>(IntLiteral(p.Token())) : 0;

    std::string key = routine.Name;
    (procedure ? procedures_ : functions_).emplace(std::move(key), std::move(routine));
}

std::string TPoorPascal::StripSource(const vcl::TStringList& source) { return NormalisedSource(source, nullptr); }

std::string TPoorPascal::NormalisedSource(const vcl::TStringList& source, std::vector<int>* lines)
{
    // Tokens are joined by single blanks, and lines with nothing but comments or blanks vanish.
    // `lines` receives the source line, counted from 1, of each line kept: if the second of three
    // lines is only a comment, it gets 1 and 3.
    std::string out;
    for (int i = 0; i < source.Count(); ++i) {
        std::string line;
        // Every source line has a parser of its own, so no token or comment state carries over to
        // the next line.
        for (TPPAParser p(source[i], true); !p.AtEnd(); p.NextToken()) {
            if (p.Kind() == TPPATokenKind::Comment)
                continue;
            if (!line.empty())
                line += ' ';
            line += p.Token();
        }
        if (line.empty())
            continue;
        // The break goes before each kept line except the first, so the breaks ahead of a position
        // equal its index in `lines`. SourceLineOf depends on this.
        if (!out.empty())
            out += "\r\n";
        out += line;
        if (lines)
            lines->push_back(i + 1);
    }
    return out;
}

int TPoorPascal::SourceLineOf(std::string_view text) const
{
    // The place is found by address, so `text` must be a view into the text of the current run; a
    // copy of the same characters gives 0, as does a call outside a run.
    const char* begin = runText_.data();
    if (!begin || text.data() < begin || text.data() >= begin + runText_.size())
        return 0;
    const auto offset = static_cast<std::size_t>(text.data() - begin);
    const auto breaks = static_cast<std::size_t>(std::count(begin, begin + offset, '\n'));
    return breaks < runLines_.size() ? runLines_[breaks] : 0;
}

void TPoorPascal::ReadVarSection(TPPAParser& p)
{
    while (!p.AtEnd() && !p.Is("BEGIN")) {
        auto [names, type] = ReadNameGroup(p, [&](const std::string& name, const std::vector<std::string>& group) {
            // The group is searched separately because its names enter the table only once the
            // whole group has been read. FindSymbol covers earlier groups and the permanent names,
            // so a script can't declare its own "True".
            const bool repeated = std::any_of(group.begin(), group.end(),
                                              [&](const std::string& other) { return vcl::SameText(other, name); });
            if (repeated || FindSymbol(name))
                Fail(kDuplicateSymbol, name);
        });
        if (!p.Match(";"))
            Fail(kSyntaxError, p.ErrorToken());
        for (std::string& name : names) {
            TSymbolStatus entry;
            entry.Name = std::move(name);
            entry.ValueType = type;
            AddSymbol(std::move(entry));
        }
    }
}

void TPoorPascal::Execute()
{
    if (running_)
        Fail(kAlreadyRunning);
    running_ = true;
    // Clears the flag on every way out, exceptions included. The check above comes before it, so a
    // refused second call leaves the running one's flag alone.
    struct RunningFlag {
        bool& flag;
        ~RunningFlag() { flag = false; }
    } runningFlag{running_};

    stopRequest_ = break_ = continue_ = exit_ = paused_ = false;
    dllCount_ = 0;
    nesting_ = 0;
    steps_ = 0;
    // The script's own names are dropped here, not when a run ends, so GetStrVar can still read a
    // script's string variable afterwards.
    std::erase_if(symbols_, [](const auto& item) { return !item.second.Permanent; });
    std::erase_if(procedures_, [](const auto& item) { return !item.second.BuiltIn; });
    std::erase_if(functions_, [](const auto& item) { return !item.second.BuiltIn; });
    // The prototypes are declared anew for each run. This has to follow the erasing, or the second
    // run would fail on duplicate names. Blank lines are skipped, since DeclareRoutine refuses
    // them.
    for (int i = 0; i < declarePrototype_.Count(); ++i) {
        const std::string line = vcl::Trim(declarePrototype_[i]);
        if (!line.empty())
            DeclareRoutine(line, false);
    }
    RunSource();
}

void TPoorPascal::RunSource()
{
    runLines_.clear();
    const std::string text = NormalisedSource(source_, &runLines_);
    runText_ = text;
    // runText_ is only a view of the local `text`. Declared after it, this object is destroyed
    // first and empties the view before the characters go.
    struct Forget {
        std::string_view& text;
        ~Forget() { text = {}; }
    } forget{runText_};
    TPPAParser p(text);
    if (!p.Match("VAR")) {
        ExecBlock(text);
        return;
    }
    try {
        ReadVarSection(p);
    } catch (EPoorPascal& e) {
        // The caught exception itself gets the line and is thrown on. At the end of the text there
        // is no current token, so the error token gives the place.
        e.Line = SourceLineOf(p.AtEnd() ? p.ErrorToken() : p.Token());
        throw;
    }
    const std::size_t start = p.Offset();
    std::size_t lastEnd = std::string::npos;
    // The last END in the remaining text bounds the body. Those of inner blocks are passed over,
    // and whatever follows the last one is left out.
    for (; !p.AtEnd(); p.NextToken()) {
        if (p.Is("END"))
            lastEnd = p.Offset();
    }
    if (lastEnd == std::string::npos)
        Fail(kNoEnd, "Block");
    // A view, not a copy, so that SourceLineOf can still trace positions in the body back to the
    // source.
    ExecBlock(std::string_view(text).substr(start, lastEnd - start));
}

void TPoorPascal::HostError(int errCd)
{
    std::string message;
    // With ErrorProc set, the message is whatever it leaves in the string, even nothing; the
    // general text with the code is used only without it.
    if (ErrorProc)
        ErrorProc(errCd, message);
    else
        message = Message(kHostError, std::to_string(errCd));
    EPoorPascal failure(message);
    failure.FromHost = true;
    throw failure;
}

TPoorPascal::TValue TPoorPascal::ReadSymbol(TSymbolStatus& symbol)
{
    TValue value;
    // The stored value is copied first: it is the preset the host sees, and the answer when no
    // callback is set.
    value.Type = symbol.ValueType;
    value.Int = symbol.IntValue;
    value.Real = symbol.RealValue;
    value.Str = symbol.StrValue;
    if (!symbol.HostObject)
        return value;
    // The value read is the answer of this read only; the stored value stays the last one
    // assigned, which is what the next read is preset to.
    int errCd = 0;
    switch (symbol.ValueType) {
    case TPPAValueType::Integer:
    case TPPAValueType::Int64Ref:
        // The third argument tells the host the direction: 0 for a read here, 1 for a write in
        // WriteSymbol.
        if (IntObjParam)
            IntObjParam(symbol.Name, symbol.Index, 0, errCd, value.Int);
        break;
    case TPPAValueType::Real:
        if (RealObjParam)
            RealObjParam(symbol.Name, symbol.Index, 0, errCd, value.Real);
        break;
    case TPPAValueType::String:
        if (StrObjParam)
            StrObjParam(symbol.Name, symbol.Index, 0, errCd, value.Str);
        // The host may have returned a text of any length, so the script's limit is applied before
        // the value is used.
        value.Str = CheckedString(std::move(value.Str));
        break;
    }
    if (errCd != 0)
        HostError(errCd);
    return value;
}

void TPoorPascal::WriteSymbol(TSymbolStatus& symbol, const TValue& value)
{
    int errCd = 0;  // a write's code is not examined: a refused write leaves the stored value
    // The value must already fit the symbol's type: an integer symbol takes value.Int and ignores
    // the rest. ReadOnly is not looked at here, so that check belongs before the call.
    switch (symbol.ValueType) {
    case TPPAValueType::Integer:
    case TPPAValueType::Int64Ref: {
        symbol.IntValue = value.Int;
        symbol.RealValue = static_cast<double>(value.Int);
        // The host gets a copy, so anything it changes there does not reach the stored value.
        int64_t v = symbol.IntValue;
        if (symbol.HostObject && IntObjParam)
            IntObjParam(symbol.Name, symbol.Index, 1, errCd, v);
        break;
    }
    case TPPAValueType::Real: {
        symbol.RealValue = value.Real;
        double v = symbol.RealValue;
        if (symbol.HostObject && RealObjParam)
            RealObjParam(symbol.Name, symbol.Index, 1, errCd, v);
        break;
    }
    case TPPAValueType::String: {
        symbol.StrValue = ZeroTerminated(value.Str);
        std::string v = symbol.StrValue;
        if (symbol.HostObject && StrObjParam)
            StrObjParam(symbol.Name, symbol.Index, 1, errCd, v);
        break;
    }
    }
}

std::string TPoorPascal::CheckedString(std::string s) const
{
    // The limit is inclusive: a string of exactly maxStringLength_ bytes passes.
    if (s.size() > maxStringLength_)
        Fail(kStringTooLong);
    return s;
}

void TPoorPascal::CountStep()
{
    // Counted before the comparison, so a limit of 100 lets 100 steps through and fails on the
    // 101st. A limit of 0 means none.
    ++steps_;
    if (stepLimit_ != 0 && steps_ > stepLimit_)
        Fail(kTooManySteps);
}

std::string MacroFailureText(const std::exception& failure)
{
    std::string text = failure.what();
    if (const auto* script = dynamic_cast<const EPoorPascal*>(&failure); script && script->Line > 0)
        text += "\r\n" + Message(kFailureLine, std::to_string(script->Line));
    return text;
}

} // namespace orrelin
