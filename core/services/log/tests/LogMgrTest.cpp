/*
 * Drives the log manager through system messages and compares what ends up in memory, in the log
 * file and on stderr. The manager reads its configuration once, when it is constructed, so a test
 * writes log.ini and any files or links it needs before StartLogging. That call also notes the
 * length of the start-up report, which lets later checks look at the entries alone.
 */
#include <fcntl.h>
#include <unistd.h>

#include "services/log/LogMgrImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "services/system/tests/SysTestSupport.h"

namespace {

using vtest::U16;
using vtest::U8;

class LogMgrTest : public vtest::SysFixture {
 protected:
  // Holds only after Start, when the manager's slot is filled; the cast relies on that slot
  // holding a CLogMgr.
  CLogMgr* Log() { return static_cast<CLogMgr*>(pgp[hLogMgr]); }
  // What the log holds after the start-up report.
  std::string Entries() {
    const std::string all = U8(Log()->Text());
    // Cuts by the UTF-8 length that StartLogging measured, so it gives sensible results only after
    // that call.
    return all.substr(m_report);
  }
  void StartLogging() {
    Start();
    ASSERT_NE(Log(), nullptr);
    m_report = U8(Log()->Text()).size();
  }
  // Goes through the system object rather than straight to the manager, so the forwarding of
  // messages is exercised too.
  void Line(const char16_t* text, const char16_t* text2 = nullptr) {
    MSGS_LogLine r{text, text2};
    Sys()->Msg(MSG_LogLine, MpPtr(&r));
  }
  // Has no effect on a manager that is already running.
  void Configure(const std::string& logIni) { vtest::WriteText(Tmp("home/Desktop/log.ini"), logIni); }
  size_t m_report = 0;
};

// Each row sends one message and compares only what it added. A null text counts as empty, and
// MSG_LogText is the one message in the table that adds no line end.
TEST_F(LogMgrTest, EntriesAsEachMessageBuildsThem) {
  StartLogging();
  struct Case {
    MSGID id;
    const char16_t* text;
    int32_t i;
    double d;
    const char16_t* text2;
    std::string entry;
  } cases[] = {
      {MSG_LogLine, u"line", 0, 0, nullptr, "line\r\n"},
      {MSG_LogLine, u"a=", 0, 0, u"b", "a=b\r\n"},
      {MSG_LogLine, nullptr, 0, 0, nullptr, "\r\n"},
      {MSG_LogText, u"no end", 0, 0, nullptr, "no end"},
      {MSG_LogInt, u"n=", -42, 0, nullptr, "n=-42\r\n"},
      {MSG_LogInt, u"n=", 7, 0, nullptr, "n=7\r\n"},
      {MSG_LogDouble, u"x=", 0, 0.1, nullptr, "x=0.1\r\n"},
      {MSG_LogDouble, u"x=", 0, 1e20, nullptr, "x=1e+20\r\n"},
      {MSG_LogHex, u"h=", 255, 0, nullptr, "h=0x00000000ff\r\n"},
      {MSG_LogHex, u"h=", -1, 0, nullptr, "h=0x00ffffffff\r\n"},
  };
  for (const Case& c : cases) {
    const size_t before = Entries().size();
    MSGS_LogInt ri{c.text, c.i};
    MSGS_LogDouble rd{c.text, c.d};
    MSGS_LogLine rl{c.text, c.text2};
    MSGS_LogText rt{c.text};
    // The record must match the message, as the manager casts the parameter without a check;
    // MSG_LogInt and MSG_LogHex share one record type.
    void* rec = c.id == MSG_LogInt || c.id == MSG_LogHex ? static_cast<void*>(&ri)
                : c.id == MSG_LogDouble                  ? static_cast<void*>(&rd)
                : c.id == MSG_LogLine                    ? static_cast<void*>(&rl)
                                                         : static_cast<void*>(&rt);
    EXPECT_EQ(Sys()->Msg(c.id, MpPtr(rec)), nullptr);
    EXPECT_EQ(Entries().substr(before), c.entry) << std::hex << c.id;
  }
  // Two text entries in a row join into one line.
  MSGS_LogText a{u"one "}, b{u"two"};
  Sys()->Msg(MSG_LogText, MpPtr(&a));
  Sys()->Msg(MSG_LogText, MpPtr(&b));
  Line(u"");
  // "one two" is 7 characters and the line end 2, hence 9; the empty line only closes the joined
  // text.
  EXPECT_EQ(Entries().substr(Entries().size() - 9), "one two\r\n");
}

TEST_F(LogMgrTest, ObjectsLogThemselves) {
  StartLogging();
  // Answers MSG_LogObject by sending a line of its own, so the manager is entered again while it
  // is still handling the first message.
  struct Self : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_LogObject) return nullptr;
      const auto* r = MPARMPTR(const MSGS_LogObject*);
      MSGS_LogLine line{r->text, u" (myself)"};
      pgp[hSystemM]->Msg(MSG_LogLine, MpPtr(&line));
      return nullptr;
    }
  } self;
  MSGS_LogObject r{u"object", &self};
  Sys()->Msg(MSG_LogObject, MpPtr(&r));
  // A record without an object is ignored and its text is not logged, so the log below holds a
  // single entry.
  MSGS_LogObject none{u"nothing", nullptr};
  Sys()->Msg(MSG_LogObject, MpPtr(&none));
  EXPECT_EQ(Entries(), "object (myself)\r\n");
}

