// Escapes of web and mail texts (character entities, percent escapes, form
// encoding), escaped line ends, and names cleaned for use as file names.
#include <string>

#include "object/StrParseImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Base64.h"

namespace {

// Entity names longer than this are never looked up.
constexpr uint32_t kMaxEntityName = 159;

// In kEntities the name stands without '&' and ';', while in kUnescapes it is the whole pattern to
// match.
struct Entity {
  std::u16string_view name;
  char16_t unit;
};
constexpr Entity kEntities[] = {
    {u"quot", u'"'}, {u"amp", u'&'}, {u"copy", 0x00A9}, {u"reg", 0x00AE},
    {u"lt", u'<'},   {u"gt", u'>'},  {u"nbsp", u' '},
};

// The patterns of MSG_StrUnescape, tried in this order at every unit.
constexpr Entity kUnescapes[] = {
    {u"%20", u' '},     {u"%40", u'@'},   {u"&gt;", u'>'},   {u"&lt;", u'<'},
    {u"&apos;", u'\''}, {u"&amp;", u'&'}, {u"&nbsp;", u' '}, {u"&copy;", 0x00A9},
};

// The name is not terminated, so its length must equal the entry's before the units are compared,
// ignoring case. *unit is set only on a match.
bool FindEntity(const char16_t* name, uint32_t n, char16_t* unit) {
  if (n > kMaxEntityName) return false;
  for (const Entity& e : kEntities) {
    if (e.name.size() == n && StrSameFolded(name, e.name.data(), n)) {
      *unit = e.unit;
      return true;
    }
  }
  return false;
}

// Entities shorten the text, so the result is written over it.
void OnDecodeEntities(CStr& s) {
  char16_t* t = s.m_pText;
  uint32_t len = s.m_nLen, w = 0, r = 0;
  // Each turn writes one unit and reads at least one, so w never overtakes r and no unread unit is
  // overwritten.
  while (r < len) {
    char16_t c = t[r];
    if (c != u'&' || r + 1 >= len) {
      t[w++] = c, ++r;
      continue;
    }
    if (t[r + 1] == u'#') {
      uint32_t q = r + 2;
      uint16_t code = 0;
      // Only decimal digits count: "&#65;" gives 'A', while "&#x41;" has no digit after '#' and
      // stays as plain text.
      for (; q < len && StrIsDigit(t[q]); ++q) code = static_cast<uint16_t>(code * 10 + (t[q] - u'0'));
      if (q == r + 2) {
        // Without digits it is no reference.
        t[w++] = c, ++r;
        continue;
      }
      t[w++] = code;
      // The closing semicolon is optional after a number and is skipped when present.
      r = q < len && t[q] == u';' ? q + 1 : q;
      continue;
    }
    // A name runs to the next ';' or the end of the text, so "&lt" decodes at the very end but not
    // before other text. The length bound keeps a stray '&' from scanning everything behind it.
    uint32_t e = r + 1;
    while (e < len && t[e] != u';' && e - r <= kMaxEntityName) ++e;
    char16_t unit;
    if (FindEntity(t + r + 1, e - r - 1, &unit)) {
      t[w++] = unit;
      r = e < len ? e + 1 : e;
    } else {
      // Only the '&' is copied, and the units after it are looked at again: "&x&lt;" still becomes
      // "&x<".
      t[w++] = c, ++r;
    }
  }
  s.SetLen(w);
}

// One pass over the text, written in place. Replaced units are not looked at again, so "&amp;lt;"
// becomes "&lt;" and not '<'.
void OnUnescape(CStr& s) {
  char16_t* t = s.m_pText;
  uint32_t len = s.m_nLen, w = 0, r = 0;
  while (r < len) {
    bool replaced = false;
    for (const Entity& e : kUnescapes) {
      // The length test comes first so that the comparison stays inside the text.
      if (e.name.size() <= len - r && StrSameFolded(t + r, e.name.data(), e.name.size())) {
        t[w++] = e.unit;
        r += static_cast<uint32_t>(e.name.size());
        replaced = true;
        break;
      }
    }
    if (!replaced) t[w++] = t[r++];
  }
  s.SetLen(w);
}

// Grows the text by replacing some units with three: counts them, makes
// room, then fills from the end so that every unit moves once.
template <class NeedsEscape, class Escape>
bool Expand3(CStr& s, NeedsEscape needs, Escape escape) {
  uint32_t k = 0;
  for (uint32_t i = 0; i < s.m_nLen; ++i) k += needs(s.m_pText[i]) ? 1 : 0;
  if (k == 0) return true;
  // Each escaped unit adds two: "a#b" has k = 1 and grows from 3 to 5. The sum is 64 bits wide so
  // that it cannot wrap before the capacity test.
  uint64_t len = s.m_nLen + 2ull * k;
  if (len >= CStr::kMaxCap || !s.Reserve(static_cast<uint32_t>(len))) return false;
  // The pointer is fetched only now because Reserve may have moved the buffer.
  char16_t* t = s.m_pText;
  for (uint32_t r = s.m_nLen, w = static_cast<uint32_t>(len); r > 0;) {
    // The gap between w and r is twice the number of escapes still to come. At the last one the
    // three units reach down to t[r] itself, so the unit is copied out first.
    char16_t c = t[--r];
    if (needs(c)) {
      w -= 3;
      escape(c, t + w);
    } else {
      t[--w] = c;
    }
  }
  s.SetLen(static_cast<uint32_t>(len));
  return true;
}

// Writes the low eight bits only, which is enough for its two users, as they pick no unit above
// 255. '#' (0x23) becomes "%23".
void PutPercent(char16_t c, char16_t* out) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  out[0] = u'%';
  out[1] = kHex[(c >> 4) & 0xF];
  out[2] = kHex[c & 0xF];
}

