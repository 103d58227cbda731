// The console: standard input and output, in UTF-8.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"

namespace {

void WriteOut(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// One byte of standard input; -1 at the end or on an error.
int ReadByte() {
  unsigned char c = 0;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? c : -1;
  }
}

// The terminal without line editing (and without echo unless asked) for
// as long as the object lives; nothing changes when input is no terminal.
class RawInput {
 public:
  explicit RawInput(bool echo) {
    if (::tcgetattr(STDIN_FILENO, &m_saved) != 0) return;
    termios raw = m_saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    if (!echo) raw.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    m_active = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawInput() {
    if (m_active) ::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  termios m_saved{};
  bool m_active = false;
};

// The bytes of one UTF-8 character whose first byte is given.
size_t SequenceLength(int first) {
  if (first < 0xC0) return 1;
  if (first < 0xE0) return 2;
  if (first < 0xF0) return 3;
  return 4;
}

}  // namespace

void* CSystemM::OnConPutChar(char16_t ch) {
  WriteOut(sys::Utf8(std::u16string_view(&ch, 1)));
  return IM_RTN_NOTHING;
}

void* CSystemM::OnConGetChar(bool echo) {
  RawInput raw(echo);
  int first = ReadByte();
  if (first < 0) return RtnU32(0);
  std::string bytes(1, static_cast<char>(first));
  for (size_t n = SequenceLength(first); bytes.size() < n;) {
    int next = ReadByte();
    if (next < 0) break;
    bytes.push_back(static_cast<char>(next));
  }
  std::u16string wide = sys::Wide(bytes);
  return RtnU32(wide.empty() ? 0 : wide[0]);
}

void* CSystemM::OnConPrint(const char16_t* text) {
  if (text) WriteOut(sys::Utf8(std::u16string_view(text, sys::Len16(text))));
  return IM_RTN_NOTHING;
}

void* CSystemM::OnConGetLine(const MSGS_SysConGetLine* r) {
  if (!r || !r->buffer || r->capacity == 0) return IM_RTN_NOTHING;
  // The whole line is consumed; only what can reach the buffer is kept.
  const size_t keep = size_t{r->capacity} * 4 + 1;
  std::string line;
  for (int c; (c = ReadByte()) >= 0 && c != '\n';)
    if (line.size() < keep) line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // What does not fit the buffer is cut at its end.
  std::u16string wide = sys::Wide(line);
  if (wide.size() >= r->capacity) wide.resize(r->capacity - 1);
  sys::CopyOut(r->buffer, r->capacity, wide);
  return IM_RTN_NOTHING;
}