TEST_F(LogMgrTest, LogStartsWithTheStartupReport) {
  StartLogging();
  MRef<IStr> report(MakeStr());
  // Asks for the report a second time; with no configuration, the log must hold exactly this and
  // no refusal message.
  Sys()->Msg(MSG_SysDumpPaths, MpPtr(report.get()));
  EXPECT_EQ(U8(Log()->Text()), U8(report->StrPtr()));
  EXPECT_EQ(U8(Log()->FilePath()), "");
}

TEST_F(LogMgrTest, NoFileWithoutTheConfiguration) {
  StartLogging();
  Line(u"entry");
  // The listing would show a log file under any name, not just an expected one.
  std::vector<vplat::FolderEntry> desktop;
  ASSERT_TRUE(vplat::ListFolder(Tmp("home/Desktop"), &desktop).Ok());
  EXPECT_TRUE(desktop.empty());
}

// The file holds the whole log after every entry, in the encoding of the
// system's text files; it is private to the user.
TEST_F(LogMgrTest, FileHoldsTheWholeLogAfterEachEntry) {
  // The line end must be stripped from the name, or the path compared below would not match.
  Configure("%Desktop/run.log\r\n");
  StartLogging();
  const std::string path = Tmp("home/Desktop/run.log");
  EXPECT_EQ(U8(Log()->FilePath()), path);
  EXPECT_FALSE(vplat::PathExists(path));  // nothing is written before the first entry

  const std::string report = U8(Log()->Text());
  Line(u"first");
  EXPECT_EQ(vtest::ReadText(path), report + "first\r\n");
  EXPECT_EQ(vtest::ModeOf(path), 0600u);
  MSGS_LogInt n{u"n=", 3};
  Sys()->Msg(MSG_LogInt, MpPtr(&n));
  EXPECT_EQ(vtest::ReadText(path), report + "first\r\nn=3\r\n");

  // A character beyond 8 bits turns the whole file into UTF-16 with its mark.
  Line(u"caf\u00e9 \u20ac");
  // The accented letter is U+00E9 and would still fit a byte; the euro sign, U+20AC, is what
  // forces the switch.
  std::u16string all = U16(report) + u"first\r\nn=3\r\ncaf\u00e9 \u20ac\r\n";
  std::string wide = "\xFF\xFE";
  for (char16_t c : all) {
    wide.push_back(static_cast<char>(c & 0xFF));
    wide.push_back(static_cast<char>(c >> 8));
  }
  EXPECT_EQ(vtest::ReadText(path), wide);
  Line(u"x");
  // The length is given because the text holds zero bytes. The entry follows the earlier bytes
  // directly, without a second mark.
  EXPECT_EQ(vtest::ReadText(path), wide + std::string("x\0\r\0\n\0", 6));

  // An 8-bit file is the same as the file writer of the system makes.
  std::u16string u16path = U16(path);
  MRef<IStr> back(svc::ReadTextFile(u16path.c_str()));
  ASSERT_TRUE(back);
  // The reader takes the mark as the sign of the encoding and does not return it as text.
  EXPECT_EQ(std::u16string(back->StrPtr()), all + u"x\r\n");
}

TEST_F(LogMgrTest, ExistingFileIsReplacedByThisRunsLog) {
  const std::string path = Tmp("home/Desktop/run.log");
  // Long old content, so that a tail left behind by a missing truncation would show.
  vtest::WriteText(path, std::string(10000, 'o'));
  Configure(path);
  StartLogging();
  const std::string report = U8(Log()->Text());
  Line(u"new");
  EXPECT_EQ(vtest::ReadText(path), report + "new\r\n");
}

// The name comes from a file anyone who can write the desktop can change:
// a link in place of the log file is not followed.
TEST_F(LogMgrTest, LinkInPlaceOfTheLogFileIsRefused) {
  const std::string victim = Tmp("victim.txt");
  vtest::WriteText(victim, "precious");
  const std::string path = Tmp("home/Desktop/run.log");
  // The link's own folder is the desktop, so the folder check accepts the path; it is the opening
  // of the file that must refuse.
  ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
  Configure("%Desktop/run.log");
  StartLogging();
  Line(u"entry");
  // After the failed open the file is not in step, so this second entry tries to open it again and
  // must be refused as well.
  Line(u"another");
  EXPECT_EQ(vtest::ReadText(victim), "precious");
  EXPECT_EQ(Entries(), "entry\r\nanother\r\n");  // logging goes on in memory
}

