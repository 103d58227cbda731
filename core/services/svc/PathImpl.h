// Path expansion and the small file-name operations of the services object.
// The separator is '/'; a '\' in a path from outside is read as '/'.
#pragma once

#include <cstdint>
#include <string_view>

namespace svc {

constexpr bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }
// The characters that stand for a folder at the start of a path.
constexpr bool IsPrefixChar(char16_t c) {
  return c == u'!' || c == u'#' || c == u'|' || c == u'~' || c == u'@' || c == u'$';
}
// A bare name: no separator, and no macro or prefix character in front.
bool IsBareName(std::u16string_view path);

// Expands macros and prefix characters, makes the path absolute and
// normalises it into out (cap units; out may be in). A result that does not
// fit is refused: out is then empty and the answer false.
bool ExpandPath(char16_t* out, uint32_t cap, const char16_t* in, const char16_t* basePath);
// Drops "." components and resolves ".." components in place.
void NormPath(char16_t* path);
const char16_t* FindFileName(const char16_t* path);
const char16_t* FindExt(const char16_t* path);
// Replaces or appends the extension; refused (path unchanged) when the
// result would not fit cap units.
bool SetExt(char16_t* path, uint32_t cap, const char16_t* ext);
bool MatchAny(const char16_t* masks, const char16_t* name);
bool SamePath(const char16_t* a, const char16_t* b);
// The inverse of the prefix characters '$' (base given) and '#' (no base).
bool MakeRelPath(char16_t* out, uint32_t cap, const char16_t* path, const char16_t* base,
                 const char16_t* basePath);
bool MakeAppPath(char16_t* out, uint32_t cap, const char16_t* subfolder, const char16_t* name);
bool ProgramFile(char16_t* out, uint32_t cap, const char16_t* ext);
uint32_t FileKind(const char16_t* path);

}  // namespace svc
