/*
 * Keeps a file equal to the log in memory while normally writing only the newest entry. Append
 * falls back to a full rewrite for the first entry, after a failure, and when a character above
 * 0xFF reaches an 8-bit file. The results of Open, Rewrite and Write end up in m_synced, which
 * decides the path the next entry takes.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "services/log/LogMgrFileImpl.h"
#include "tarnc.h"

namespace {

bool AnyWide(const char16_t* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (text[i] > 0xFF) return true;
  return false;
}

}  // namespace

void CLogMgrFile::Append(IStr* whole, const char16_t* entry, uint32_t length) {
  if (m_synced && (m_wide || !AnyWide(entry, length))) {
    m_synced = Write(entry, length);
    return;
  }
  m_synced = (m_file.IsOpen() || Open()) && Rewrite(whole->StrPtr(), whole->StrLen());
}

bool CLogMgrFile::Open() {
  // The name comes from a file on the desktop: the open must not follow a
  // link to some other file, nor wait on a pipe.
  int fd;
  do {
    // There is no O_TRUNC, so whatever is there stays intact until fstat has shown a regular file.
    // With O_NONBLOCK, opening a pipe that has no reader fails instead of waiting.
    fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  vplat::File file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  m_file = std::move(file);
  return true;
}

bool CLogMgrFile::Rewrite(const char16_t* text, uint32_t length) {
  // Settled before any writing, since Write chooses the encoding by it.
  m_wide = AnyWide(text, length);
  // Truncating does not move the file position; without the seek, a later write would leave a gap
  // of zeros at the start.
  if (!m_file.Truncate(0) || !m_file.Seek(0, vplat::SeekOrigin::kBegin)) return false;
  static constexpr uint8_t kMark[] = {0xFF, 0xFE};
  if (m_wide && !m_file.Write(kMark, sizeof kMark)) return false;
  return Write(text, length);
}

bool CLogMgrFile::Write(const char16_t* text, uint32_t length) {
  m_bytes.clear();
  if (m_wide) {
    for (uint32_t i = 0; i < length; ++i) {
      // Low byte first: U+20AC becomes AC 20.
      m_bytes.push_back(static_cast<uint8_t>(text[i]));
      m_bytes.push_back(static_cast<uint8_t>(text[i] >> 8));
    }
  } else {
    // Narrowing each unit to a byte loses nothing, because m_wide is false only while no unit
    // exceeds 0xFF.
    m_bytes.assign(text, text + length);
  }
  return m_file.Write(m_bytes.data(), m_bytes.size()).Ok();
}
