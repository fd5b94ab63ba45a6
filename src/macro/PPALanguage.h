#pragma once
// The macro language as the interpreter knows it, in tables: the built-in routines' prototypes
// (which the interpreter declares at construction), its statements and its operators. The help's
// macro reference is made from these tables, and a test runs every example of them through the
// interpreter, so that the reference says what the interpreter does.

#include <span>

namespace orrelin {

// A built-in routine: its prototype as the interpreter declares it
// ("function Copy(S:String;Start,Length:Integer):String;Index $1001;") and what it does (one
// UTF-8 sentence of the help).
struct R_PPABuiltIn {
    const char* Prototype;
    const char* Meaning;
};
// The built-in routines in the order of their indexes.
std::span<const R_PPABuiltIn> PPABuiltIns();

// A statement or an operator: how it is written, what it does (UTF-8 texts of the help), and an
// example script with the lines it writes through the procedure Say(S: String).
struct R_PPAConstruct {
    const char* Syntax;
    const char* Meaning;
    const char* Example;
    const char* Output;
};

// The statements and the parts of a script (variable section, block, comments), in the order
// the help lists them.
std::span<const R_PPAConstruct> PPAStatements();
// The operators, strongest binding first, and the literals.
std::span<const R_PPAConstruct> PPAOperators();

} // namespace orrelin
