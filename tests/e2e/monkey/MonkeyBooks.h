#pragma once
// The notebooks the random-input runs work on, written by the program's own writer.

#include <string>

namespace monkey {

// The password of the enciphered notebook.
inline constexpr const char* kPassword = "monkey";

enum class TBook {
    Plain,       // plain-text nodes, a link between them
    Rich,        // rich-text nodes with bold, italic and a bulleted paragraph, one plain node
    Pages,       // plain, rich, an HTML and a wiki node: shown in the browser pane
    Enciphered,  // plain and rich nodes, enciphered with kPassword
    Large,       // 10,010 nodes of plain and rich text
};

// Writes the notebook of that kind to `path` (code page 932).
void WriteBook(TBook book, const std::string& path);

} // namespace monkey
