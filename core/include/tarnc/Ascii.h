// ASCII case, the one helper for it: letters A-Z and a-z fold, every other
// unit or byte (UTF-8 sequences, letters beyond ASCII) stays as it is.
#pragma once

template <typename C>
constexpr C AsciiUpper(C c) {
  return c >= C('a') && c <= C('z') ? static_cast<C>(c - 32) : c;
}

template <typename C>
constexpr C AsciiLower(C c) {
  return c >= C('A') && c <= C('Z') ? static_cast<C>(c + 32) : c;
}

template <typename C>
constexpr bool IsAsciiLetter(C c) {
  return (c >= C('a') && c <= C('z')) || (c >= C('A') && c <= C('Z'));
}
