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

void Append(std::string& text, std::string_view token)
{
    if (!text.empty())
        text += ' ';
    text += token;
}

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
    for (const std::string& statement : SplitStatements(text)) {
        if (Halted())
            return;
        ExecStatement(statement);
    }
}

std::vector<std::string> TPoorPascal::SplitStatements(std::string_view text)
{
    std::vector<std::string> statements;
    std::string current;
    int depth = 0;
    for (TPPAParser p(text); !p.AtEnd(); p.NextToken()) {
        if (depth == 0 && p.Is(";")) {
            if (!current.empty())
                statements.push_back(std::move(current));
            current.clear();
            continue;
        }
        depth += DepthChange(p);
        Append(current, p.Token());
    }
    if (!current.empty())
        statements.push_back(std::move(current));
    return statements;
}

std::string TPoorPascal::CollectUntil(TPPAParser& p, std::initializer_list<std::string_view> stopWords)
{
    std::string text;
    for (bool first = true; !p.AtEnd(); first = false, p.NextToken()) {
        if (!first) {
            bool stop = false;
            for (std::string_view word : stopWords)
                stop = stop || p.Is(word);
            if (stop)
                break;
        }
        Append(text, p.Token());
    }
    return text;
}

std::string TPoorPascal::ReadToMatching(TPPAParser& p, std::string_view closer)
{
    std::string text;
    int depth = 0;
    for (; !p.AtEnd(); p.NextToken()) {
        if (depth == 0 && p.Is(closer))
            break;
        depth += DepthChange(p);
        Append(text, p.Token());
    }
    return text;
}

std::string TPoorPascal::ReadBranch(TPPAParser& p)
{
    if (p.Match("BEGIN"))
        return ReadToMatching(p, "END");
    // A simple statement: up to the first ; at depth 0, or an ELSE at depth 0 unless an IF was
    // read (that ELSE is the inner IF's). A REPEAT is read through its UNTIL condition.
    std::string text;
    int depth = 0;
    bool sawIf = false;
    for (; !p.AtEnd(); p.NextToken()) {
        if (depth == 0 && (p.Is(";") || (!sawIf && p.Is("ELSE"))))
            break;
        if (p.Is("IF"))
            sawIf = true;
        depth += DepthChange(p);
        Append(text, p.Token());
    }
    return text;
}

void TPoorPascal::ExecStatement(std::string_view text)
{
    CountStep();
    TPPAParser p(text);
    if (p.Kind() != TPPATokenKind::Identifier)
        Fail(kSyntaxError, p.Token());
    bool done = false;
    const std::string first(p.Token());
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
                Fail(kSyntaxError, p.Token());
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
    else if (!done)
        Fail(kSyntaxError, p.Token());
}

void TPoorPascal::ExecBegin(TPPAParser& p)
{
    const std::string body = ReadToMatching(p, "END");
    ExecBlock(body);
    p.Match("END");
    p.Match(";");
}

void TPoorPascal::ExecIf(TPPAParser& p)
{
    const std::string condition = CollectUntil(p, {"THEN"});
    if (!p.Match("THEN") || p.AtEnd())
        Fail(kSyntaxError, "if");
    const std::string thenBranch = ReadBranch(p);
    p.Match("END");
    const bool holds = EvalIntText(condition) != 0;
    if (holds)
        ExecBlock(thenBranch);
    if (p.Match("ELSE")) {
        const std::string elseBranch = ReadBranch(p);
        if (!holds)
            ExecBlock(elseBranch);
    }
    p.Match("END");
    p.Match(";");
}

void TPoorPascal::ExecWhile(TPPAParser& p)
{
    const std::string condition = CollectUntil(p, {"DO"});
    if (!p.Match("DO"))
        Fail(kSyntaxError, "while");
    const std::string body = ReadBranch(p);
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
    const std::string body = ReadToMatching(p, "UNTIL");
    p.Match("UNTIL");
    std::string condition;
    for (; !p.AtEnd() && !p.Is(";"); p.NextToken())
        Append(condition, p.Token());
    while (!stopRequest_) {
        CountStep();
        continue_ = false;
        ExecBlock(body);
        if (break_ || exit_)
            break;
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
    const std::string initial = CollectUntil(p, {"TO", "DOWNTO"});
    if (p.AtEnd() || !HasToken(initial, ":="))
        Fail(kSyntaxError, "for");
    const bool down = p.Is("DOWNTO");
    p.NextToken();
    ExecBlock(initial);
    const auto start = static_cast<int32_t>(static_cast<uint32_t>(variable->IntValue));
    const std::string last = CollectUntil(p, {"DO"});
    if (!p.Match("DO"))
        Fail(kSyntaxError, "for");
    const auto end = static_cast<int32_t>(static_cast<uint32_t>(EvalIntText(last)));
    const std::string body = ReadBranch(p);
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
    const std::string selectorText = CollectUntil(p, {"OF"});
    if (!p.Match("OF"))
        Fail(kNoOf, "case");
    const int64_t selector = EvalIntText(selectorText);
    bool ran = false;
    for (;;) {
        const std::string labels = CollectUntil(p, {":"});
        if (!p.Match(":"))
            Fail(kBadExpression, "case");
        const std::string branch = ReadBranch(p);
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
        const std::string otherwise = ReadToMatching(p, "END");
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
