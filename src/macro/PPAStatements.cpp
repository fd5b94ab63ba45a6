// Statements of the macro language. No syntax tree is kept: a statement list is held as its
// normalised text, split and scanned again each time it runs, so a loop body is read anew in
// every turn. BEGIN, REPEAT and CASE open a nesting level, END and UNTIL close one.
#include "macro/PPA.h"

#include "macro/PPAParser.h"
#include "macro/PPAValues.h"

namespace orrelin {

using namespace ppa;

namespace {

// +1 for a word that opens a level, -1 for one that closes it.
int DepthChange(const TPPAParser& p)
{
    if (p.Is("BEGIN") || p.Is("REPEAT") || p.Is("CASE"))
        return 1;
    return p.Is("END") || p.Is("UNTIL") ? -1 : 0;
}

// The words of the language (compared without regard to case): a statement that starts with one
// of them where it does not belong breaks the grammar.
bool IsLanguageWord(std::string_view name)
{
    static constexpr std::string_view kWords[] = {"AND",   "BEGIN", "BREAK", "CASE",  "CONTINUE", "DIV",  "DO",
                                                  "DOWNTO", "ELSE", "END",   "EXIT",  "FOR",      "IF",   "MOD",
                                                  "NOT",   "OF",    "OR",    "REPEAT", "SHL",     "SHR",  "THEN",
                                                  "TO",    "UNTIL", "VAR",   "WHILE", "XOR"};
    for (std::string_view word : kWords) {
        if (word.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < word.size() && same; ++i)
            same = word[i] == (name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i]);
        if (same)
            return true;
    }
    return false;
}

void Append(std::string& text, std::string_view token)
{
    if (!text.empty())
        text += ' ';
    text += token;
}

// The part of a parser's text from the first token added to the end of the last one: the tokens
// as they stand in the script, so that the part keeps its place in the script's text.
class TokenSpan {
public:
    void Add(const TPPAParser& p)
    {
        if (first_ == std::string_view::npos)
            first_ = p.Offset();
        last_ = p.Offset() + p.Token().size();
    }
    bool Empty() const { return first_ == std::string_view::npos; }
    std::string_view Of(const TPPAParser& p) const
    {
        return Empty() ? std::string_view() : p.Text().substr(first_, last_ - first_);
    }

private:
    std::size_t first_ = std::string_view::npos;
    std::size_t last_ = 0;
};

bool HasToken(std::string_view text, std::string_view token)
{
    for (TPPAParser p(text); !p.AtEnd(); p.NextToken()) {
        if (p.Is(token))
            return true;
    }
    return false;
}

} // namespace

void TPoorPascal::ExecBlock(std::string_view text)
{
    NestingGuard guard(*this);
    System().ProcessMessages(false);
    if (StopQueryProc) {
        int errCd = 0;
        StopQueryProc(errCd);
        if (errCd != 0)
            HostError(errCd);
    }
    for (std::string_view statement : SplitStatements(text)) {
        if (Halted())
            return;
        ExecStatement(statement);
    }
}

std::vector<std::string_view> TPoorPascal::SplitStatements(std::string_view text)
{
    std::vector<std::string_view> statements;
    TPPAParser p(text);
    TokenSpan current;
    int depth = 0;
    for (; !p.AtEnd(); p.NextToken()) {
        if (depth == 0 && p.Is(";")) {
            if (!current.Empty())
                statements.push_back(current.Of(p));
            current = {};
            continue;
        }
        depth += DepthChange(p);
        current.Add(p);
    }
    if (!current.Empty())
        statements.push_back(current.Of(p));
    return statements;
}

std::string_view TPoorPascal::CollectUntil(TPPAParser& p, std::initializer_list<std::string_view> stopWords)
{
    TokenSpan text;
    for (bool first = true; !p.AtEnd(); first = false, p.NextToken()) {
        if (!first) {
            bool stop = false;
            for (std::string_view word : stopWords)
                stop = stop || p.Is(word);
            if (stop)
                break;
        }
        text.Add(p);
    }
    return text.Of(p);
}

std::string_view TPoorPascal::ReadToMatching(TPPAParser& p, std::string_view closer)
{
    TokenSpan text;
    int depth = 0;
    for (; !p.AtEnd(); p.NextToken()) {
        if (depth == 0 && p.Is(closer))
            break;
        depth += DepthChange(p);
        text.Add(p);
    }
    return text.Of(p);
}

