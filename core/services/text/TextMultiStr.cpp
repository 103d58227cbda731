// Multi-string lists and value-to-name tables.
#include "services/text/SvcTextImpl.h"

namespace svc {

// Entries follow one another, each with its terminator, and an empty entry ends the list. From the
// last entry this returns that empty one, not null, so callers test *e.
const char16_t* MultiStrNext(const char16_t* entry) {
  if (!entry || !*entry) return nullptr;
  return entry + StrLen(entry) + 1;
}

uint32_t MultiStrCount(const char16_t* list) {
  uint32_t n = 0;
  for (const char16_t* e = list; e && *e; e = MultiStrNext(e)) ++n;
  return n;
}

// Counts units up to and including the final zero: "ab\0cd\0" takes 7, an empty list 1, null 0.
uint32_t MultiStrSize(const char16_t* list) {
  if (!list) return 0;
  const char16_t* e = list;
  while (*e) e = MultiStrNext(e);
  return static_cast<uint32_t>(e - list) + 1;
}

void MultiStrCopy(char16_t* dst, const char16_t* list) {
  uint32_t n = MultiStrSize(list);
  for (uint32_t i = 0; i < n; ++i) dst[i] = list[i];
  if (n == 0) dst[0] = 0;
}

const char16_t* MultiStrNth(const char16_t* list, int32_t n) {
  if (!list || n < 0) return nullptr;
  const char16_t* e = list;
  for (int32_t i = 0; i < n && *e; ++i) e = MultiStrNext(e);
  return *e ? e : nullptr;
}

uint32_t MultiStrFind(const char16_t* list, const char16_t* text) {
  if (!text) return 0;
  uint32_t i = 1;
  for (const char16_t* e = list; e && *e; e = MultiStrNext(e), ++i)
    if (StrICmp(e, text) == 0) return i;
  return 0;
}

uint32_t MultiStrAppend(char16_t* list, const char16_t* text) {
  uint32_t n = MultiStrCount(list);
  // The new entry starts on the list's final zero, so list must have room for StrLen(text) + 1
  // more units.
  char16_t* end = list + MultiStrSize(list) - 1;
  end = StrCopy(end, text);
  end[1] = 0;
  return n + 1;
}

uint32_t MultiStrExtendLast(char16_t* list, const char16_t* text) {
  // An empty list has size 1, and the step back by 2 would land before its start.
  if (!*list) return MultiStrAppend(list, text);
  // The last entry's terminator sits just before the list's final zero.
  char16_t* end = list + MultiStrSize(list) - 2;
  end = StrCopy(end, text);
  end[1] = 0;
  return MultiStrCount(list) + 1;
}

uint32_t MultiStrFindPrefix(const char16_t* list, const char16_t* prefix, bool oddOnly) {
  uint32_t i = 0;
  for (const char16_t* e = list; e && *e; e = MultiStrNext(e), ++i) {
    // i counts from 0 but the result from 1, so oddOnly tests the entries reported as 2, 4, 6.
    if (oddOnly && (i & 1) == 0) continue;
    if (MatchPrefix(prefix, e, 0)) return i + 1;
  }
  return 0;
}

const char16_t* EnumText(int32_t value, const int32_t* values, const char16_t* names) {
  if (!values) return MultiStrNth(names, value);
  // The first negative value ends the table, so a negative value is not found.
  for (int32_t i = 0; values[i] >= 0; ++i)
    if (values[i] == value) return MultiStrNth(names, i);
  return nullptr;
}

}  // namespace svc