// Form encoding keeps the control units, '!', '"', '$', '&' to '9', ';' to
// '>', 'A' to '~' and everything above 255; a blank becomes '+'.
bool FormEscaped(char16_t c) {
  return c == u'#' || c == u'%' || c == u':' || c == u'?' || c == u'@' || (c >= 127 && c <= 255);
}

bool OnUrlEncode(CStr& s) {
  // Blanks are not among the escaped units, so they pass through here and become '+' one for one
  // below.
  if (!Expand3(s, FormEscaped, PutPercent)) return false;
  for (uint32_t i = 0; i < s.m_nLen; ++i)
    if (s.m_pText[i] == u' ') s.m_pText[i] = u'+';
  return true;
}

// A blank becomes "%20" and '@' becomes "%40", two patterns that OnUnescape turns back.
bool OnEscapeSpaces(CStr& s) {
  return Expand3(
      s, [](char16_t c) { return c == u' ' || c == u'@'; }, PutPercent);
}

void OnUnescapeLines(CStr& s) {
  char16_t* t = s.m_pText;
  uint32_t w = 0;
  // Real line ends go first; dropped after the decoding, they would take the decoded ones with
  // them. This also joins a backslash to a letter that stood on the next line.
  for (uint32_t r = 0; r < s.m_nLen; ++r)
    if (t[r] != u'\r' && t[r] != u'\n') t[w++] = t[r];
  uint32_t len = w;
  w = 0;
  for (uint32_t r = 0; r < len; ++r) {
    char16_t c = t[r];
    if (c == u'\\' && r + 1 < len) {
      char16_t e = t[r + 1];
      char16_t u = e == u'n' ? u'\n' : e == u'r' ? u'\r' : e == u'\\' ? u'\\' : 0;
      // Zero marks an unknown escape, which keeps its backslash: "\t" stays two units.
      if (u) {
        t[w++] = u;
        ++r;
        continue;
      }
    }
    t[w++] = c;
  }
  s.SetLen(w);
}

// Turns tabs into blanks, cuts runs of blanks to one outside single quotes, and drops blanks at
// both ends. A quote without a partner leaves the runs behind it as they are.
void OnSqueeze(CStr& s) {
  char16_t* t = s.m_pText;
  uint32_t len = s.m_nLen, w = 0;
  for (uint32_t i = 0; i < len; ++i)
    if (t[i] == u'\t') t[i] = u' ';
  bool quoted = false;
  for (uint32_t r = 0; r < len; ++r) {
    char16_t c = t[r];
    if (c == u'\'') quoted = !quoted;
    // Of a run the last blank is kept, as it is the one not followed by another.
    if (c == u' ' && (w == 0 || (!quoted && r + 1 < len && t[r + 1] == u' '))) continue;
    t[w++] = c;
  }
  while (w > 0 && t[w - 1] == u' ') --w;
  s.SetLen(w);
}

// Replaces unit for unit, so the length stays the same and no memory is needed.
void OnSafeName(CStr& s) {
  constexpr std::u16string_view kKept = u" ()+-.[]_|";
  for (uint32_t i = 0; i < s.m_nLen; ++i) {
    char16_t c = s.m_pText[i];
    if (!IsAsciiLetter(c) && kKept.find(c) == std::u16string_view::npos) s.m_pText[i] = u'_';
  }
}

// The string itself is not changed; the narrowed copy lasts only until this returns.
IArray* OnDecodeBase64(CStr& s) {
  std::string bytes(s.m_nLen + 1, '\0');
  if (s.m_nLen) svc::NarrowW(bytes.data(), s.m_pText, s.m_nLen);
  return MakeArrayFromBase64(reinterpret_cast<const uint8_t*>(bytes.data()), s.m_nLen);
}

}  // namespace

// An unknown id resets *handled so that the caller can tell it was not taken here. Messages that
// never grow the text answer true; the two that use Expand3 answer false, with the text as it was,
// when there is no room.
void* CStr::MsgEscape(MSGID idMsg, MPPTR, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_StrDecodeEntities:
      OnDecodeEntities(*this);
      return RtnBool(true);
    case MSG_StrUrlEncode:
      return RtnBool(OnUrlEncode(*this));
    case MSG_StrDecodeBase64:
      return OnDecodeBase64(*this);
    case MSG_StrUnescape:
      OnUnescape(*this);
      return RtnBool(true);
    case MSG_StrEscapeSpaces:
      return RtnBool(OnEscapeSpaces(*this));
    case MSG_StrUnescapeLines:
      OnUnescapeLines(*this);
      return RtnBool(true);
    case MSG_StrSqueeze:
      OnSqueeze(*this);
      return RtnBool(true);
    case MSG_StrSafeName:
      OnSafeName(*this);
      return RtnBool(true);
  }
  *handled = false;
  return IM_RTN_IGNORED;
}