// The path is taken only when it lies in one of the user's own folders
// (the home, data, documents and desktop folders), through links and ".."
// too: an existing file anywhere else stays as it was.
TEST_F(LogMgrTest, ALogFileOutsideTheUsersFoldersIsRefused) {
  vplat::MakeFolder(Tmp("elsewhere"), false);
  // A link inside an accepted folder that leads out of it: comparing the path's text alone would
  // let it pass.
  ASSERT_EQ(::symlink(Tmp("elsewhere").c_str(), Tmp("home/Desktop/out").c_str()), 0);
  struct Case {
    std::string config;
    std::string file;  // where the log would go
    bool taken;
  } cases[] = {
      {Tmp("elsewhere/run.log"), Tmp("elsewhere/run.log"), false},
      {"%Desktop/../../elsewhere/run.log", Tmp("elsewhere/run.log"), false},
      {"%Desktop/out/run.log", Tmp("elsewhere/run.log"), false},
      {"/run.log", "/run.log", false},
      {"%Home/logs.txt", Tmp("home/logs.txt"), true},
      {Tmp("config/velmora/run.log"), Tmp("config/velmora/run.log"), true},
  };
  // The folder has to exist beforehand, because one that cannot be resolved is refused.
  vplat::MakeFolder(Tmp("config/velmora"), true);
  // The machine may already have such a file, so the test checks that its presence does not change
  // rather than that it is absent.
  const bool rootFileExisted = vplat::PathExists("/run.log");
  for (const Case& c : cases) {
    // Written anew for each refused case, so a change made in one round cannot hide in the next.
    if (!c.taken) vtest::WriteText(Tmp("elsewhere/run.log"), "precious");
    Configure(c.config);
    StartLogging();
    Line(u"entry");
    const std::string log = U8(Log()->Text());
    if (c.taken) {
      EXPECT_EQ(U8(Log()->FilePath()), c.file) << c.config;
      // Finding the entry on disk shows that the path was not just accepted but also written to.
      EXPECT_NE(vtest::ReadText(c.file).find("entry"), std::string::npos) << c.config;
    } else {
      EXPECT_EQ(U8(Log()->FilePath()), "") << c.config;
      // The refusal is reported in the log itself, which carries on in memory.
      EXPECT_NE(log.find("Log file refused, as it lies outside the user's folders: "), std::string::npos)
          << c.config;
      EXPECT_EQ(vtest::ReadText(Tmp("elsewhere/run.log")), "precious") << c.config;
      EXPECT_EQ(vplat::PathExists("/run.log"), rootFileExisted) << c.config;
    }
    // The configuration is read only at construction, so each round needs a new manager to see its
    // own log.ini.
    Sys()->Msg(MSG_SysShutdownNow, 0);
  }
}

TEST_F(LogMgrTest, SwitchedOffNothingIsKept) {
  Configure("%Desktop/run.log");
  StartLogging();
  const std::string path = Tmp("home/Desktop/run.log");
  // The debugger output goes to stderr while asked for.
  vtest::ScopedEnv debug("VELMORA_DEBUG_OUTPUT", "1");
  const std::string captured = Tmp("stderr.txt");
  // Keeps the real stderr so it can be put back. Redirecting the descriptor itself catches output
  // however it is written.
  const int saved = ::dup(STDERR_FILENO);
  const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);

  Line(u"on");
  Sys()->Msg(MSG_LogOff, 0);
  // Sent while logging is off; neither this nor the number after it may turn up later, when
  // logging is on again.
  Line(u"off");
  MSGS_LogInt n{u"off=", 1};
  Sys()->Msg(MSG_LogInt, MpPtr(&n));
  Sys()->Msg(MSG_LogOn, 0);
  Line(u"on again");

  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  // Memory, debug output and file must agree, since the switch is tested before any of the three
  // is reached.
  EXPECT_EQ(Entries(), "on\r\non again\r\n");
  EXPECT_EQ(vtest::ReadText(captured), "on\r\non again\r\n");
  // m_report counts UTF-8 bytes, which match the offset in this 8-bit file as long as the report
  // is plain ASCII.
  EXPECT_EQ(vtest::ReadText(path).substr(m_report), "on\r\non again\r\n");
}

TEST_F(LogMgrTest, DebugPathsAreTheFirstEntry) {
  // The file is empty: its presence alone brings the extra entry, and it must be there before the
  // start.
  vtest::WriteText(Tmp("prefix/bin/debug.ini"), "");
  StartLogging();
  const std::string all = U8(Log()->Text());
  // The sentence has 18 characters and the two line ends 4, hence 22.
  EXPECT_EQ(all.substr(all.size() - 22), "Using debug paths.\r\n\r\n");
}

}  // namespace
