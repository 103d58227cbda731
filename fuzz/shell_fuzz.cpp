// The window framework's readers of outside data, over the whole framework on
// its headless back end: menu files, the start-up script, the session file,
// clipboard and drop conversions, ".URL" files and INI lines, cursor files
// and font files. Each target reads what the fuzzer made as the program
// reads it from a file, a pack, another program's clipboard or a drop, and
// uses what it got.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "shell/CursorFileImpl.h"
#include "shell/SessionMgrImpl.h"
#include "shell/clipboard/ClipFormatsImpl.h"
#include "shell/clipboard/DataObjectImpl.h"
#include "shell/clipboard/WMgrClipImpl.h"
#include "shell/shellsvc/IniLinesImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/PlatFolders.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Font.h"
#include "tarnw/MenuMgr.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace {

// A private home for the run: the session file, ".URL" files, the start-up
// script and the user's fonts are written there, never into the real home.
std::string& Home() {
  static std::string home;
  return home;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("the fuzz home cannot be written");
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) Fail("the fuzz home cannot be written");
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// The headless shell, started once: the window manager and its managers,
// as a first start of the program finds them.
void Start() {
  static const bool started = [] {
    char tmpl[] = "/tmp/velmora-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl)) Fail("no private home");
    Home() = tmpl;
    std::atexit([] { vplat::DeleteTree(Home()); });
    for (const char* sub : {"/config", "/config/velmora", "/data", "/data/fonts", "/docs"})
      ::mkdir((Home() + sub).c_str(), 0700);
    ::setenv("HOME", Home().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Home() + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (Home() + "/data").c_str(), 1);
    shelltest::StartHeadlessShell();
    return true;
  }();
  (void)started;
}

// Byte data as the clipboard or a drop offers it: one MIME type (chosen by
// the first byte) with the rest as its data.
class Offer : public wplat::IDataOffer {
 public:
  Offer(std::string type, std::vector<uint8_t> data) : m_type(std::move(type)), m_data(std::move(data)) {}
  bool GetItem(const std::string& type, std::vector<uint8_t>* data) override {
    if (type != m_type) return false;
    *data = m_data;
    return true;
  }
  std::vector<std::string> Types() override { return {m_type}; }

 private:
  std::string m_type;
  std::vector<uint8_t> m_data;
};

