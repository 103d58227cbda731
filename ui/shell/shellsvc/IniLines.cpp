/*
 * Keeps an INI file as a plain vector of lines and answers lookups by scanning it, so there is no
 * index to bring up to date after an edit. Load and Parse replace the whole vector, Get, Set and
 * Remove work on it, and Text joins it again for saving. A lookup goes in two steps: FindSection
 * gives the header's index and the end of its section, then FindKey searches between them. An
 * index from either holds only until lines are inserted or erased.
 */
#include "shell/shellsvc/IniLinesImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/PlatFiles.h"

namespace shellsvc {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Writes name only on success, as a view into the line. The size test comes first because front()
// and back() need a character; "[ A ]" gives "A" and "[]" gives an empty name.
bool IsHeader(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  *name = Trim(line.substr(1, line.size() - 2));
  return true;
}

}  // namespace

vplat::Status IniLines::Load(const std::string& path, uint64_t maxSize) {
  // Cleared before the read, so that a failed load leaves no lines of an earlier file.
  lines.clear();
  std::vector<uint8_t> data;
  vplat::Status st = vplat::ReadWholeFile(path, &data, maxSize);
  if (st.Code() == vplat::Err::kNotFound) return {};
  if (!st) return st;
  Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  return {};
}

void IniLines::Parse(std::string_view text) {
  lines.clear();
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Every CR before the LF ends the line too ("\r\r\n" of a file converted
    // twice): a CR kept in the text would hide a header or a value, and a
    // line written back would read otherwise.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // A last line without LF ends the loop here. Text that does end in LF gains no extra empty
    // line: "a\nb" and "a\nb\n" both give two lines.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string IniLines::Text() const {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

// The first section of that name wins. For the lines "[A]", "x=1", "[B]", section a gives 0 with
// end 2; end is not written when the result is -1.
int64_t IniLines::FindSection(std::string_view section, size_t* end) const {
  std::string_view name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsHeader(lines[i], &name) || !SameNoCase(name, section)) continue;
    size_t j = i + 1;
    while (j < lines.size() && !IsHeader(lines[j], &name)) ++j;
    *end = j;
    return static_cast<int64_t>(i);
  }
  return -1;
}

// Only the text before the first '=' is the key, so "a=b=c" is key a, and Get returns "b=c" by
// cutting at the same place.
int64_t IniLines::FindKey(size_t from, size_t to, std::string_view key) const {
  for (size_t i = from; i < to; ++i) {
    std::string_view line = lines[i];
    size_t eq = line.find('=');
    if (eq != std::string_view::npos && SameNoCase(Trim(line.substr(0, eq)), key))
      return static_cast<int64_t>(i);
  }
  return -1;
}

bool IniLines::Get(std::string_view section, std::string_view key, std::string* value) const {
  size_t end = 0;
  int64_t head = FindSection(section, &end);
  if (head < 0) return false;
  int64_t at = FindKey(static_cast<size_t>(head) + 1, end, key);
  if (at < 0) return false;
  std::string_view line = lines[static_cast<size_t>(at)];
  *value = std::string(Trim(line.substr(line.find('=') + 1)));
  return true;
}

void IniLines::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value);
  size_t end = 0;
  int64_t head = FindSection(section, &end);
  if (head < 0) {
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::move(line));
    return;
  }
  int64_t at = FindKey(static_cast<size_t>(head) + 1, end, key);
  if (at >= 0) {
    lines[static_cast<size_t>(at)] = std::move(line);
    return;
  }
  // After the section's last line that is not blank.
  size_t pos = end;
  while (pos > static_cast<size_t>(head) + 1 && Trim(lines[pos - 1]).empty()) --pos;
  // With "[A]", "x=1", "", "[B]" the section ends at 3 and pos steps back to 2, so the new key
  // follows x=1 and the blank line still stands before [B].
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), std::move(line));
}

bool IniLines::Remove(std::string_view section, std::string_view key) {
  size_t end = 0;
  int64_t head = FindSection(section, &end);
  if (head < 0) return false;
  int64_t at = FindKey(static_cast<size_t>(head) + 1, end, key);
  if (at < 0) return false;
  lines.erase(lines.begin() + at);
  // The erase moved the rest of the section up by one. A comment left in it counts as content and
  // keeps the header; otherwise the header goes together with the blank lines up to end.
  --end;
  for (size_t i = static_cast<size_t>(head) + 1; i < end; ++i)
    if (!Trim(lines[i]).empty()) return true;
  lines.erase(lines.begin() + head, lines.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

bool IniLines::Empty() const {
  for (const std::string& l : lines)
    if (!Trim(l).empty()) return false;
  return true;
}

}  // namespace shellsvc
