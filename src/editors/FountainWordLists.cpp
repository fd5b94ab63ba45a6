/*
 * Supplies the starting vocabulary of each colouring kind from constant tables compiled into the
 * program. KindReserveWords picks a table by kind and copies it into a new vector of strings, and
 * KindBrackets gives the comment pair of the markup kinds. No state is kept between calls, so a
 * caller may change what it receives without affecting the tables or later results.
 */
#include "editors/FountainWordLists.h"

#include <string_view>

namespace orrelin {

namespace {

// Holds the alternative operator spellings such as "and" and "xor_eq" beside the ordinary
// keywords. Words that are special only in context, such as "override" and "final", are left out.
constexpr std::string_view kCpp[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return", "co_yield", "compl", "concept",
    "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};

// Stored in lower case although Delphi ignores case, so whoever compares source words with these
// has to fold case. Directives such as "virtual" and "override" and visibility words such as
// "private" are not in the table.
constexpr std::string_view kDelphi[] = {
    "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor",
    "dispinterface", "div", "do", "downto", "else", "end", "except", "exports", "file", "finalization",
    "finally", "for", "function", "goto", "if", "implementation", "in", "inherited", "initialization",
    "inline", "interface", "is", "label", "library", "mod", "nil", "not", "object", "of", "or", "out",
    "packed", "procedure", "program", "property", "raise", "record", "repeat", "resourcestring", "set",
    "shl", "shr", "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses", "var",
    "while", "with", "xor"};

// Includes the literals "true", "false" and "null", and also "const" and "goto", which Java
// reserves without giving them a use.
constexpr std::string_view kJava[] = {
    "abstract", "assert", "boolean", "break", "byte", "case", "catch", "char", "class", "const", "continue",
    "default", "do", "double", "else", "enum", "extends", "false", "final", "finally", "float", "for", "goto",
    "if", "implements", "import", "instanceof", "int", "interface", "long", "native", "new", "null", "package",
    "private", "protected", "public", "return", "short", "static", "strictfp", "super", "switch",
    "synchronized", "this", "throw", "throws", "transient", "true", "try", "void", "volatile", "while"};

// Bare element names in lower case, without angle brackets or slash; a tag has to be taken apart
// before its name can match. Obsolete elements such as "center" and "frameset" are included, so
// older pages are covered as well.
constexpr std::string_view kHtmlElements[] = {
    "a", "abbr", "address", "area", "article", "aside", "audio", "b", "base", "bdi", "bdo", "big",
    "blockquote", "body", "br", "button", "canvas", "caption", "center", "cite", "code", "col", "colgroup",
    "data", "datalist", "dd", "del", "details", "dfn", "dialog", "div", "dl", "dt", "em", "embed",
    "fieldset", "figcaption", "figure", "font", "footer", "form", "frame", "frameset", "h1", "h2", "h3",
    "h4", "h5", "h6", "head", "header", "hr", "html", "i", "iframe", "img", "input", "ins", "kbd", "label",
    "legend", "li", "link", "main", "map", "mark", "meta", "meter", "nav", "noframes", "noscript", "object",
    "ol", "optgroup", "option", "output", "p", "param", "picture", "pre", "progress", "q", "rp", "rt",
    "ruby", "s", "samp", "script", "section", "select", "small", "source", "span", "strike", "strong",
    "style", "sub", "summary", "sup", "table", "tbody", "td", "template", "textarea", "tfoot", "th",
    "thead", "time", "title", "tr", "track", "tt", "u", "ul", "var", "video", "wbr"};

// Goes beyond keywords: built-in functions such as "chomp" and "splice" and the string comparisons
// "eq", "lt" and "cmp" are listed too. "BEGIN" and "END" are in capitals because Perl
// distinguishes case.
constexpr std::string_view kPerl[] = {
    "BEGIN", "END", "bless", "chomp", "chop", "close", "cmp", "defined", "delete", "die", "do", "each",
    "else", "elsif", "eq", "eval", "exists", "exit", "for", "foreach", "ge", "goto", "grep", "gt", "if",
    "join", "keys", "last", "le", "length", "local", "lt", "map", "ne", "next", "no", "open", "our", "package",
    "pop", "print", "printf", "push", "redo", "ref", "require", "return", "reverse", "scalar", "shift",
    "sort", "splice", "split", "sprintf", "sub", "undef", "unless", "unshift", "until", "use", "values",
    "wantarray", "warn", "while", "xor"};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// count to maintain. Each view is copied into a string of its own.
template <size_t N>
std::vector<std::string> Words(const std::string_view (&words)[N])
{
    return std::vector<std::string>(std::begin(words), std::end(words));
}

} // namespace

// The Editor kind has no words of its own and gets an empty list. HTML and JSP share one table, so
// an entry added for one shows up in the other.
std::vector<std::string> KindReserveWords(T_FountainKind kind)
{
    switch (kind) {
    case T_FountainKind::Editor:
        return {};
    case T_FountainKind::Cpp:
        return Words(kCpp);
    case T_FountainKind::Delphi:
        return Words(kDelphi);
    case T_FountainKind::HTML:
    case T_FountainKind::JSP:
        return Words(kHtmlElements);
    case T_FountainKind::Java:
        return Words(kJava);
    case T_FountainKind::Perl:
        return Words(kPerl);
    }
    // Reached only by a value that matches no case above. With no default label, compilers can
    // warn when a new kind is added without a case.
    return {};
}

// Kinds other than HTML and JSP get an empty list. The third member of the pair is left at its
// default value.
std::vector<T_BracketPair> KindBrackets(T_FountainKind kind)
{
    // The markup schemes show a comment in the tag colour; as a bracket pair it gets a colour of
    // its own.
    if (kind == T_FountainKind::HTML || kind == T_FountainKind::JSP)
        return {T_BracketPair{"<!--", "-->", {}}};
    return {};
}

} // namespace orrelin
