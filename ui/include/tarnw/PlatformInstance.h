// One running instance per user: a later start hands its document to the
// running one over a Unix socket in $XDG_RUNTIME_DIR/<program>/ (a folder of
// mode 0700), which takes it only from the same user. The message is a
// 32-bit little-endian byte count and that many bytes of UTF-16 text; the
// text is a document name and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnw/Export.h"

namespace wplat {

// The longest document name that travels, in UTF-16 units.
constexpr uint32_t kInstanceMaxUnits = 4096;

// The second start's side: true when a running instance took the document.
// A relative path is made absolute first, as the running instance has a
// working folder of its own. Waits at most timeoutMs for the answer.
TARNW_API bool HandToRunningInstance(const std::string& program, const std::u16string& document,
                                     int32_t timeoutMs = 2000);

class TARNW_API InstanceServer {
 public:
  InstanceServer() = default;
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;
  ~InstanceServer();

  // Listens for later starts; false (with the reason) when another instance
  // listens already or the folder is not safely ours.
  bool Listen(const std::string& program, std::string* error);
  void Close();
  // For the loop's watch (IPlatform::AddWatch); -1 when not listening.
  int32_t Fd() const { return m_fd; }
  // Takes the documents handed over since the last call, without blocking
  // on a silent peer for longer than a short bounded wait each.
  std::vector<std::u16string> TakeDocuments();

 private:
  int32_t m_fd = -1;
  std::string m_path;
};

// The socket's path for a program, or "" (with the reason) when there is no
// runtime folder, the name is not a plain file name, or the folder is not
// ours alone. Creates the folder when missing.
TARNW_API std::string InstanceSocketPath(const std::string& program, std::string* error);

}  // namespace wplat
