#pragma once
// What a save must have written: the notebook file, read back by the program's own reader, holds
// the nodes the notebook holds in memory (their order and levels, titles, kinds, extensions and
// bodies), and the node the editor shows holds the editor's text, line by line.

#include <string>

namespace orrelin {
class TfraPage;
}

namespace monkey {

// The first difference between `page` (saved, unmodified) and its file, in words; empty when
// there is none. `password` opens an enciphered file.
std::string CheckSavedNotebook(const orrelin::TfraPage& page, const std::string& password);

} // namespace monkey
