#pragma once
// The grep tool's window texts are written in UTF-8 in its sources.

#include <QString>

namespace orrelin::grep {

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace orrelin::grep
