/*
 * Checks the settings manager by what it answers and by the bytes it leaves in its file. Most
 * tests make a manager on a file in the test folder, send it get and set messages and release it,
 * since the release is what writes the file. The later ones use the default manager, which comes
 * and goes with the system object: Start makes it in slot hSettingsMgr and MSG_SysShutdownNow
 * writes its file and empties the slot. Those tests must shut down before they read or replace the
 * file, and start again to see it loaded.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include "services/system/tests/SysTestSupport.h"

namespace {

using vtest::U16;
using vtest::U8;

// Answers the application's questions as told; null texts are not answered.
class App : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_SysGetProgramName:
        return const_cast<char16_t*>(name);
      case MSG_SysGetVersionText:
        return const_cast<char16_t*>(version);
      case MSG_SysGetBuildDate:
        return const_cast<char*>(date);
    }
    return nullptr;
  }
  // These point at texts owned by the test. They are read when the manager is destroyed, so they
  // must last until then.
  const char16_t* name = nullptr;
  const char16_t* version = nullptr;
  const char* date = nullptr;
};

class SettingsMgrTest : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    // Brings up the system object, and with it the default manager, before each test.
    Start();
  }
  static std::u16string Get(IMObject* m, const char16_t* section, const char16_t* key, const char16_t* dflt) {
    MSGS_SetGet r{section, key, dflt};
    auto* text = static_cast<const char16_t*>(m->Msg(MSG_SetGet, MpPtr(&r)));
    // Copies the text, so the result does not depend on the manager. "<null>" keeps a null answer
    // apart from an empty text.
    return text ? text : u"<null>";
  }
  static void Set(IMObject* m, const char16_t* section, const char16_t* key, const char16_t* value) {
    MSGS_SetSet r{section, key, value};
    m->Msg(MSG_SetSet, MpPtr(&r));
  }
  // Runs a manager over a file with the given text; answers the text written back.
  std::string RoundTrip(const std::string& before, const std::function<void(IMObject*)>& use) {
    const std::string path = Tmp("s.ini");
    // Cases share one file name, so the file of the last case has to go first. An empty before
    // text then means that there is no file at all.
    vplat::DeleteFile(path);
    if (!before.empty()) vtest::WriteText(path, before);
    std::u16string p = U16(path);
    ISettingsMgr* m = MakeSettingsMgr(p.c_str());
    use(m);
    // The destructor writes the file, so reading it any earlier would show the old text.
    m->Release();
    return vtest::ReadText(path);
  }
};

// Each case loads a text, sends messages and compares the whole file written back. The expected
// texts have CR LF throughout, even where the file came with LF or CR alone.
TEST_F(SettingsMgrTest, FilesWrittenBack) {
  struct Case {
    const char* name;
    std::string before;
    std::function<void(IMObject*)> use;
    std::string after;
  } cases[] = {
      {"missing key gets the default", "[View]\r\nZoom=2\r\n",
       [](IMObject* m) { EXPECT_EQ(Get(m, u"View", u"Width", u"5"), u"5"); },
       "[View]\r\nZoom=2\r\nWidth=5\r\n"},
      {"missing section and file", "", [](IMObject* m) { EXPECT_EQ(Get(m, u"Grid", u"Step", u"10"), u"10"); },
       "[Grid]\r\nStep=10\r\n"},
      {"set inserts at the end of its section", "[A]\nx=1\n[B]\ny=2\n",
       [](IMObject* m) { Set(m, u"A", u"z", u"3"); }, "[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n"},
      {"set replaces a value", "[A]\r\nx=1\r\n", [](IMObject* m) { Set(m, u"a", u"X", u"new"); },
       "[A]\r\nx=new\r\n"},
      {"names ignore case", "[View]\rWidth=7\r",
       [](IMObject* m) { EXPECT_EQ(Get(m, u"VIEW", u"width", u"5"), u"7"); }, "[View]\r\nWidth=7\r\n"},
      // Blank lines end nothing: the keys behind them are read and kept.
      {"blank lines are read past", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n\r\nz=3\r\n",
       [](IMObject* m) {
         // The z key stands behind two blank lines and still belongs to section B, so its own 3 is
         // answered and not the default 0.
         EXPECT_EQ(Get(m, u"B", u"z", u"0"), u"3");
         // The new key goes before the blank line that parts A from B, not after it.
         Set(m, u"A", u"w", u"4");
       },
       "[A]\r\nx=1\r\nw=4\r\n\r\n[B]\r\ny=2\r\n\r\n\r\nz=3\r\n"},
      {"lines of no known form are kept",
       "; comment\r\n[A]\r\nnot a key\r\n=no key\r\n  [B] tail\r\nk=v=w\r\n",
       [](IMObject* m) { EXPECT_EQ(Get(m, u"B", u"k", u""), u"v=w"); },
       "; comment\r\n[A]\r\nnot a key\r\n=no key\r\n[B]\r\nk=v=w\r\n"},
      {"a key before any section stays in its place", "top=1\r\n[A]\r\nx=1\r\n",
       [](IMObject* m) { Set(m, u"A", u"y", u"2"); }, "top=1\r\n[A]\r\nx=1\r\ny=2\r\n"},
      {"null names and texts are empty", "",
       [](IMObject* m) {
         // A null section and a null default count as empty: the answer is empty text, and the
         // file gets "[]" with "k=" below it.
         EXPECT_EQ(Get(m, nullptr, u"k", nullptr), u"");
         Set(m, u"S", u"k", nullptr);
       },
       "[]\r\nk=\r\n[S]\r\nk=\r\n"},
      // Texts the file can't hold would change its lines when read back.
      {"names and texts that do not fit a line are refused", "[A]\r\nx=1\r\n",
       [](IMObject* m) {
         // Stored as it is, this value would come back as three lines, one of them a new section.
         // The next three calls fail on "=" in a key, "]" in a section name and an empty key.
         Set(m, u"A", u"x", u"2\r\n[B]\r\ny=evil");
         Set(m, u"A", u"k=v", u"1");
         Set(m, u"A]x", u"k", u"1");
         Set(m, u"A", u"", u"1");
         // A default that can't be stored is still handed back to the caller, but no q line
         // reaches the file.
         EXPECT_EQ(Get(m, u"A", u"q", u"a\nb"), u"a\nb");
         EXPECT_EQ(Get(m, u"A", u"x", u"0"), u"1");
       },
       "[A]\r\nx=1\r\n"},
      {"wide texts make a UTF-16 file", "", [](IMObject* m) { Set(m, u"A", u"k", u"\u20ac"); },
       std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\xAC\x20\r\0\n\0", 22)},
  };
  // The last case gives its length, 22, because the text holds zero bytes: 2 for the byte order
  // mark, then two lines of 5 units at 2 bytes each.
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.before, c.use), c.after) << c.name;
}

// A text pointer got from the manager must outlive the adding of other keys. The rows move as the
// list grows, but each string is an object of its own that the row only refers to.
TEST_F(SettingsMgrTest, ValuesStayValidUntilTheyChange) {
  std::u16string path = U16(Tmp("v.ini"));
  MRef<ISettingsMgr> m(MakeSettingsMgr(path.c_str()));
  Set(m.get(), u"A", u"x", u"first");
  MSGS_SetGet r{u"A", u"x", u""};
  auto* text = static_cast<const char16_t*>(m->Msg(MSG_SetGet, MpPtr(&r)));
  // A hundred missing keys, k0 to k99, each of which adds a row to the same section.
  for (int i = 0; i < 100; ++i) Get(m.get(), u"A", (u"k" + U16(std::to_string(i))).c_str(), u"v");
  EXPECT_EQ(std::u16string(text), u"first");
}

// The cases depend on their order: the first stores i as -12, so the second gets -12 and not its
// own default 99. The same holds for the key big. A text that is no number makes the call answer
// false.
TEST_F(SettingsMgrTest, TypedValues) {
  std::u16string path = U16(Tmp("t.ini"));
  MRef<ISettingsMgr> m(MakeSettingsMgr(path.c_str()));
  Set(m.get(), u"N", u"bad", u"abc");
  struct Case {
    MSGID id;
    const char16_t* key;
    const char16_t* dflt;
    bool ok;
    double value;
  } cases[] = {
      {MSG_SetGetInt, u"i", u"-12", true, -12},
      {MSG_SetGetIntAlt, u"i", u"99", true, -12},  // stored the first time
      {MSG_SetGetInt64, u"big", u"123456789012", true, 123456789012.0},
      {MSG_SetGetInt64Alt, u"big", u"0", true, 123456789012.0},
      {MSG_SetGetDouble, u"d", u"2.5", true, 2.5},
      {MSG_SetGetInt, u"bad", u"1", false, 0},
      {MSG_SetGetDouble, u"bad", u"1", false, 0},
  };
  for (const Case& c : cases) {
    int32_t i = 0;
    int64_t l = 0;
    double d = 0;
    MSGS_SetGetInt ri{u"N", c.key, c.dflt, &i};
    MSGS_SetGetInt64 rl{u"N", c.key, c.dflt, &l};
    MSGS_SetGetDouble rd{u"N", c.key, c.dflt, &d};
    // The record must match the message, because the manager casts the pointer by the message id
    // alone and writes the result through the type that belongs to it.
    void* rec = c.id == MSG_SetGetDouble                            ? static_cast<void*>(&rd)
                : c.id == MSG_SetGetInt || c.id == MSG_SetGetIntAlt ? static_cast<void*>(&ri)
                                                                    : static_cast<void*>(&rl);
    EXPECT_EQ(AsBool(m->Msg(c.id, MpPtr(rec))), c.ok) << U8(c.key);
    if (!c.ok) continue;
    const double got = c.id == MSG_SetGetDouble                            ? d
                       : c.id == MSG_SetGetInt || c.id == MSG_SetGetIntAlt ? i
                                                                           : static_cast<double>(l);
    EXPECT_EQ(got, c.value) << U8(c.key);
  }
}

// The manager asks the application as it is destroyed, so an otherwise unused manager writes just
// these entries. What the application answers with null gets no line.
TEST_F(SettingsMgrTest, ApplicationIsStampedAtTheEnd) {
  struct Case {
    const char* name;
    const char16_t* program;
    const char16_t* version;
    const char* date;
    std::string after;
  } cases[] = {
      {"all", u"velmora", u"8.0 beta", "May 11 2017",
       "[Application]\r\nName=velmora\r\nVersion=8.0 beta\r\nDate=May 11 2017\r\n"},
      {"no version text", u"velmora", nullptr, "May 11 2017",
       "[Application]\r\nName=velmora\r\nDate=May 11 2017\r\n"},
      {"nothing answered", nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    App app;
    app.name = c.program;
    app.version = c.version;
    app.date = c.date;
    pgp[hApplication] = &app;
    EXPECT_EQ(RoundTrip("", [](IMObject*) {}), c.after) << c.name;
    // The app object ends with this pass of the loop, so the slot must not keep its address.
    pgp[hApplication] = nullptr;
  }
}

// The default manager belongs to the system object: made second, in slot 59,
// on the user's settings file, and written back first at shut-down, while
// the application still answers.
TEST_F(SettingsMgrTest, DefaultManagerLivesWithTheSystem) {
  IMObject* m = pgp[hSettingsMgr];
  ASSERT_NE(m, nullptr);
  Set(m, u"Window", u"Left", u"40");
  App app;
  app.name = u"velmora";
  pgp[hApplication] = &app;
  app.AddRef();  // the shut-down releases the application
  std::u16string other = U16(Tmp("other.ini"));
  // Only the default manager takes the slot; a manager made on a named file leaves it as it is.
  MRef<ISettingsMgr> second(MakeSettingsMgr(other.c_str()));
  EXPECT_EQ(pgp[hSettingsMgr], m);

  Sys()->Msg(MSG_SysShutdownNow, 0);
  EXPECT_EQ(pgp[hSettingsMgr], nullptr);
  const std::string file = Tmp("config/velmora/settings.ini");
  // The Application section comes last because it is added during shut-down, after the test's own
  // Window entry.
  EXPECT_EQ(vtest::ReadText(file), "[Window]\r\nLeft=40\r\n[Application]\r\nName=velmora\r\n");

  // The next run finds what the last one wrote.
  Start();
  // Asked with other letter case than it was set with; 40 rather than the default 0 shows that the
  // value came from the file.
  EXPECT_EQ(Get(pgp[hSettingsMgr], u"window", u"left", u"0"), u"40");
}

// A save killed half way leaves its temporary file beside the file it was
// writing; the next start removes it.
TEST_F(SettingsMgrTest, TheNextStartRemovesLeftoversOfKilledSaves) {
  // The leftover is planted while no manager is alive; removing such files is part of loading, so
  // only a new start can do it.
  Sys()->Msg(MSG_SysShutdownNow, 0);
  const std::string left = Tmp("config/velmora/.session.ini.tmpQ7x2Lm0a");
  vtest::WriteText(left, "[Sess");
  // Access and modification time, both in 2001, so that the file is plainly older than the start
  // that follows.
  const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), longAgo, 0), 0);
  Start();
  EXPECT_FALSE(vplat::PathExists(left));
}

// The settings file is the user's own: made private to the user, and never
// written through a link in its place, dangling or not (the file the link
// names, anywhere, was once replaced by the settings text).
TEST_F(SettingsMgrTest, FileIsPrivateAndALinkInItsPlaceIsRefused) {
  // Ends the run SetUp started, which leaves a settings file whose mode can be checked.
  Sys()->Msg(MSG_SysShutdownNow, 0);
  const std::string file = Tmp("config/velmora/settings.ini");
  EXPECT_EQ(vtest::ModeOf(file), 0600u);

  const std::string victim = Tmp("victim.txt");
  // The first pass has a link to an existing file, whose text must stay; the second a link to
  // nothing, where no file may appear.
  for (bool dangling : {false, true}) {
    // The name must be free for symlink to succeed. It holds the settings file on the first pass
    // and the link of the first pass on the second.
    vplat::DeleteFile(file);
    vplat::DeleteFile(victim);
    if (!dangling) vtest::WriteText(victim, "precious");
    ASSERT_EQ(::symlink(victim.c_str(), file.c_str()), 0);
    Start();
    // Gives the manager something to write, so that an untouched target is not just the result of
    // an empty save.
    Set(pgp[hSettingsMgr], u"Window", u"Left", u"40");
    Sys()->Msg(MSG_SysShutdownNow, 0);
    EXPECT_EQ(vplat::PathExists(victim), !dangling) << dangling;
    if (!dangling) {
      EXPECT_EQ(vtest::ReadText(victim), "precious");
    }
    struct stat st;
    // lstat looks at the link itself and not at what it names. The link must still be there, so
    // the save has not put a plain file in its place either.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << dangling;
  }
  vplat::DeleteFile(file);
}

}  // namespace