constexpr const char* kOfferTypes[] = {
    "UTF8_STRING",
    "text/plain;charset=utf-8",
    "text/plain",
    "STRING",
    "image/bmp",
    "text/x-moz-url",
    "text/uri-list",
    "text/html",
    "image/png",
    "UniformResourceLocatorW",
    "UniformResourceLocator",
    "FileNameW",
    "FileName",
    "HTML Format",
    "PNG",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  if (size > 1 << 18) return 0;
#if defined(FUZZ_TARGET_menu)
  // A menu file as the menu manager reads it from a pack or the folder: 8-bit
  // text, or UTF-16 with its byte-order mark, ended by zero units.
  std::vector<uint8_t> text(data, data + size);
  text.insert(text.end(), {0, 0, 0, 0});
  IMObject* menus = pgp[hMenuMgr];
  if (!menus) Fail("no menu manager");
  menus->Msg(MSG_MenuParseText, MpPtr(text.data()));
  for (int32_t bar = 1; bar <= MENU_BAR_LAST; ++bar) {
    const auto* item = static_cast<const MENUITEM*>(
        menus->Msg(MSG_MenuGetItems, static_cast<MPPTR>(static_cast<uint32_t>(bar))));
    for (size_t k = 0; item && item->menu != 0; ++item, ++k) {
      if (k > 1 << 16) Fail("a bar's table does not end");
      for (const char16_t* t : {item->label, item->command, item->accelText, item->imageText})
        for (; t && *t; ++t) (void)*t;
    }
  }
#elif defined(FUZZ_TARGET_startup)
  // The start-up script: every line is read and run; documents and plug-ins
  // it names are looked for in the private home only.
  const std::string path = Home() + "/velmora.ini";
  WriteAll(path, data, size);
  (void)ProcessIniFile(Wide(path).c_str());
  if (IMObject* ini = pgp[hIniMgr]) {
    ini->Release();
    pgp[hIniMgr] = nullptr;
  }
#elif defined(FUZZ_TARGET_session)
  // The session file, read by a new session manager and written back as text.
  WriteAll(Home() + "/config/velmora/session.ini", data, size);
  IMObject* old = pgp[hSessionMgr];
  auto* mgr = static_cast<CSessionMgr*>(MakeSessionMgr());
  if (!mgr) return 0;
  const auto* set = static_cast<const SESSSETTINGS*>(mgr->Msg(MSG_SessGetSettings, 0));
  if (!set || !set->defaultFont || !set->uiDoc || !set->newsDate || !set->uiStyleName)
    Fail("a text setting is null");
  if (IStr* written = mgr->BuildText()) written->Release();
  mgr->Release();
  pgp[hSessionMgr] = old;
#elif defined(FUZZ_TARGET_clipconv)
  // Another program's clipboard data or drop, in one MIME type, read as every
  // format the framework knows, and through the drop messages.
  if (size < 1) return 0;
  Offer offer(kOfferTypes[data[0] % std::size(kOfferTypes)], std::vector<uint8_t>(data + 1, data + size));
  IDataObject* obj = MakeDataObject(&offer);
  if (!obj) return 0;
  CWMgrClip clip;
  for (int32_t index = 1; index < CLIP_TABLE_SIZE - 1 && clip.Format(index); ++index) {
    std::vector<uint8_t> got;
    if (obj->QueryGetData(clip.Format(index))) (void)obj->GetData(clip.Format(index), &got);
    MSGS_WMgrDropGet get{obj, index};
    for (MSGID id : {MSG_WMgrDropGetData, MSG_WMgrDropGetText, MSG_WMgrDropGetFile})
      if (void* r = clip.Msg(id, MpPtr(&get))) static_cast<IMObject*>(r)->Release();
  }
  for (MSGID id : {MSG_WMgrDropGetSourceUrl, MSG_WMgrDropGetImageUrl, MSG_WMgrDropGetDescription})
    if (void* r = clip.Msg(id, MpPtr(obj))) static_cast<IMObject*>(r)->Release();
  obj->Release();
#elif defined(FUZZ_TARGET_urlini)
  // INI lines parsed, looked up, edited and written out; and the same bytes
  // as a ".URL" file resolved to its target.
  shellsvc::IniLines ini;
  ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string value;
  (void)ini.Get("InternetShortcut", "URL", &value);
  ini.Set("InternetShortcut", "URL", "https://example.org/");
  (void)ini.Remove("Section", "Key");
  shellsvc::IniLines again;
  again.Parse(ini.Text());
  if (!again.Get("InternetShortcut", "URL", &value) || value != "https://example.org/")
    Fail("a key set is not read back");
  const std::string path = Home() + "/link.url";
  WriteAll(path, data, size);
  char16_t out[WMGR_URL_MAX];
  if (shellsvc::ResolveUrlFile(Wide(path).c_str(), out)) {
    size_t n = 0;
    while (n < WMGR_URL_MAX && out[n]) ++n;
    if (n == WMGR_URL_MAX) Fail("a resolved URL is not ended within its buffer");
    for (size_t k = 0; k < n; ++k)
      if (out[k] < 0x20 || out[k] == 0x7F) Fail("a resolved URL holds a control character");
  }
#elif defined(FUZZ_TARGET_cursor)
  // A cursor file's first image and hot spot, drawn on a small image.
  int32_t hx = 0, hy = 0;
  if (IImage* img = shell::ReadCursorMem(data, static_cast<uint32_t>(size), &hx, &hy)) {
    if (hx < 0 || hy < 0) Fail("a hot spot is negative");
    img->Release();
  }
#elif defined(FUZZ_TARGET_font)
  // A font file in the user's fonts folder, opened by a new font registry,
  // sized upright and turned, measured and drawn into an image.
  WriteAll(Home() + "/data/fonts/fuzz.ttf", data, size);
  IMObject* reg = MakeIntFontMgr();
  if (!reg) return 0;
  IImage* img = MakeImage(160, 48);
  IDraw* draw = img ? MakeDraw(img) : nullptr;
  for (int32_t angle : {0, 450}) {
    auto* f = static_cast<IMObject*>(reg->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(u"fuzz.ttf")));
    if (!f) break;
    MSGS_FontSetSize sz{24, 6, angle, angle ? 2 : 0};
    if (AsBool(f->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&sz))) && draw) {
      MSGS_FontDraw d{draw, u"Ag \u00e9\u0416\u05d0\u4e2d\U0001F600fi"};
      f->Msg(FTFontMsg::MSG_FontDraw, MpPtr(&d));
    }
    f->Release();
  }
  if (draw) draw->Release();
  if (img) img->Release();
  reg->Release();
#else
#error "no fuzz target chosen"
#endif
  return 0;
}
