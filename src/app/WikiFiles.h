#pragma once
// The style sheet and the page template of the wiki view, written once into the user's settings
// folder, where the user may change them.

#include <string>

namespace orrelin {

// The built-in "wiki.css" and "wiki.template", byte for byte.
const std::string& WikiCssText();
const std::string& WikiTemplateText();

// Writes each of the two files into `folder` when it is not there yet; an existing file is
// never touched. False when a file could not be written (the view then goes without it).
bool WriteWikiFiles(const std::string& folder);

} // namespace orrelin
