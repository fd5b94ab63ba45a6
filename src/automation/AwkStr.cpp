/*
 * Points the matcher's two dictionary lists at this object's own dictionaries.
 */
#include "automation/AwkStr.h"

namespace orrelin {

T_AwkStr::T_AwkStr()
{
    GetCharDics().clear();
    GetCharDics().push_back(&CharDic);
    GetSynonymDics().clear();
    GetSynonymDics().push_back(&SynonymDic);
}

} // namespace orrelin
