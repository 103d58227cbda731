// Writes a resource pack: the magic "pack", one entry per file of the
// manifest, then the end mark. The manifest has one line per entry, the
// name in the pack and the source file separated by '|'.
//
// An entry: length to the next entry, stored size, original size, the file's
// last-write time (100-ns ticks since 1601), the data offset, six reserved
// bytes, the name with its terminator padded to a multiple of 4, the data and
// one to four zero bytes up to the next multiple of 4.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kHeader = 28;
constexpr uint32_t kMaxSize = 0x7FFFFFF0;

uint32_t Round4(uint64_t n) { return static_cast<uint32_t>((n + 3) & ~uint64_t{3}); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* data, int64_t* ticks) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  struct stat st {};
  *ticks = 0;
  if (::stat(path.c_str(), &st) == 0) {
    *ticks =
        static_cast<int64_t>(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100 + 116444736000000000;
  }
  return !in.bad();
}

bool AddEntry(std::vector<uint8_t>& pack, const std::string& name, const std::vector<uint8_t>& data,
              int64_t ticks) {
  const uint32_t dataOffset = Round4(kHeader + name.size() + 1);
  const uint64_t length = Round4(uint64_t{dataOffset} + data.size() + 1);
  if (name.empty() || dataOffset > 0xFFFF || length > kMaxSize || pack.size() + length > kMaxSize)
    return false;
  const size_t start = pack.size();
  Put32(pack, static_cast<uint32_t>(length));
  Put32(pack, static_cast<uint32_t>(data.size()));
  Put32(pack, static_cast<uint32_t>(data.size()));
  Put32(pack, static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
  Put32(pack, static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32));
  pack.push_back(static_cast<uint8_t>(dataOffset));
  pack.push_back(static_cast<uint8_t>(dataOffset >> 8));
  pack.insert(pack.end(), 6, 0);
  pack.insert(pack.end(), name.begin(), name.end());
  pack.resize(start + dataOffset, 0);
  pack.insert(pack.end(), data.begin(), data.end());
  pack.resize(start + length, 0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: packer <manifest> <pack>\n");
    return 2;
  }
  std::ifstream manifest(argv[1]);
  if (!manifest) {
    std::fprintf(stderr, "packer: can't read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> pack{'p', 'a', 'c', 'k'};
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.empty()) continue;
    const size_t bar = line.find('|');
    if (bar == std::string::npos) {
      std::fprintf(stderr, "packer: bad manifest line: %s\n", line.c_str());
      return 1;
    }
    const std::string name = line.substr(0, bar);
    const std::string path = line.substr(bar + 1);
    std::vector<uint8_t> data;
    int64_t ticks = 0;
    if (!ReadFile(path, &data, &ticks)) {
      std::fprintf(stderr, "packer: can't read %s\n", path.c_str());
      return 1;
    }
    if (!AddEntry(pack, name, data, ticks)) {
      std::fprintf(stderr, "packer: %s does not fit a pack\n", name.c_str());
      return 1;
    }
  }
  Put32(pack, 0xFFFFFFFFu);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "packer: can't write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
