#pragma once
// The matcher every part of the system creates: a TAWKStr with one character dictionary and one
// synonym dictionary of its own, both empty until the owner fills them.

#include "automation/bmRegExpMatch.h"

namespace orrelin {

class T_AwkStr : public TAWKStr {
public:
    T_AwkStr();

    T_DicList CharDic;
    T_DicList SynonymDic;
};

} // namespace orrelin
