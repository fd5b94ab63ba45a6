#pragma once
// Short names of the token kinds that the scheme tests' tables share.

#include "editors/heFountain.h"

namespace testsupport {

inline constexpr int kWord = orrelin::TokenKind::Word;
inline constexpr int kSym = orrelin::TokenKind::Symbol;
inline constexpr int kInt = orrelin::TokenKind::Integer;
inline constexpr int kFloat = orrelin::TokenKind::Float;

} // namespace testsupport
