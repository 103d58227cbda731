/*
 * A growable byte array driven by messages. The size of m_data is the room that may be written and
 * m_count the bytes in use; Reserve enlarges the first, and setting the count, growing or loading
 * a file moves the second.
 */
#include "ArrayStandIn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "PathText.h"

namespace cipherbox {
namespace {

class CByteArrayStandIn : public IMObject {
 public:
  explicit CByteArrayStandIn(uint32_t growBy) : m_growBy(growBy ? growBy : 256) { m_data.reserve(m_growBy); }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_ObjDType:
        return RtnInt(DATATYPE_ARRAY);
      case MSG_ArIsArray:
        return RtnU32(1);
      case MSG_ArCount:
      case MSG_ArByteCount:
        return RtnU32(m_count);
      case MSG_ArElemSize:
        return RtnU32(1);
      case MSG_ArSetCount:
        return OnSetCount(static_cast<uint32_t>(mp));
      case MSG_ArGrow:
        return OnGrow(static_cast<int32_t>(mp));
      case MSG_ArData:
        // The pointer holds only until a call that enlarges m_data, which may move the bytes.
        return m_data.data();
      case MSG_ArLoadFile:
        return OnLoadFile(MPARMPTR(char16_t*));
      default:
        return IM_RTN_IGNORED;
    }
  }

 private:
  bool Reserve(uint64_t n) {
    if (n <= m_data.size()) return true;
    if (n > UINT32_MAX) return false;
    // Rounds up to a step strictly above n: with a step of 256, 255 gives 256 and 256 gives 512.
    uint64_t cap = m_growBy * ((n + m_growBy) / m_growBy);
    try {
      m_data.resize(cap);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  void* OnSetCount(uint32_t n) {
    if (Reserve(n)) m_count = n;
    return IM_RTN_NOTHING;
  }
  void* OnGrow(int32_t n) {
    if (n < 0) {
      // Widened first, because negating INT32_MIN does not fit in 32 bits.
      uint32_t cut = static_cast<uint32_t>(-static_cast<int64_t>(n));
      m_count = cut > m_count ? 0 : m_count - cut;
      return RtnU32(1);
    }
    if (!Reserve(uint64_t(m_count) + uint32_t(n))) return RtnU32(0);
    m_count += uint32_t(n);
    return RtnU32(1);
  }
  void* OnLoadFile(char16_t* path) {
    // Cleared first, so a failed load leaves the array empty.
    m_count = 0;
    std::string name;
    if (!path || !PathToUtf8(path, &name)) return RtnU32(0);
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return RtnU32(0);
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) < UINT32_MAX &&
              Reserve(uint64_t(st.st_size) + 1);
    size_t got = 0;
    // Read what is there, and no more than the size found: a file that changes
    // meanwhile fails instead of overrunning.
    while (ok && got < size_t(st.st_size)) {
      ssize_t r = read(fd, m_data.data() + got, size_t(st.st_size) - got);
      // A signal before any data came is no failure; an early end of file, r = 0, is.
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0)
        ok = false;
      else
        got += size_t(r);
    }
    close(fd);
    if (!ok) return RtnU32(0);
    m_count = static_cast<uint32_t>(got);
    return RtnU32(1);
  }

  std::vector<uint8_t> m_data;  // the capacity
  uint32_t m_count = 0;
  uint32_t m_growBy;
};

}  // namespace

IArray* MakeByteArray(uint32_t growBy) {
  // The result is an IMObject behind an IArray pointer, so it must be used through ArObj and the
  // helpers over it.
  return reinterpret_cast<IArray*>(static_cast<IMObject*>(new CByteArrayStandIn(growBy)));
}

}  // namespace cipherbox
