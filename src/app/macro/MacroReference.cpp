#include "app/macro/MacroReference.h"

#include "app/macro/Macro.h"
#include "macro/PPALanguage.h"
#include "platform/win/Codepage932.h"

#include <cctype>
#include <string_view>

namespace orrelin {

namespace {

constexpr char kStyle[] =
    "<style>body{font-family:sans-serif;margin:1em 1.5em}h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.2em}"
    "td,th{border:1px solid #aaa;padding:2px 6px;vertical-align:top}table{border-collapse:collapse}"
    "code,pre{font-family:monospace}</style>";

std::string Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Head(const char* title)
{
    return std::string("<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>") + title + "</title>" + kStyle +
           "</head><body><h1>" + title + "</h1>\n";
}

// The tokens of a prototype: words and single punctuation characters.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalnum(c) || c == '_' || c == '$') {
            size_t end = i + 1;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else {
            tokens.emplace_back(1, text[i++]);
        }
    }
    return tokens;
}

bool SameWord(const std::string& a, const char* b)
{
    const std::string_view w(b);
    if (a.size() != w.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(w[i])))
            return false;
    return true;
}

std::string TypeText(const std::string& type) { return type.empty() ? "—" : "<code>" + Escaped(type) + "</code>"; }

// A table of routines: name, parameters, result.
std::string RoutineTable(const std::vector<std::string>& prototypes)
{
    std::string html = "<table>\n<tr><th>名前</th><th>引数</th><th>戻り値</th></tr>\n";
    for (const std::string& prototype : prototypes) {
        const R_PrototypeParts parts = SplitPrototype(prototype);
        if (parts.Name.empty())
            continue;
        std::string parameters;
        for (const auto& [name, type] : parts.Parameters)
            parameters += (parameters.empty() ? "" : ", ") + Escaped(name) + ": <code>" + Escaped(type) + "</code>";
        html += "<tr><td><a id=\"" + Escaped(parts.Name) + "\"></a><code>" + Escaped(parts.Name) + "</code></td><td>" +
                (parameters.empty() ? "なし" : parameters) + "</td><td>" +
                (parts.Function ? TypeText(parts.Result) : std::string("なし（手続き）")) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

std::string ConstructTable(std::span<const R_PPAConstruct> constructs)
{
    std::string html = "<table>\n<tr><th>書き方</th><th>働き</th><th>例</th><th>例の出力</th></tr>\n";
    for (const R_PPAConstruct& c : constructs) {
        std::string output = Escaped(c.Output);
        for (size_t at = output.find('\n'); at != std::string::npos; at = output.find('\n', at))
            output.replace(at, 1, "<br>");
        html += std::string("<tr><td><code>") + Escaped(c.Syntax) + "</code></td><td>" + Escaped(c.Meaning) + "</td><td><code>" +
                Escaped(c.Example) + "</code></td><td><code>" + output + "</code></td></tr>\n";
    }
    return html + "</table>\n";
}

std::vector<std::string> BuiltIns()
{
    std::vector<std::string> prototypes;
    for (const char* prototype : PPABuiltInPrototypes())
        prototypes.emplace_back(prototype);
    return prototypes;
}

T_MacroVocabulary HostVocabulary()
{
    T_MacroVocabulary vocabulary;
    RegisterMacroVocabulary(vocabulary);
    return vocabulary;
}

std::vector<std::string> NamesOf(const std::vector<std::string>& prototypes)
{
    std::vector<std::string> names;
    for (const std::string& prototype : prototypes)
        if (std::string name = SplitPrototype(prototype).Name; !name.empty())
            names.push_back(std::move(name));
    return names;
}

} // namespace

R_PrototypeParts SplitPrototype(const std::string& prototype)
{
    const std::vector<std::string> t = Tokens(prototype);
    R_PrototypeParts parts;
    size_t i = 0;
    auto at = [&](size_t k) -> const std::string& {
        static const std::string kNone;
        return k < t.size() ? t[k] : kNone;
    };
    if (SameWord(at(i), "function"))
        parts.Function = true;
    else if (!SameWord(at(i), "procedure"))
        return {};
    ++i;
    parts.Name = at(i++);
    if (at(i) == "(") {
        ++i;
        std::vector<std::string> names;
        while (i < t.size() && at(i) != ")") {
            if (at(i) == ":") {
                for (const std::string& name : names)
                    parts.Parameters.emplace_back(name, at(i + 1));
                names.clear();
                i += 2;
            } else if (at(i) == "," || at(i) == ";") {
                ++i;
            } else {
                names.push_back(at(i++));
            }
        }
        ++i;
    }
    if (parts.Function && at(i) == ":")
        parts.Result = at(i + 1);
    return parts;
}

std::string MacroReferenceHtml()
{
    const T_MacroVocabulary vocabulary = HostVocabulary();
    std::string html = Head("マクロ リファレンス");
    html += "<p>マクロ（ツール → マクロ）から使えるノートブックとエディタの手続き・関数、オブジェクト、定数の一覧です。"
            "文、演算子、組み込みの手続き・関数は <a href=\"" +
            std::string(kMacroLanguagePage) +
            "\">マクロ言語</a> にあります。真偽値は整数で、真は -1、偽は 0 です。</p>\n";
    html += "<h2>手続きと関数</h2>\n" + RoutineTable(vocabulary.Prototypes());
    std::string objects = "<table>\n<tr><th>名前</th><th>型</th><th>書き込み</th></tr>\n";
    std::string constants = "<table>\n<tr><th>名前</th><th>値</th></tr>\n";
    for (const T_MacroVocabulary::R_Symbol& symbol : vocabulary.Symbols()) {
        if (symbol.Constant) {
            constants += "<tr><td><code>" + Escaped(symbol.Name) + "</code></td><td>" + std::to_string(symbol.IntValue) + "</td></tr>\n";
            continue;
        }
        objects += "<tr><td><a id=\"" + Escaped(symbol.Name) + "\"></a><code>" + Escaped(symbol.Name) + "</code></td><td><code>" +
                   (symbol.IsString ? "String" : "Integer") + "</code></td><td>" + (symbol.ReadOnly ? "読み取り専用" : "可") + "</td></tr>\n";
    }
    html += "<h2>オブジェクト</h2>\n<p>変数のように読み書きでき、読み書きのたびにプログラムの状態を取得・変更します。</p>\n" + objects +
            "</table>\n";
    html += "<h2>定数</h2>\n" + constants + "</table>\n";
    return html + "</body></html>\n";
}

std::string MacroLanguageHtml()
{
    std::string html = Head("マクロ言語");
    html += "<p>マクロは Pascal に似た小さな言語で書きます。大文字と小文字は区別しません。ノートブックを操作する手続き・関数は <a href=\"" +
            std::string(kMacroReferencePage) + "\">マクロ リファレンス</a> にあります。例の <code>Say</code> は説明のための出力先です。</p>\n";
    html += "<h2>文</h2>\n" + ConstructTable(PPAStatements());
    html += "<h2>演算子と定数</h2>\n<p>上にあるものほど強く結び付きます。式の型は最初の値で決まります。</p>\n" + ConstructTable(PPAOperators());
    html += "<h2>組み込みの手続きと関数</h2>\n" + RoutineTable(BuiltIns());
    return html + "</body></html>\n";
}

std::vector<std::string> MacroReferenceNames() { return NamesOf(HostVocabulary().Prototypes()); }

std::vector<std::string> MacroLanguageNames() { return NamesOf(BuiltIns()); }

} // namespace orrelin