std::string_view TPoorPascal::ReadBranch(TPPAParser& p)
{
    if (p.Match("BEGIN"))
        return ReadToMatching(p, "END");
    // A simple statement: up to the first ; at depth 0, or an ELSE at depth 0 unless an IF was
    // read (that ELSE is the inner IF's). A REPEAT is read through its UNTIL condition.
    TokenSpan text;
    int depth = 0;
    bool sawIf = false;
    for (; !p.AtEnd(); p.NextToken()) {
        if (depth == 0 && (p.Is(";") || (!sawIf && p.Is("ELSE"))))
            break;
        if (p.Is("IF"))
            sawIf = true;
        depth += DepthChange(p);
        text.Add(p);
    }
    return text.Of(p);
}

void TPoorPascal::ExecStatement(std::string_view text)
{
    try {
        RunStatement(text);
    } catch (EPoorPascal& e) {
        // The innermost statement that failed names the line; the host's own failures are its.
        if (e.Line == 0 && !e.FromHost)
            e.Line = SourceLineOf(text);
        throw;
    }
}

void TPoorPascal::RunStatement(std::string_view text)
{
    CountStep();
    TPPAParser p(text);
    if (p.Kind() != TPPATokenKind::Identifier)
        Fail(kSyntaxError, p.ErrorToken());
    bool done = false;
    const std::string first(p.Token());
    const size_t firstOffset = p.Offset();
    if (const TFuncStatus* procedure = FindProcedure(first)) {
        p.NextToken();
        CallRoutine(p, *procedure, false);
        done = true;
    } else if (const TFuncStatus* function = FindFunction(first)) {
        p.NextToken();
        CallRoutine(p, *function, true);
        done = true;
    }
    if (p.Kind() == TPPATokenKind::Identifier) {
        if (TSymbolStatus* symbol = FindSymbol(p.Token())) {
            if (symbol->ReadOnly)
                Fail(kReadOnly, symbol->Name);
            p.NextToken();
            if (!p.Is(":="))
                Fail(kSyntaxError, p.ErrorToken());
            const std::string_view rhs = p.Rest();
            TValue value;
            switch (symbol->ValueType) {
            case TPPAValueType::Integer:
            case TPPAValueType::Int64Ref:
                value.Int = EvalIntText(rhs);
                break;
            case TPPAValueType::Real:
                value.Real = EvalRealText(rhs);
                break;
            case TPPAValueType::String:
                value.Str = EvalStrText(rhs);
                break;
            }
            WriteSymbol(*symbol, value);
            return;  // the right-hand side was the rest of the statement
        }
    }
    if (p.Match(";"))
        return;
    if (p.Match("BEGIN"))
        ExecBegin(p);
    else if (p.Match("BREAK"))
        break_ = true;
    else if (p.Match("CONTINUE"))
        continue_ = true;
    else if (p.Match("EXIT"))
        exit_ = true;
    else if (p.Match("IF"))
        ExecIf(p);
    else if (p.Match("FOR"))
        ExecFor(p);
    else if (p.Match("WHILE"))
        ExecWhile(p);
    else if (p.Match("REPEAT"))
        ExecRepeat(p);
    else if (p.Match("CASE"))
        ExecCase(p);
    else if (!done) {
        // A statement that starts with a name no routine, variable or word of the language
        // answers to is a misspelt or missing routine: say that, not that the grammar broke.
        if (p.Offset() == firstOffset && !IsLanguageWord(first))
            Fail(kUndefinedName, first);
        Fail(kSyntaxError, p.ErrorToken());
    }
}

void TPoorPascal::ExecBegin(TPPAParser& p)
{
    const std::string_view body = ReadToMatching(p, "END");
    ExecBlock(body);
    p.Match("END");
    p.Match(";");
}

void TPoorPascal::ExecIf(TPPAParser& p)
{
    const std::string_view condition = CollectUntil(p, {"THEN"});
    if (!p.Match("THEN") || p.AtEnd() || condition.empty())
        Fail(kSyntaxError, "if");
    const std::string_view thenBranch = ReadBranch(p);
    p.Match("END");
    const bool holds = EvalIntText(condition) != 0;
    if (holds)
        ExecBlock(thenBranch);
    if (p.Match("ELSE")) {
        const std::string_view elseBranch = ReadBranch(p);
        if (!holds)
            ExecBlock(elseBranch);
    }
    p.Match("END");
    p.Match(";");
}

void TPoorPascal::ExecWhile(TPPAParser& p)
{
    const std::string_view condition = CollectUntil(p, {"DO"});
    if (!p.Match("DO") || condition.empty())
        Fail(kSyntaxError, "while");
    const std::string_view body = ReadBranch(p);
    p.Match("END");
    while (!stopRequest_) {
        CountStep();
        if (EvalIntText(condition) == 0)
            break;
        continue_ = false;
        ExecBlock(body);
        if (break_ || exit_)
            break;
    }
    break_ = continue_ = false;
}

