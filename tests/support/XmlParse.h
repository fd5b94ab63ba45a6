#pragma once
// An XML text parsed into the document object model as the program reads its files.

#include "myVCL/skParser.h"

#include <memory>
#include <string>

namespace testsupport {

inline std::unique_ptr<orrelin::TDomDocument> ParseXml(const std::string& text)
{
    orrelin::TXMLParser parser;
    parser.LoadFromString(text);
    return parser.CreateDocument();
}

} // namespace testsupport
