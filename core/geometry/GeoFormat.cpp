/*
 * Fills numbered placeholders in a byte template and widens the text to UTF-16 code units, one per
 * byte.
 */
#include "GeoFormat.h"

#include <cstdio>
#include <vector>

namespace geo {

std::u16string StFormat(const char* tmpl, std::initializer_list<FmtArg> args) {
  const std::vector<FmtArg> a(args);
  std::u16string out;
  for (const char* p = tmpl; *p; ++p) {
    if (*p != '%') {
      out += static_cast<char16_t>(static_cast<unsigned char>(*p));
      continue;
    }
    if (p[1] == '%') {
      out += u'%';
      ++p;
      continue;
    }
    size_t n = 0;
    bool digits = false;
    while (p[1] >= '0' && p[1] <= '9') {
      n = n * 10 + static_cast<size_t>(p[1] - '0');
      digits = true;
      ++p;
    }
    // A number outside the arguments is dropped with its percent sign, so "%3" with two arguments
    // prints nothing. A percent sign without digits vanishes, and the text after it is kept.
    if (!digits || n == 0 || n > a.size()) continue;
    char buf[64];
    const FmtArg& v = a[n - 1];
    if (v.isInt)
      std::snprintf(buf, sizeof buf, "%d", v.i);
    else
      std::snprintf(buf, sizeof buf, "%g", v.d);
    for (const char* b = buf; *b; ++b) out += static_cast<char16_t>(*b);
  }
  return out;
}

}  // namespace geo
