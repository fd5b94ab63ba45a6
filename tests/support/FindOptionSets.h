#pragma once
// Search options that several find tests share.

#include "myVCL/Types.h"

namespace testsupport {

// A case-sensitive search for the plain pattern (no regular expression, no fuzzy matching).
inline const orrelin::TFindOptions kPlain{orrelin::TFindOption::eFIND_CASE};

} // namespace testsupport
