#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "services/system/tests/SysTestSupport.h"

namespace sys_console_test {

namespace {

using vtest::U8;

// Puts a file in place of a standard stream for the life of the object.
class Redirect {
 public:
  Redirect(int stream, const std::string& path, int flags) : m_stream(stream) {
    std::fflush(stdout);
    m_saved = ::dup(stream);
    int fd = ::open(path.c_str(), flags, 0600);
    ::dup2(fd, stream);
    ::close(fd);
  }
  ~Redirect() {
    ::dup2(m_saved, m_stream);
    ::close(m_saved);
  }

 private:
  int m_stream;
  int m_saved;
};

class SysConsole : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Start();
  }
};

TEST_F(SysConsole, WritesUtf8ToTheConsole) {
  const std::string out = Tmp("out.txt");
  {
    Redirect r(STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC);
    Sys()->Msg(MSG_SysConPrint, MpPtr(u"100% \u20ac %s\n"));  // no format directives are read
    Sys()->Msg(MSG_SysConPutChar, u'\u00e9');
    Sys()->Msg(MSG_SysConPrint, 0);
  }
  EXPECT_EQ(vtest::ReadText(out), "100% \xE2\x82\xAC %s\n\xC3\xA9");
}

TEST_F(SysConsole, ReadsLinesAndKeys) {
  const std::string in = Tmp("in.txt");
  vtest::WriteText(in,
                   "h\xC3\xA9llo w\xC3\xB6rld\r\nnext\n\xE2\x82\xAC"
                   "z");
  Redirect r(STDIN_FILENO, in, O_RDONLY);
  struct Case {
    uint32_t capacity;
    std::u16string line;
  } cases[] = {
      {6, u"h\u00e9llo"},  // cut to the buffer; the rest of the line is gone
      {64, u"next"},
  };
  for (const Case& c : cases) {
    char16_t buf[64];
    std::fill(std::begin(buf), std::end(buf), u'#');
    MSGS_SysConGetLine rec{buf, c.capacity};
    Sys()->Msg(MSG_SysConGetLine, MpPtr(&rec));
    EXPECT_EQ(std::u16string(buf), c.line);
    if (c.capacity < 64) {
      EXPECT_EQ(buf[c.capacity], u'#');
    }  // nothing past the buffer
  }
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysConGetChar, 0)), 0x20ACu);
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysConGetChar, 1)), u'z');
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysConGetChar, 0)), 0u);  // the end of the input
}

}  // namespace

}  // namespace sys_console_test