void TPoorPascal::ExecRepeat(TPPAParser& p)
{
    const std::string_view body = ReadToMatching(p, "UNTIL");
    const bool until = p.Match("UNTIL");
    std::string condition;
    for (; !p.AtEnd() && !p.Is(";"); p.NextToken())
        Append(condition, p.Token());
    while (!stopRequest_) {
        CountStep();
        continue_ = false;
        ExecBlock(body);
        if (break_ || exit_)
            break;
        // The body runs before the missing condition is noticed, as with any other error.
        if (!until || condition.empty())
            Fail(kSyntaxError, "repeat");
        if (EvalIntText(condition) != 0)
            break;
    }
    break_ = continue_ = false;
}

void TPoorPascal::ExecFor(TPPAParser& p)
{
    TSymbolStatus* variable = p.Kind() == TPPATokenKind::Identifier ? FindSymbol(p.Token()) : nullptr;
    if (!variable || variable->ReadOnly ||
        (variable->ValueType != TPPAValueType::Integer && variable->ValueType != TPPAValueType::Int64Ref))
        Fail(kSyntaxError, "for");
    const std::string_view initial = CollectUntil(p, {"TO", "DOWNTO"});
    if (p.AtEnd() || !HasToken(initial, ":="))
        Fail(kSyntaxError, "for");
    const bool down = p.Is("DOWNTO");
    p.NextToken();
    ExecBlock(initial);
    const auto start = static_cast<int32_t>(static_cast<uint32_t>(variable->IntValue));
    const std::string_view last = CollectUntil(p, {"DO"});
    if (!p.Match("DO") || last.empty())
        Fail(kSyntaxError, "for");
    const auto end = static_cast<int32_t>(static_cast<uint32_t>(EvalIntText(last)));
    const std::string_view body = ReadBranch(p);
    p.Match("END");
    // The number of turns is fixed before the first: assignments to the variable in the body
    // do not change it.
    const int64_t turns = down ? int64_t{start} - end + 1 : int64_t{end} - start + 1;
    int64_t counter = start;
    for (int64_t turn = 0; turn < turns && !stopRequest_; ++turn) {
        CountStep();
        variable->IntValue = counter;
        variable->RealValue = static_cast<double>(counter);
        continue_ = false;
        ExecBlock(body);
        if (break_ || exit_)
            break;
        counter += down ? -1 : 1;
    }
    break_ = continue_ = false;
}

void TPoorPascal::ExecCase(TPPAParser& p)
{
    const std::string_view selectorText = CollectUntil(p, {"OF"});
    if (!p.Match("OF"))
        Fail(kNoOf, "case");
    const int64_t selector = EvalIntText(selectorText);
    bool ran = false;
    for (;;) {
        const std::string_view labels = CollectUntil(p, {":"});
        if (!p.Match(":"))
            Fail(kBadExpression, "case");
        const std::string_view branch = ReadBranch(p);
        // Every branch whose labels match runs, not only the first.
        if (!Halted() && MatchCaseLabels(labels, selector)) {
            ExecBlock(branch);
            ran = true;
        }
        p.Match("END");
        p.Match(";");
        if (p.AtEnd() || p.Is("ELSE") || p.Is("END"))
            break;
    }
    if (p.Match("ELSE")) {
        const std::string_view otherwise = ReadToMatching(p, "END");
        if (!ran && !Halted())
            ExecBlock(otherwise);
    }
    if (!p.Match("END"))
        Fail(kNoEnd, "case");
    p.Match(";");
}

bool TPoorPascal::MatchCaseLabels(std::string_view labels, int64_t selector)
{
    std::string low, high;
    bool range = false;
    int depth = 0;
    auto matches = [&] {
        if (!range)
            return EvalIntText(low) == selector;
        return EvalIntText(low) <= selector && selector <= EvalIntText(high);
    };
    for (TPPAParser p(labels);; p.NextToken()) {
        if (p.AtEnd() || (depth == 0 && p.Is(","))) {
            if (matches())
                return true;
            if (p.AtEnd())
                return false;
            low.clear();
            high.clear();
            range = false;
            continue;
        }
        if (p.Is("("))
            ++depth;
        else if (p.Is(")"))
            --depth;
        if (!range && p.Is("..")) {
            range = true;
            continue;
        }
        Append(range ? high : low, p.Token());
    }
}

} // namespace orrelin
