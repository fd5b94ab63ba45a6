#pragma once
// What the class library's controls share: the states of a drag over a control.

namespace vcl {

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

} // namespace vcl
