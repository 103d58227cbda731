// Turns a pixel map written as text into an image file: PNG, BMP or ICO,
// chosen by the output's extension. The built-in pack's pictures are kept as
// such maps so that they are plain source.
//
// A map: lines beginning with "//" are comments; "size W H"; one line
// "colour C AARRGGBB" per character C used; then H rows of W characters, the
// top row first.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What ReadMap fills and the three encoders read. Once a map has been read, argb holds width *
// height pixels as 0xAARRGGBB, so pixel (x, y) is at y * width + x.
struct Picture {
  uint32_t width = 0, height = 0;
  // Stays 0, 0 unless the map has a "hotspot X Y" line; only the cursor form of Ico writes it out.
  uint32_t hotX = 0, hotY = 0;  // a cursor's hot spot
  std::vector<uint32_t> argb;   // top row first
};

// Returns false so that a bool function can report and give up in one return statement.
bool Fail(const std::string& what) {
  std::fprintf(stderr, "imggen: %s\n", what.c_str());
  return false;
}

// Takes the map line by line in a single pass, so order matters: "size" must precede the rows,
// whose length is checked against it, and a colour must be defined before the first row that uses
// it.
bool ReadMap(const char* path, Picture* pic) {
  std::ifstream in(path);
  if (!in) return Fail(std::string("can't read ") + path);
  std::map<char, uint32_t> colours;
  std::string line;
  while (std::getline(in, line)) {
    // Without this a map with CRLF line ends would have rows one character too wide.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line.rfind("size ", 0) == 0) {
      std::istringstream s(line.substr(5));
      // The upper limit of 256 is the largest side an icon directory entry can express.
      if (!(s >> pic->width >> pic->height) || !pic->width || !pic->height || pic->width > 256 ||
          pic->height > 256)
        return Fail(std::string("bad size in ") + path);
      continue;
    }
    if (line.rfind("hotspot ", 0) == 0) {
      std::istringstream s(line.substr(8));
      if (!(s >> pic->hotX >> pic->hotY) || pic->hotX >= 256 || pic->hotY >= 256)
        return Fail(std::string("bad hot spot in ") + path);
      continue;
    }
    if (line.rfind("colour ", 0) == 0 && line.size() >= 9) {
      // The character is taken by position, not parsed, so a blank can be a colour key too: index
      // 7 is the key, 8 the separator, and the hex digits start at 9.
      colours[line[7]] = static_cast<uint32_t>(std::stoul(line.substr(9), nullptr, 16));
      continue;
    }
    if (line.size() != pic->width)
      return Fail(std::string("row of the wrong width in ") + path + ": " + line);
    for (char c : line) {
      auto it = colours.find(c);
      if (it == colours.end()) return Fail(std::string("colour not defined in ") + path + ": " + c);
      pic->argb.push_back(it->second);
    }
  }
  // Catches surplus rows as well as missing ones.
  if (pic->argb.size() != size_t{pic->width} * pic->height)
    return Fail(std::string("rows missing in ") + path);
  return true;
}

