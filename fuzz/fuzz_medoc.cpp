// E-book files of any bytes: the reader either gives a text or raises vcl::Exception, never
// reads past the file. A file written from that text reads back as the same text.
#include "platform/win/Exception.h"
#include "storage/MeDoc.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string name;
    std::string text;
    try {
        orrelin::T_MeDoc::LoadFromPdb(bytes, name, text);
    } catch (const vcl::Exception&) {
        // The input as a text of its own must survive a write and a read.
        text = std::string(bytes);
        std::string crlf;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                crlf += "\r\n";
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                crlf += text[i];
            }
        }
        if (orrelin::T_MeDoc::LoadFromPdb(orrelin::T_MeDoc::SaveToPdb("fuzz", text)) != crlf)
            std::abort();
        return 0;
    }
    if (orrelin::T_MeDoc::LoadFromPdb(orrelin::T_MeDoc::SaveToPdb(name, text)) != text)
        std::abort();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    orrelin::T_MeDoc::ReadPdbIndex(lines, '.', "");
    return 0;
}
