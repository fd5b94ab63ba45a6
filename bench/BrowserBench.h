#pragma once
// The rich-text node the browser benchmarks show.

#include <cstddef>
#include <string>

namespace orrelin::bench {

// RTF of about `rtfBytes` bytes as the rich editor writes it: Japanese paragraphs with bold,
// coloured and resized words, tabs, and now and then a centred or indented paragraph.
std::string RichNode(size_t rtfBytes);

}  // namespace orrelin::bench
