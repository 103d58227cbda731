/*
 * Tells whether a path names an empty regular file: the path becomes UTF-8 for open, and type and
 * size come from the opened descriptor.
 */
#include "DStreamFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tarnc/Utf.h"

bool DSIsEmptyFile(const char16_t* path) {
  if (!path || !*path) return false;
  const char16_t* end = path;
  while (*end) ++end;
  // Three bytes per unit suffice: a surrogate pair takes four for its two units.
  std::string os(static_cast<size_t>(end - path) * 3, '\0');
  const char16_t* src = path;
  auto* dst = reinterpret_cast<uint8_t*>(os.data());
  if (Utf16ToUtf8(&src, end, &dst, dst + os.size()) != UTF_OK) return false;
  os.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(os.data())));
  int fd = ::open(os.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool empty = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
  ::close(fd);
  return empty;
}
