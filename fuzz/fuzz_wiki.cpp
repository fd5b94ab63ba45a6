// Feeds every input as a wiki page. Nothing in the input is an error; what it writes must keep
// the page's template around the body and hold no tag of the page's own text.

#include "storage/Wiki.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    orrelin::T_YukiWiki wiki;
    wiki.Template = "<html><title>%TITLE%</title><body>%BODY%</body></html>";
    wiki.Title = "t<script>";
    wiki.BaseFile = "/notes/book.qon";
    wiki.ImgAttr = "class=\"x\"";
    const std::string html = wiki.Convert(input);
    if (!html.starts_with("<html><title>t&lt;script&gt;</title><body><H1>") || !html.ends_with("</body></html>"))
        __builtin_trap();
    if (html.find("<script") != std::string::npos || html.find("<SCRIPT") != std::string::npos)
        __builtin_trap();
    return 0;
}
