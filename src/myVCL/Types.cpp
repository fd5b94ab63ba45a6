#include "myVCL/Types.h"

#include "platform/win/Codepage932.h"

namespace orrelin {

using namespace win::literals;

const std::string& MsGothicFontName()
{
    static const std::string name = "ＭＳ ゴシック"_sj;
    return name;
}

void T_FontData::AssignTo(T_FontData& dest) const
{
    dest.FontCharset = FontCharset;
    dest.FontName = FontName;
    dest.FontSize = FontSize;
}

} // namespace orrelin
