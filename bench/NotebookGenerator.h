#pragma once
// Synthetic notebooks for benchmarks and fuzz seeds: a tree of N nodes of mixed depth, rich-text and
// plain-text bodies of Japanese and ASCII text, dates, colours and marks, and now and then an
// attachment. The same shape and seed give the same notebook.

#include "storage/Files.h"
#include "storage/TreeNode.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orrelin::bench {

struct NotebookShape {
    int nodes = 1000;               // below the root
    uint32_t seed = 1;
    size_t meanBodyBytes = 4000;    // bodies vary from none to about twice this
    int attachmentEvery = 0;        // one attachment per this many nodes; 0 none
    size_t attachmentBytes = 16 * 1024;
    int maxDepth = 12;
};

// The large notebook the load, save and page benchmarks share: 10,000 nodes, about 50 MB.
inline constexpr NotebookShape kLargeNotebook{
    .nodes = 10000, .seed = 2024, .meanBodyBytes = 4000, .attachmentEvery = 100, .attachmentBytes = 16 * 1024};

// Fills the subtree below `root` (a node of a container with T_TreeNode::Factory installed).
// Attachments become work files in `workFolder`, ready for a save.
void GenerateNotebook(T_TreeNode* root, const NotebookShape& shape, const std::string& workFolder);

// Text of about `bytes` bytes (code page 932, CR LF line ends) from a seeded generator.
std::string JapaneseText(uint32_t seed, size_t bytes);

// `text` (lines ending in CR LF) as an HTML page (code page 932) of bare paragraphs, one per line.
std::string BareParagraphs(const std::string& text);

// A rich-text body as the rich editor writes it: RTF around about `bytes` bytes of text, a
// paragraph for each line.
std::string RichTextBody(uint32_t seed, size_t bytes);

// Small notebook files made by our own writer, named by what they show: plain, enciphered with the
// password "pw", with attachments, deep, one node. For the fuzz corpus.
std::vector<std::pair<std::string, std::string>> FuzzSeeds();

} // namespace orrelin::bench
