/*
 * Matches names against patterns with '*' and '?' and finds and compares file extensions.
 * MatchWild moves over the name with CharLength, so '?' takes a whole UTF-8 character and not one
 * byte of it. Fold serves both MatchWild and ExtensionIs and changes ASCII letters only, so
 * accented letters that differ in case stay different.
 */
#include "tarnc/PlatFolders.h"

namespace vplat {
namespace {

// The length of the UTF-8 sequence that starts at s[i]; a stray byte counts
// as one character.
size_t CharLength(std::string_view s, size_t i) {
  auto lead = static_cast<uint8_t>(s[i]);
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut short by the end counts as single bytes, which keeps the caller's index within
  // the name.
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

char Fold(char c, bool ignoreCase) {
  return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

bool MatchWild(std::string_view pattern, std::string_view name, bool ignoreCase) {
  // Greedy walk that backs up to the last '*' on a mismatch: linear in
  // practice, quadratic at worst, and no recursion.
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharLength(name, n);
      continue;
    }
    if (p < pattern.size() && Fold(pattern[p], ignoreCase) == Fold(name[n], ignoreCase)) {
      ++p;
      ++n;
      continue;
    }
    // With "a*c" and "abcbc", 'c' first matches at index 2, but the pattern then ends too early;
    // '*' takes one more character per retry until 'c' meets index 4.
    if (starP == std::string_view::npos) return false;
    p = starP;
    starN += CharLength(name, starN);
    n = starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::string_view FileExtension(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  // A leading dot marks a hidden name, not an extension.
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

bool ExtensionIs(std::string_view path, std::string_view ext) {
  std::string_view have = FileExtension(path);
  if (have.size() != ext.size()) return false;
  for (size_t i = 0; i < have.size(); ++i) {
    if (Fold(have[i], true) != Fold(ext[i], true)) return false;
  }
  return true;
}

}  // namespace vplat
