// The bounds every image reader keeps: what a picture may claim from the
// coded data it comes from, and what one image may take in memory while it
// is read. A reader asks ImgAdmit before it makes the image or lets a library
// allocate for it, so that a small file cannot make the program take
// gigabytes or decode for seconds.
//
// A refusal names the limit: it is kept for ImgLastRefusal on the reading
// thread and, on the user-interface thread, written to the log.
#pragma once

#include <cstdint>
#include <string>

// What coded data may claim. Above floorPixels, a picture needs a byte of
// coded data for every perByte pixels. Pixels of fewer than 8 bits count as
// that fraction of a pixel, so that a bilevel scan is held to the bytes of
// its samples rather than to its pixels.
struct ImgDataRule {
  uint64_t perByte;
  uint64_t floorPixels;
};

// Deflate shrinks a run of equal bytes about a thousandfold, so a file of a
// few hundred kilobytes can ask for a gigabyte picture of zeros. Pictures
// that honest files hold (drawings, screenshots, photographs, scans) stay far
// below 256 pixels for each byte of their image data; above it only pictures
// below 16,777,216 pixels (64 MiB, 4096 x 4096) are read. LZW and PackBits
// shrink less than deflate and are held to the same rule.
constexpr ImgDataRule kImgDeflateRule{256, uint64_t{1} << 24};

// Every 8x8 block of every component costs Huffman-coded data, so honest
// pictures stay far below 8192 pixels for each byte of their scans; above it
// the picture is made of arithmetic coding squeezed on purpose. Small
// pictures stay below a floor of 1,048,576 pixels (4 MiB) whatever their size.
constexpr ImgDataRule kImgJpegRule{8192, uint64_t{1} << 20};

// An RLE8 run gives at most 255 pixels for its 2 bytes, so a picture of more
// than 128 pixels for each byte of its data is mostly undescribed: line ends
// and moves skip the rest, which stays black. Such sparse pictures are taken
// up to 1,048,576 pixels (4 MiB).
constexpr ImgDataRule kImgRle8Rule{128, uint64_t{1} << 20};

// Whether the reader may go on with a picture of width x height pixels of
// bitsPerPixel bits coded in codedBytes bytes (rule null: the format holds
// its pixels uncoded, and the reader checks they are there), whose reading
// takes workingBytes beside the image's own pixels. Checks, in this order,
// the largest image the library makes, the rule and IMG_MEMORY_BUDGET; a
// refusal is recorded under the kind's name ("PNG", "TIFF").
bool ImgAdmit(const char* kind, uint64_t width, uint64_t height, uint32_t bitsPerPixel, uint64_t codedBytes,
              const ImgDataRule* rule, uint64_t workingBytes);

// Records a refusal of the kind for another reason that names a limit.
void ImgRefuse(const char* kind, const std::string& why);

// Forgets the last refusal: each reader calls it first.
void ImgClearRefusal();

// While it lives, refusals on this thread name the file or the name the
// data came from. The text must outlive it.
class ImgSourceName {
 public:
  explicit ImgSourceName(const char16_t* name);
  ~ImgSourceName();
  ImgSourceName(const ImgSourceName&) = delete;
  ImgSourceName& operator=(const ImgSourceName&) = delete;

 private:
  const char16_t* m_previous;
};
