// One running instance per user and display: a later start hands its
// document to the one running on its display over a Unix socket in
// $XDG_RUNTIME_DIR/<program>/ (a folder of mode 0700; without that variable,
// <temporary folder>/<program>-<uid>/, the same checks applied), named after
// the display, which takes it only from the same user. The message is a
// 32-bit little-endian byte count and that many bytes of UTF-16 text; the
// text is a document name and nothing else. The answer is one byte: 1 when
// the document was opened; 2 when it was refused, followed by the reason as
// a 32-bit byte count and UTF-16 text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tarnw/Export.h"

namespace wplat {

// The longest document name that travels, in UTF-16 units, and the longest
// reason for a refusal.
constexpr uint32_t kInstanceMaxUnits = 4096;
// How long a second start waits for the running instance to open its
// document: a large drawing takes seconds to read.
constexpr int32_t kInstanceAnswerMs = 60000;

struct HandOffAnswer {
  enum Result : uint8_t {
    kNoInstance,  // none runs on this display, or it did not answer: start anew
    kTaken,       // the running instance opened the document
    kRefused,     // it could not open the document; reason says why
  };
  Result result = kNoInstance;
  std::u16string reason;
};

// The second start's side: hands the document to the instance running on the
// display (an X display name such as ":0" or "host:1.0", or "headless").
// A relative path is made absolute first, as the running instance has a
// working folder of its own. Waits at most timeoutMs to reach the instance
// and hand the name over, and answerMs for its answer.
TARNW_API HandOffAnswer HandToRunningInstance(const std::string& program, const std::string& display,
                                              const std::u16string& document, int32_t timeoutMs = 2000,
                                              int32_t answerMs = kInstanceAnswerMs);

class TARNW_API InstanceServer {
 public:
  InstanceServer() = default;
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;
  ~InstanceServer();

  // Listens for later starts on the display; false (with the reason) when
  // another instance listens already or the folder is not safely ours.
  bool Listen(const std::string& program, const std::string& display, std::string* error);
  void Close();
  // For the loop's watch (IPlatform::AddWatch): readable when a later start
  // connects, sends, or overstays its short deadline; -1 when not listening.
  int32_t Fd() const { return m_poll; }
  // Opens a handed-over document: empty when it opened, else why not.
  using Opener = std::function<std::u16string(const std::u16string& document)>;
  // Takes the documents handed over completely since the last call, without
  // waiting: each connection is read as its bytes come, into a buffer of the
  // message's bounded size, and dropped after a short deadline. Each
  // document is given to open before its sender is answered (without open,
  // every one is taken); the answer is the documents open took.
  std::vector<std::u16string> TakeDocuments(const Opener& open = nullptr);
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

// The socket's path for a program on a display, or "" (with the reason) when
// the name is not a plain file name or the folder is not ours alone. Creates
// the folder when missing. Names of one display (":0", ":0.1", "unix:0")
// give one path.
TARNW_API std::string InstanceSocketPath(const std::string& program, const std::string& display,
                                         std::string* error);

}  // namespace wplat
