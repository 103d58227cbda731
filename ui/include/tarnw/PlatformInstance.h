// One running instance per user: a later start hands its document to the
// running one over a Unix socket in $XDG_RUNTIME_DIR/<program>/ (a folder of
// mode 0700; without that variable, <temporary folder>/<program>-<uid>/, the
// same checks applied), which takes it only from the same user. The message is a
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
  // For the loop's watch (IPlatform::AddWatch): readable when a later start
  // connects, sends, or overstays its short deadline; -1 when not listening.
  int32_t Fd() const { return m_poll; }
  // Takes the documents handed over completely since the last call, without
  // waiting: each connection is read as its bytes come, into a buffer of the
  // message's bounded size, and dropped after a short deadline.
  std::vector<std::u16string> TakeDocuments();
  // Whether connections are still being read.
  bool Busy() const { return !m_pending.empty(); }

 private:
  struct Pending {
    int32_t fd;
    int64_t deadline;  // monotonic ms
    std::vector<uint8_t> bytes;
  };
  void Drop(size_t i);
  void ArmTimer();

  int32_t m_fd = -1;
  int32_t m_poll = -1;   // the listening socket, the connections and the timer
  int32_t m_timer = -1;  // the earliest deadline
  std::vector<Pending> m_pending;
  std::string m_path;
};

// The socket's path for a program, or "" (with the reason) when the name is
// not a plain file name or the folder is not ours alone. Creates the folder
// when missing.
TARNW_API std::string InstanceSocketPath(const std::string& program, std::string* error);

}  // namespace wplat
