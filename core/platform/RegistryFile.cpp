/*
 * Reads registry text into keys with typed values and writes it back in the same form.
 * ParseRegistry goes line by line: a key line in brackets becomes the current key, and the value
 * lines after it are added there. FormatRegistry relies on the writing halves of helper pairs,
 * such as Quote with Unquote and TypeTag with ParseRegValue, so a change to one half needs the
 * same change in the other. Names of keys and values are compared without regard to ASCII case,
 * and a name given twice is an error.
 */
#include <cstdio>

#include "platform/RegistryFileImpl.h"
#include "tarnc/Ascii.h"

namespace vplat {
namespace {

struct RootName {
  uint32_t root;
  std::string_view name;
};

constexpr RootName kRootNames[] = {
    {kRegClassesRoot, "HKEY_CLASSES_ROOT"},     {kRegCurrentUser, "HKEY_CURRENT_USER"},
    {kRegLocalMachine, "HKEY_LOCAL_MACHINE"},   {kRegUsers, "HKEY_USERS"},
    {kRegCurrentConfig, "HKEY_CURRENT_CONFIG"},
};

// Starts the name of a root outside the table, followed by its number: 0x1234 is written as
// "ROOT_00001234".
constexpr std::string_view kOtherRootPrefix = "ROOT_";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(std::string_view text, uint64_t* value) {
  // Sixteen digits fill 64 bits; one more would overflow. On failure *value is left as it was.
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = HexValue(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

std::string Hex(uint64_t value, int digits) {
  // Here digits is a least width and cuts nothing off, so a caller that needs an exact width must
  // limit the value first. The buffer has room for all 16 digits.
  char text[24];
  std::snprintf(text, sizeof(text), "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string RootText(uint32_t root) {
  for (const RootName& r : kRootNames) {
    if (r.root == root) return std::string(r.name);
  }
  return std::string(kOtherRootPrefix) + Hex(root, 8);
}

bool ParseRoot(std::string_view text, uint32_t* root) {
  for (const RootName& r : kRootNames) {
    if (SameName(text, r.name)) {
      *root = r.root;
      return true;
    }
  }
  uint64_t v = 0;
  // Unlike the names in the table, this prefix must match in case. The bound keeps a longer number
  // from being cut to 32 bits.
  if (text.substr(0, kOtherRootPrefix.size()) == kOtherRootPrefix &&
      ParseHex(text.substr(kOtherRootPrefix.size()), &v) && v <= 0xFFFFFFFFu) {
    *root = static_cast<uint32_t>(v);
    return true;
  }
  return false;
}

// Key paths: control bytes and '%' as %XX, the rest as it stands.
std::string EncodeKey(std::string_view path) {
  std::string out;
  for (char c : path) {
    auto b = static_cast<uint8_t>(c);
    // '%' is escaped too, so that decoding is unambiguous: "50%" becomes "50%25". The unsigned
    // copy keeps bytes from 0x80 up out of the control range where char is signed.
    if (b < 0x20 || b == 0x7F || c == '%') {
      out += '%';
      out += Hex(b, 2);
    } else {
      out += c;
    }
  }
  return out;
}

bool DecodeKey(std::string_view text, std::string* path) {
  path->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *path += text[i];
      continue;
    }
    // Both digits must be there: "a%4" fails at i = 1, as 1 + 2 reaches the size 3, while "%41"
    // gives "A".
    if (i + 2 >= text.size()) return false;
    int hi = HexValue(text[i + 1]);
    int lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *path += static_cast<char>(hi * 16 + lo);
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return true;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Exactly two digits, as Unquote reads two and takes what follows as text: byte 1 before a
        // "2" is written \x012.
        if (b < 0x20 || b == 0x7F) {
          out += "\\x";
          out += Hex(b, 2);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// Reads a quoted text at the start of *rest and moves past it.
bool Unquote(std::string_view* rest, std::string* text) {
  text->clear();
  std::string_view s = *rest;
  if (s.empty() || s[0] != '"') return false;
  // *rest moves only when the closing quote is found; on failure it stays put, though *text may
  // hold a part.
  size_t i = 1;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      *rest = s.substr(i + 1);
      return true;
    }
    if (c != '\\') {
      *text += c;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return false;
    char e = s[i + 1];
    i += 2;
    switch (e) {
      case '\\':
        *text += '\\';
        break;
      case '"':
        *text += '"';
        break;
      case 'n':
        *text += '\n';
        break;
      case 'r':
        *text += '\r';
        break;
      case 't':
        *text += '\t';
        break;
      case 'x': {
        // i already stands behind the 'x', so the digits are at i and i + 1.
        if (i + 2 > s.size()) return false;
        int hi = HexValue(s[i]);
        int lo = HexValue(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        *text += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      // An unknown escape fails the whole text instead of passing through changed.
      default:
        return false;
    }
  }
  return false;
}

// Dropping '\r' lets lines that end in "\r\n" read like the others.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string TypeTag(uint32_t type) {
  switch (type) {
    case kRegSz:
      return "sz";
    case kRegExpandSz:
      return "expand_sz";
    case kRegMultiSz:
      return "multi_sz";
    case kRegDword:
      return "dword";
    case kRegQword:
      return "qword";
    default:
      // Other types carry their number in decimal, so type 300 becomes "hex(300)".
      return "hex(" + std::to_string(type) + ")";
  }
}

bool ParseRegValue(std::string_view tag, std::string_view payload, RegValue* value) {
  *value = RegValue();
  if (tag == "sz" || tag == "expand_sz" || tag == "multi_sz") {
    value->type = tag == "sz" ? kRegSz : tag == "expand_sz" ? kRegExpandSz : kRegMultiSz;
    // Only blanks may follow the closing quote.
    return Unquote(&payload, &value->text) && TrimLeft(payload).empty();
  }
  if (tag == "dword" || tag == "qword") {
    value->type = tag == "dword" ? kRegDword : kRegQword;
    // The full width is required, 8 or 16 digits, just as FormatRegistry writes it.
    if (payload.size() != (tag == "dword" ? 8u : 16u)) return false;
    return ParseHex(payload, &value->number);
  }
  // "hex(" alone fails on its last character, so the tag has at least five characters when 5 is
  // taken from its size below.
  if (tag.substr(0, 4) != "hex(" || tag.back() != ')') return false;
  std::string_view digits = tag.substr(4, tag.size() - 5);
  // Ten digits are enough for the largest 32-bit number, 4294967295, and cannot overflow the
  // 64-bit sum.
  if (digits.empty() || digits.size() > 10) return false;
  uint64_t type = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    type = type * 10 + static_cast<uint64_t>(c - '0');
  }
  // Types with a tag of their own are refused here: their content belongs in text or number, not
  // in bytes.
  if (type > 0xFFFFFFFFu || RegIsText(static_cast<uint32_t>(type)) ||
      RegIsNumber(static_cast<uint32_t>(type))) {
    return false;
  }
  value->type = static_cast<uint32_t>(type);
  if (payload.empty()) return true;
  // Each round takes two digits and a comma. "0a,ff" reads pairs at 0 and 3 and ends as 3 + 2
  // meets the size 5; "0a," fails, as no pair follows the comma.
  for (size_t i = 0;; i += 3) {
    if (i + 2 > payload.size()) return false;
    int hi = HexValue(payload[i]);
    int lo = HexValue(payload[i + 1]);
    if (hi < 0 || lo < 0) return false;
    value->bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    if (i + 2 == payload.size()) return true;
    if (payload[i + 2] != ',') return false;
  }
}

}  // namespace

bool RegIsText(uint32_t type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

bool RegIsNumber(uint32_t type) { return type == kRegDword || type == kRegQword; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// Only the outer backslashes go; doubled ones inside the path stay.
std::string NormalizeKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

RegKey* RegFile::FindKey(uint32_t root, std::string_view path) {
  for (RegKey& key : keys) {
    if (key.root == root && SameName(key.path, path)) return &key;
  }
  return nullptr;
}

// Stores the path as given, so a caller normalizes it first; otherwise "a" and "\a" would become
// two keys.
RegKey& RegFile::AddKey(uint32_t root, std::string_view path) {
  RegKey* key = FindKey(root, path);
  if (key) return *key;
  keys.push_back(RegKey{root, std::string(path), {}});
  return keys.back();
}

RegEntry* RegFile::FindValue(RegKey& key, std::string_view name) {
  for (RegEntry& entry : key.values) {
    if (SameName(entry.name, name)) return &entry;
  }
  return nullptr;
}

Status ParseRegistry(std::string_view text, RegFile* file) {
  file->keys.clear();
  RegKey* current = nullptr;
  size_t lineNo = 0;
  // Empties the file on an error, so the caller gets no half-read registry. The keys are gone
  // after this, current included, so each use returns at once.
  auto bad = [&](const char* why) {
    file->keys.clear();
    return Status(Err::kBadData, "registry line " + std::to_string(lineNo) + ": " + why, 0);
  };
  while (!text.empty()) {
    ++lineNo;
    size_t eol = text.find('\n');
    std::string_view line = TrimRight(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    line = TrimLeft(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // A lone "[" fails here too, which keeps the size - 2 below from wrapping around.
      if (line.back() != ']') return bad("a key line must end with ']'");
      std::string_view inner = line.substr(1, line.size() - 2);
      // The root ends at the first backslash: "HKEY_USERS\a%25b" is the path "a%b" under
      // kRegUsers. Without a backslash the path stays empty and means the root itself.
      size_t sep = inner.find('\\');
      uint32_t root = 0;
      if (!ParseRoot(inner.substr(0, sep), &root)) return bad("unknown root");
      std::string path;
      if (sep != std::string_view::npos && !DecodeKey(inner.substr(sep + 1), &path))
        return bad("bad escape in key");
      // Done after decoding, so a backslash written as %5C at either end is dropped as well.
      path = NormalizeKeyPath(path);
      if (file->FindKey(root, path)) return bad("key given twice");
      // Set from each AddKey, so it does not depend on earlier keys staying in place while the
      // list grows.
      current = &file->AddKey(root, path);
      continue;
    }
    if (!current) return bad("value outside a key");
    std::string name;
    std::string_view rest = line;
    // '@' stands for the empty name. A quoted empty name means the same value, so having both in
    // one key is a duplicate.
    if (rest[0] == '@') {
      rest.remove_prefix(1);
    } else if (!Unquote(&rest, &name)) {
      return bad("bad value name");
    }
    rest = TrimLeft(rest);
    if (rest.empty() || rest[0] != '=') return bad("'=' expected");
    rest = TrimLeft(rest.substr(1));
    // The first colon ends the type, since no tag contains one; later colons belong to the
    // payload.
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return bad("type expected");
    RegEntry entry;
    entry.name = std::move(name);
    // Blanks may surround '=' but not the colon: they would become part of the tag or the payload,
    // and neither is trimmed.
    if (!ParseRegValue(rest.substr(0, colon), rest.substr(colon + 1), &entry.value)) return bad("bad value");
    if (RegFile::FindValue(*current, entry.name)) return bad("value given twice");
    current->values.push_back(std::move(entry));
  }
  return {};
}

std::string FormatRegistry(const RegFile& file) {
  std::string out = "; Velmora registry store\n";
  // A key without values still gets its line, so it survives being written and read again.
  for (const RegKey& key : file.keys) {
    out += "\n[" + RootText(key.root);
    if (!key.path.empty()) out += "\\" + EncodeKey(key.path);
    out += "]\n";
    for (const RegEntry& entry : key.values) {
      out += entry.name.empty() ? std::string("@") : Quote(entry.name);
      out += "=" + TypeTag(entry.value.type) + ":";
      const RegValue& v = entry.value;
      if (RegIsText(v.type)) {
        out += Quote(v.text);
      } else if (v.type == kRegDword) {
        // The mask keeps the number within the 8 digits that ParseRegValue insists on.
        out += Hex(v.number & 0xFFFFFFFFu, 8);
      } else if (v.type == kRegQword) {
        out += Hex(v.number, 16);
      } else {
        for (size_t i = 0; i < v.bytes.size(); ++i) {
          if (i) out += ',';
          out += Hex(v.bytes[i], 2);
        }
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace vplat
