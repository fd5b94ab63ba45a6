#pragma once
// What the notebook properties dialog shows of a page, and taking its answer back: every setting
// that differs marks the page modified first and is then changed; the file's read-only attribute
// is changed on the file alone.

#include "dialogs/PropEx.h"

#include <cstdint>
#include <string>

namespace orrelin {

class TfraPage;

// A file time (seconds since 1970, UTC) as the local "yyyy/mm/dd hh:nn:ss"; empty for 0.
std::string FileTimeText(int64_t utcSeconds);

R_PropEx ReadPageProps(TfraPage& page);
void ApplyPageProps(TfraPage& page, const R_PropEx& props);

} // namespace orrelin