// Low byte first, as BMP and ICO need; Put32 builds on it, so 0x11223344 is stored as 44 33 22 11.
void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}
// High byte first, for the PNG lengths, dimensions and checksums.
void Put32BE(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 3; i >= 0; --i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The information header and the 32-bit pixels, bottom row first.
void PutDib(std::vector<uint8_t>& o, const Picture& p, uint32_t headerHeight) {
  // headerHeight is separate from p.height because an icon's header counts the colour rows and the
  // mask rows together, while a BMP gives the plain height.
  Put32(o, 40);
  Put32(o, p.width);
  Put32(o, headerHeight);
  Put16(o, 1);
  Put16(o, 32);
  Put32(o, 0);
  Put32(o, p.width * p.height * 4);
  Put32(o, 2835);
  Put32(o, 2835);
  Put32(o, 0);
  Put32(o, 0);
  // The test comes before the decrement, so the unsigned y ends after row 0 without wrapping
  // inside the loop. Little-endian ARGB comes out as the bytes B, G, R, A, and four-byte pixels
  // need no row padding.
  for (uint32_t y = p.height; y-- > 0;)
    for (uint32_t x = 0; x < p.width; ++x) Put32(o, p.argb[size_t{y} * p.width + x]);
}

std::vector<uint8_t> Bmp(const Picture& p) {
  std::vector<uint8_t> o{'B', 'M'};
  // File header, information header and pixels: a 16 x 16 picture gives 14 + 40 + 1024 = 1078
  // bytes.
  Put32(o, 14 + 40 + p.width * p.height * 4);
  Put32(o, 0);
  Put32(o, 14 + 40);
  PutDib(o, p, p.height);
  return o;
}

// An icon file, or with cursor set a cursor file: the same directory of
// type 2 whose entry carries the hot spot where an icon has planes and bits.
std::vector<uint8_t> Ico(const Picture& p, bool cursor) {
  // Mask rows hold one bit per pixel, padded to four bytes: width 16 gives 4 bytes, width 33 gives
  // 8.
  const uint32_t maskStride = (p.width + 31) / 32 * 4;
  std::vector<uint8_t> dib;
  PutDib(dib, p, p.height * 2);
  // The AND mask: set where the picture is fully transparent.
  for (uint32_t y = p.height; y-- > 0;) {
    std::vector<uint8_t> row(maskStride, 0);
    for (uint32_t x = 0; x < p.width; ++x)
      if ((p.argb[size_t{y} * p.width + x] >> 24) == 0) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    dib.insert(dib.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> o;
  Put16(o, 0);
  Put16(o, cursor ? 2 : 1);
  Put16(o, 1);
  // One byte per side, where 0 stands for 256: 256 & 0xFF is 0.
  o.push_back(static_cast<uint8_t>(p.width & 0xFF));
  o.push_back(static_cast<uint8_t>(p.height & 0xFF));
  o.push_back(0);
  o.push_back(0);
  Put16(o, cursor ? p.hotX : 1);
  Put16(o, cursor ? p.hotY : 32);
  Put32(o, static_cast<uint32_t>(dib.size()));
  // The image follows the 6-byte directory header and its single 16-byte entry.
  Put32(o, 6 + 16);
  o.insert(o.end(), dib.begin(), dib.end());
  return o;
}

void PngChunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
  Put32BE(o, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts after the length
  // just written.
  const size_t start = o.size();
  o.insert(o.end(), type, type + 4);
  o.insert(o.end(), data.begin(), data.end());
  Put32BE(o, static_cast<uint32_t>(crc32(0, o.data() + start, static_cast<uInt>(o.size() - start))));
}

bool Png(const Picture& p, std::vector<uint8_t>* out) {
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < p.height; ++y) {
    // Every PNG row starts with a filter byte; 0 means the pixels are stored unfiltered.
    raw.push_back(0);
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t c = p.argb[size_t{y} * p.width + x];
      raw.push_back(static_cast<uint8_t>(c >> 16));
      raw.push_back(static_cast<uint8_t>(c >> 8));
      raw.push_back(static_cast<uint8_t>(c));
      raw.push_back(static_cast<uint8_t>(c >> 24));
    }
  }
  // n goes in as the buffer's capacity and comes back from compress2 as the bytes used, hence the
  // resize after it.
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(n);
  if (compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return Fail("deflate failed");
  z.resize(n);
  std::vector<uint8_t> ihdr;
  Put32BE(ihdr, p.width);
  Put32BE(ihdr, p.height);
  // Eight bits per channel, colour type 6 (RGB with alpha), then the standard compression and
  // filter methods and no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  *out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngChunk(*out, "IHDR", ihdr);
  PngChunk(*out, "IDAT", z);
  PngChunk(*out, "IEND", {});
  return true;
}

bool EndsWith(const std::string& s, const char* ext) {
  const std::string e(ext);
  // The length test goes first, since the unsigned subtraction would wrap for a name shorter than
  // the extension. Case counts: ".PNG" doesn't match ".png".
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: imggen <map> <out.png|out.bmp|out.ico|out.cur>\n");
    return 2;
  }
  Picture pic;
  if (!ReadMap(argv[1], &pic)) return 1;
  const std::string out = argv[2];
  std::vector<uint8_t> bytes;
  if (EndsWith(out, ".png")) {
    if (!Png(pic, &bytes)) return 1;
  } else if (EndsWith(out, ".bmp")) {
    bytes = Bmp(pic);
  } else if (EndsWith(out, ".ico")) {
    bytes = Ico(pic, false);
  } else if (EndsWith(out, ".cur")) {
    bytes = Ico(pic, true);
  } else {
    std::fprintf(stderr, "imggen: unknown kind of file %s\n", argv[2]);
    return 2;
  }
  // Opened only once the bytes are complete, so a bad map or an unknown extension leaves an
  // existing output file as it was.
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out errors still held back by buffering; a failed open is reported here too.
  if (!f.flush()) {
    std::fprintf(stderr, "imggen: can't write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
