#pragma once
// The body of a page that T_Rtf2Htm wrote, rewritten with fewer elements that show the same:
// a browser's layout time grows with the number of elements, not with the formats they carry.
// The body is read into the tree a browser builds from it, and then
// - a format that every character of the page carries moves onto the body element;
// - a span that sets what its parent already has, and a span that holds nothing, go;
// - neighbouring spans of one format become one;
// - a span whose only content is another span takes that span's classes, where both together
//   show the same (never two classes of one kind, never a decoration over a changed colour,
//   face or size, since a decoration is drawn in the colour of the element that sets it).
// Blocks, paragraph marks, line breaks, tabs and text stay where they are.

#include <string>
#include <string_view>

namespace orrelin {

struct R_LightBody {
    std::string Body;
    std::string BodyClass;  // the classes of the body element, blank-separated; empty when none
};

// A body deeper than the browser nests elements comes back as it is.
R_LightBody LightenRtfHtmBody(std::string_view body);

} // namespace orrelin
