// Writes the bidirectional class table: one byte per code point of the basic
// multilingual plane, from the Unicode character database (UnicodeData.txt).
//
// Class bytes: 0 none, 1 L, 2 R, 3 EN, 4 ES, 5 ET, 6 AN, 7 CS, 8 B, 9 S,
// 10 WS, 11 ON, 12 BN, 13 NSM, 14 AL, 15 LRO, 16 RLO, 17 LRE, 18 RLE, 19 PDF.
// The isolates of later Unicode versions have no byte: the reorderer does not
// handle them, so they stay 0 as unassigned code points do. Surrogates are 0.
// Unassigned code points inside the right-to-left blocks take those blocks'
// default class.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct ClassName {
  const char* name;
  uint8_t value;
};
constexpr ClassName kClasses[] = {
    {"L", 1},    {"R", 2},    {"EN", 3},   {"ES", 4},  {"ET", 5},   {"AN", 6},  {"CS", 7},   {"B", 8},
    {"S", 9},    {"WS", 10},  {"ON", 11},  {"BN", 12}, {"NSM", 13}, {"AL", 14}, {"LRO", 15}, {"RLO", 16},
    {"LRE", 17}, {"RLE", 18}, {"PDF", 19}, {"LRI", 0}, {"RLI", 0},  {"FSI", 0}, {"PDI", 0},
};

struct Range {
  uint32_t first, last;
  uint8_t value;
};
// Default classes of unassigned code points in the right-to-left blocks.
constexpr Range kDefaults[] = {
    {0x0590, 0x05FF, 2},  {0x07C0, 0x085F, 2},  {0xFB1D, 0xFB4F, 2},  {0x0600, 0x07BF, 14},
    {0x0860, 0x08FF, 14}, {0xFB50, 0xFDCF, 14}, {0xFDF0, 0xFDFF, 14}, {0xFE70, 0xFEFF, 14},
};

bool ClassValue(const std::string& name, uint8_t* value) {
  for (const ClassName& c : kClasses) {
    if (name == c.name) {
      *value = c.value;
      return true;
    }
  }
  return false;
}

// The fields of one line of the database, split at ';'.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t semi = line.find(';', start);
    out.push_back(line.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) return out;
    start = semi + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bidigen <UnicodeData.txt> <out>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "bidigen: can't read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> table(0x10000, 0);
  for (const Range& r : kDefaults)
    for (uint32_t c = r.first; c <= r.last; ++c) table[c] = r.value;

  std::string line;
  uint32_t rangeFirst = 0;
  bool inRange = false;
  size_t lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::vector<std::string> f = Fields(line);
    uint8_t value = 0;
    if (f.size() < 5 || f[0].empty() || !ClassValue(f[4], &value)) {
      std::fprintf(stderr, "bidigen: line %zu not understood\n", lineNo);
      return 1;
    }
    const uint32_t code = static_cast<uint32_t>(std::stoul(f[0], nullptr, 16));
    const bool first = f[1].find(", First>") != std::string::npos;
    const bool last = f[1].find(", Last>") != std::string::npos;
    if (first) {
      rangeFirst = code;
      inRange = true;
      continue;
    }
    const uint32_t from = last && inRange ? rangeFirst : code;
    inRange = false;
    if (f[2] == "Cs") value = 0;
    for (uint32_t c = from; c <= code && c < 0x10000; ++c) table[c] = value;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "bidigen: can't write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
