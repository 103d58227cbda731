/*
 * Decides whether a reader may go on with a picture and keeps the text of the latest refusal.
 * ImgAdmit holds the numbers against its limits in turn and passes the first one broken to
 * ImgRefuse, which builds the text, stores it and logs it on the main thread. The text and the
 * source name are thread-local, so reads on different threads do not mix. ImgClearRefusal must run
 * before a read, or an older reason would still be answered.
 */
#include <string>

#include "services/image/ImageImpl.h"
#include "services/image/ImageLimitsImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/LogMgr.h"
#include "tarnc/PlatThreads.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

thread_local std::u16string t_refusal;
thread_local const char16_t* t_source = nullptr;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string Size(uint64_t width, uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

void ImgRefuse(const char* kind, const std::string& why) {
  std::u16string text = Widen(kind) + u" image";
  if (t_source && *t_source) text += u" " + std::u16string(t_source);
  text += u" refused: " + Widen(why);
  t_refusal = std::move(text);
  // The log belongs to the user-interface thread; a worker's caller reads
  // the reason from ImgLastRefusal.
  if (!vplat::IsMainThread()) return;
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine line{t_refusal.c_str(), nullptr};
    sys->Msg(MSG_LogLine, MpPtr(&line));
  }
}

void ImgClearRefusal() { t_refusal.clear(); }

// The pointer holds only until the next refusal or clearing on this thread.
const char16_t* ImgLastRefusal() { return t_refusal.c_str(); }

// The earlier name is put back on destruction, so these objects may nest.
ImgSourceName::ImgSourceName(const char16_t* name) : m_previous(t_source) { t_source = name; }
ImgSourceName::~ImgSourceName() { t_source = m_previous; }

bool ImgAdmit(const char* kind, uint64_t width, uint64_t height, uint32_t bitsPerPixel, uint64_t codedBytes,
              const ImgDataRule* rule, uint64_t workingBytes) {
  if (!ImgSizeOk(static_cast<int64_t>(width), static_cast<int64_t>(height))) {
    // A zero side is refused without recording a reason.
    if (width > 0 && height > 0)
      ImgRefuse(kind, Size(width, height) + ", more than the " + std::to_string(IMG_MAX_PIXELS) +
                          " pixels an image may have");
    return false;
  }
  const uint64_t pixels = width * height;
  if (rule && pixels > rule->floorPixels) {
    // Pixels of fewer than 8 bits count as the bytes of their samples.
    const uint64_t units = bitsPerPixel && bitsPerPixel < 8 ? (pixels * bitsPerPixel + 7) / 8 : pixels;
    // A 1-bit picture of 8192 x 8192 counts as 8,388,608 units, so at 256 per byte it needs 32,768
    // coded bytes.
    if (units > rule->perByte * codedBytes) {
      std::string per = std::to_string(rule->perByte) + " pixels";
      if (bitsPerPixel && bitsPerPixel < 8)
        per = std::to_string(rule->perByte) + " bytes of its " + std::to_string(bitsPerPixel) + "-bit pixels";
      ImgRefuse(kind, Size(width, height) + " from only " + std::to_string(codedBytes) +
                          " bytes of coded data; above " + std::to_string(rule->floorPixels) +
                          " pixels a picture needs a byte of data for every " + per);
      return false;
    }
  }
  const uint64_t need = pixels * 4 + workingBytes;
  // workingBytes is also tested alone, because a huge value could wrap the sum to a small one.
  if (workingBytes > IMG_MEMORY_BUDGET || need > IMG_MEMORY_BUDGET) {
    ImgRefuse(kind, Size(width, height) + " need " + std::to_string((need + kMiB - 1) / kMiB) +
                        " MiB to be read, more than the " + std::to_string(IMG_MEMORY_BUDGET / kMiB) +
                        " MiB one image may take");
    return false;
  }
  return true;
}
