// The update and news check: CApplication's handlers for the check's start,
// the network replies, the user's answer and the updater's start.
#include "UpdateCheck.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "Application.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/Utf.h"
#include "tarnw.h"
#include "wirelink/NetMsgs.h"

extern char** environ;

namespace app {
namespace {

// The job number travels in the request's record and comes back with the reply, which is how
// OnUpdateReply tells the information file from the updater.
constexpr int32_t kJobInfo = 1, kJobUpdater = 2;

// Turns each pair of hex digits into one byte: "4F" gives 4 << 4 | 15, which is 79. OR with 0x20
// folds capital letters to small ones before the subtraction. Only 64 digits make the 32 bytes of
// an Ed25519 key; another length leaves the key empty, and VerifyUpdater then refuses every file.
std::vector<uint8_t> KeyOfBuild() {
  std::vector<uint8_t> key;
  const char* hex = VELMORA_UPDATE_KEY;
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
    key.push_back(static_cast<uint8_t>(nib(hex[i]) << 4 | nib(hex[i + 1])));
  if (key.size() != 32) key.clear();
  return key;
}

void ShowUrl(const char16_t* title, const char16_t* url) {
  // Without the browser service the dialog is not made.
  if (IDialog* d = MakeDlgURLMsg(title, url)) (void)d;
}

void AskInstall(IMObject* owner) {
  IDialog* d = MakeDlgAsk(owner, nullptr, u"Update Available",
                          u"A new update is available. Do you want to install it now?");
  if (!d) return;
  // The number in each button must agree with OnDlgResult, which acts on 1 alone. "Later"
  // therefore changes nothing, and the stored updater can be offered again at a following check.
  MSGS_DlgSetButton none{0, nullptr}, yes{1, u"Yes"}, later{2, u"Later"};
  d->Msg(MSG_DlgSetButton, MpPtr(&none));
  d->Msg(MSG_DlgSetButton, MpPtr(&yes));
  d->Msg(MSG_DlgSetButton, MpPtr(&later));
  d->Msg(MSG_CtlChanged, 1);
}

std::string Utf8(const std::u16string& t) {
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
  // units, so three per unit is always enough room. The surplus is cut off after the conversion.
  std::string out(t.size() * 3, '\0');
  const char16_t* p = t.data();
  auto* d = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&p, p + t.size(), &d, d + out.size());
  out.resize(static_cast<size_t>(d - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// Answers an empty string for a missing service, a failed expansion and an empty result alike, so
// callers have one case to test.
std::u16string Expand(const std::u16string& path) {
  char16_t buf[SYS_MAX_PATH] = {};
  auto* svc = GPObj<IServices>(hServices);
  if (!svc || !svc->SvcExpandPath(buf, path.c_str()) || !buf[0]) return std::u16string();
  return buf;
}

std::u16string TextOf(IStr* s) {
  const char16_t* p = s ? s->StrPtr() : nullptr;
  return p ? std::u16string(p, s->StrLen()) : std::u16string();
}

// Folds ASCII letters only, so comparisons do not depend on the locale; other characters must
// match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

void LogLine(const char16_t* text, const std::u16string& detail) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine r{text, detail.c_str()};
    sys->Msg(MSG_LogLine, MpPtr(&r));
  }
}

// The private folder of the updater, made when missing; false when it is
// not a folder of ours that nobody else may enter.
bool PrivateFolder(const std::string& dir) {
  // The result is ignored because the folder usually exists already; the lstat below judges
  // whatever is there. As lstat does not follow links, a symbolic link in the folder's place fails
  // the directory test.
  mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // The mask covers the group's and others' bits: 0755 & 077 is 055, so such a folder is narrowed
  // to 0700, while one already at 0700 skips the chmod.
  if ((st.st_mode & 077) && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

// Reads the updater through one descriptor: a regular file of ours, within
// the size cap.
bool ReadUpdater(const std::string& path, std::vector<uint8_t>* bytes) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The checks
  // below use the descriptor rather than the path, so they describe the same file that is then
  // read.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The size is checked before the buffer grows to it, which bounds the allocation.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            static_cast<uint64_t>(st.st_size) <= kUpdaterMaxSize;
  if (ok) {
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes->size()) {
      ssize_t r = read(fd, bytes->data() + got, bytes->size() - got);
      if (r < 0 && errno == EINTR) continue;
      // A read of 0 before the expected size means the file became shorter after fstat; that
      // counts as a failure, not as a short updater.
      ok = r > 0;
      if (ok) got += static_cast<size_t>(r);
    }
  }
  close(fd);
  return ok;
}

// Starts the verified bytes: a sealed in-memory file that a grandchild
// executes with {path, "-update"}, so the program does not wait for it and
// no file on disk can be swapped in between.
bool RunVerified(const uint8_t* program, size_t n, const std::string& path) {
  // Without MFD_ALLOW_SEALING the F_ADD_SEALS call below would fail.
  int fd = memfd_create("velmora-updater", MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  size_t put = 0;
  bool ok = true;
  while (ok && put < n) {
    ssize_t w = write(fd, program + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) put += static_cast<size_t>(w);
  }
  // The seals come after the last write, since F_SEAL_WRITE forbids further writing. F_SEAL_SEAL
  // then keeps the set of seals itself from changing.
  ok = ok && fchmod(fd, 0500) == 0 &&
       fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
  if (!ok) {
    close(fd);
    return false;
  }
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("-update"), nullptr};
  // The first child forks again and exits at once, so the waitpid below returns quickly and the
  // updater is not left as a child of this process. Both children leave through _exit, which skips
  // the exit handlers and stream buffers copied from the parent. The result reports the first
  // child's exit, not how the grandchild's fexecve went.
  pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      fexecve(fd, argv, environ);
      _exit(127);
    }
    _exit(0);
  }
  close(fd);
  if (child < 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Built on the first call and handed out by reference, so a change made through it holds for every
// later step of the check.
UpdateSettings& UpdateConfig() {
  static UpdateSettings s{VELMORA_UPDATE_HOST, u"/info.txt", KeyOfBuild(), u"%UserAppData/update"};
  return s;
}

UpdateUi& UpdateDialogs() {
  static UpdateUi ui{ShowUrl, AskInstall};
  return ui;
}

std::u16string UpdaterPath() {
  std::u16string folder = Expand(UpdateConfig().updaterFolder);
  return folder.empty() ? folder : folder + u"/update.exe";
}

bool UpdateUrlAllowed(const std::u16string& url, const std::u16string& host) {
  static constexpr char16_t kScheme[] = u"https://";
  if (host.empty() || url.size() < 8) return false;
  for (size_t i = 0; i < 8; ++i)
    if (Lower(url[i]) != kScheme[i]) return false;
  // Some URL readers treat a backslash as a slash or drop control characters, and could then see
  // another host than the one compared here.
  for (char16_t c : url)
    if (c <= 0x20 || c == 0x7F || c == u'\\') return false;
  // The authority ends at the first of these characters, or at the end of the address when there
  // is none.
  size_t end = url.find_first_of(u"/?#", 8);
  std::u16string authority = url.substr(8, end == std::u16string::npos ? std::u16string::npos : end - 8);
  if (authority.find(u'@') != std::u16string::npos) return false;
  size_t colon = authority.rfind(u':');
  if (colon != std::u16string::npos) {
    if (authority.substr(colon) != u":443") return false;
    authority.erase(colon);
  }
  if (authority.size() != host.size()) return false;
  for (size_t i = 0; i < host.size(); ++i)
    if (Lower(authority[i]) != Lower(host[i])) return false;
  return true;
}

// Works back from the end of the file: for n = 1072 the program is bytes 0 to 999, the signature
// 1000 to 1063 and the trailer 1064 to 1071. On failure programSize stays 0.
bool VerifyUpdater(const uint8_t* file, size_t n, const std::vector<uint8_t>& key, size_t* programSize) {
  *programSize = 0;
  // The minimum of 73 bytes leaves at least one program byte and keeps the unsigned subtractions
  // below from wrapping.
  if (key.size() != 32 || n < kUpdaterSigSize + kUpdaterTrailer + 1) return false;
  if (std::memcmp(file + n - kUpdaterTrailer, kUpdaterMagic, kUpdaterTrailer) != 0) return false;
  const size_t program = n - kUpdaterSigSize - kUpdaterTrailer;
  EVP_PKEY* pk = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 does its own hashing, so no digest is named and the whole message goes through the
  // one-shot EVP_DigestVerify. The chain stops at a null key or context, and both free functions
  // accept null.
  bool ok = pk && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pk) == 1 &&
            EVP_DigestVerify(ctx, file + program, kUpdaterSigSize, file, program) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pk);
  if (ok) *programSize = program;
  return ok;
}

}  // namespace app

// Start: the information file, from the update host over https.
void* CApplication::OnStartUpdateCheck() {
  // SaveUpdater and ParseUpdateInfo use this path when the replies arrive, so it is set before the
  // request goes out.
  m_updaterPath = app::UpdaterPath();
  IMObject* net = pgp[hWireLink];
  const app::UpdateSettings& cfg = app::UpdateConfig();
  if (!net || cfg.host.empty()) return IM_RTN_NOTHING;
  const std::u16string url = u"https://" + cfg.host + cfg.infoPath;
  RequestFile(url, app::kJobInfo);
  return IM_RTN_NOTHING;
}

// Every fetch passes through this address test, including the one for the information file. When
// the network object accepts the request, the record comes back through MSG_NetReply and
// OnUpdateReply releases it; when it answers 0, no reply will do so and the record is released
// here.
void CApplication::RequestFile(const std::u16string& url, int32_t job) {
  IMObject* net = pgp[hWireLink];
  if (!net || !app::UpdateUrlAllowed(url, app::UpdateConfig().host)) return;
  IData* rec = MakeData();
  if (!rec) return;
  rec->DataSetJob(job);
  MSGS_NetHttpGet r{url.c_str(), this, rec, 0};
  if (!AsU32(net->Msg(MSG_NetHttpGet, MpPtr(&r)))) rec->Release();
}

// A reply of one of the check's jobs; the record is ours and goes here.
void* CApplication::OnUpdateReply(IData* rec) {
  if (!rec) return IM_RTN_NOTHING;
  const int32_t job = rec->DataGetJob();
  // The payload type must fit the job: text for the information file, an array for the updater. A
  // reply without error but of another type is dropped without a log line.
  if (rec->DataGetError() == 0 && job == app::kJobInfo && rec->DataType() == DATATYPE_STRING) {
    if (IStr* text = rec->DataGetStr(); text && text->StrLen()) ParseUpdateInfo(text);
  } else if (rec->DataGetError() == 0 && job == app::kJobUpdater && rec->DataType() == DATATYPE_ARRAY) {
    SaveUpdater(rec->DataGetArray());
  } else if (rec->DataGetError() != 0 && (job == app::kJobInfo || job == app::kJobUpdater)) {
    // The check runs unasked: why it failed goes to the log, not to a dialog.
    IStr* why = rec->DataGetInfo();
    std::u16string detail = why && why->StrPtr() ? std::u16string(why->StrPtr()) : std::u16string();
    if (detail.empty())
      for (char c : "error " + std::to_string(rec->DataGetError())) detail += static_cast<char16_t>(c);
    LogLine(u"The update check could not fetch its file: ", detail);
  }
  // The release comes last, because the text or array used above was taken from the record.
  // Records with other job numbers are left alone.
  if (job == app::kJobInfo || job == app::kJobUpdater) rec->Release();
  return IM_RTN_NOTHING;
}

// A download is kept only when its signature checks out; the user is asked
// at the next check.
void CApplication::SaveUpdater(IArray* bytes) {
  if (!bytes || m_updaterPath.empty()) return;
  const auto* p = static_cast<const uint8_t*>(bytes->ArData());
  size_t program = 0;
  // Verification comes before anything touches the disk. The file is stored whole, with signature
  // and trailer, because OnRunUpdater verifies it again from those bytes.
  if (!app::VerifyUpdater(p, bytes->ArByteCount(), app::UpdateConfig().publisherKey, &program)) {
    LogLine(u"The downloaded update is not signed by the publisher and was dropped", m_updaterPath);
    return;
  }
  std::string path = app::Utf8(m_updaterPath);
  if (!app::PrivateFolder(path.substr(0, path.rfind('/')))) return;
  vplat::SaveOptions opt;
  opt.mode = 0600;
  opt.newMode = 0600;
  opt.refuseLink = true;
  vplat::SaveFile(path, p, bytes->ArByteCount(), opt);
}

void CApplication::LogLine(const char16_t* text, const std::u16string& detail) { app::LogLine(text, detail); }

// The product's section, its values, and what to offer.
void CApplication::ParseUpdateInfo(IStr* info) {
  // For "[Velmora8]\r\nCurVersion=0400\r\n*" the tag is at 0, lineEnd at 11 and close at 28, so
  // the body is the 16 characters "CurVersion=0400\r". The final carriage return stays in, which
  // read needs to find the end of the last value.
  const std::u16string text = app::TextOf(info);
  size_t tag = text.find(app::kSectionTag);
  // A failed search passes npos on to the next step, so a missing tag, line end or closing "*"
  // line all lead to the else branch below.
  size_t lineEnd = tag == std::u16string::npos ? tag : text.find(u'\n', tag);
  size_t close = lineEnd == std::u16string::npos ? lineEnd : text.find(u"\n*", lineEnd);
  std::u16string body;
  if (close != std::u16string::npos) {
    // A "*" line right after the section's own line closes an empty body.
    body = close > lineEnd ? text.substr(lineEnd + 1, close - lineEnd - 1) : std::u16string();
    m_texts[kSection]->StrSet(body.c_str());
  } else {
    // Without a complete section, the body stored by an earlier reply is used again.
    body = app::TextOf(m_texts[kSection]);
  }
  // A value runs from its key to the next carriage return: in the example above from 11 to 15,
  // giving "0400". A missing key or carriage return leaves the earlier text of that entry in
  // place.
  auto read = [&](const char16_t* key, int which) {
    size_t k = body.find(key);
    if (k == std::u16string::npos) return;
    size_t v = k + std::char_traits<char16_t>::length(key);
    size_t cr = body.find(u'\r', v);
    if (cr == std::u16string::npos) return;
    m_texts[which]->StrSet(body.substr(v, cr - v).c_str());
  };
  read(u"CurVersion=", kCurVersion);
  read(u"NewsDate=", kNewsDate);
  read(u"NewsURL=", kNewsURL);

  // An empty version text counts as not newer.
  const bool newer =
      m_texts[kCurVersion]->StrLen() && m_texts[kCurVersion]->StrCompare(app::kBuildNumber) > 0;
  if (!newer) {
    // A stored updater has nothing left to offer when no newer build is announced, so it is
    // removed.
    if (!m_updaterPath.empty()) vplat::DeleteFile(app::Utf8(m_updaterPath));
  } else {
    read(u"Win32UpdateURL=", kUpdateURL);
    const std::u16string url = app::TextOf(m_texts[kUpdateURL]);
    std::u16string name = url.substr(0, url.find_first_of(u"?#"));
    name = name.substr(name.rfind(u'/') == std::u16string::npos ? 0 : name.rfind(u'/') + 1);
    size_t dot = name.rfind(u'.');
    std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
    for (char16_t& c : ext) c = app::Lower(c);
    const bool allowed = app::UpdateUrlAllowed(url, app::UpdateConfig().host);
    // A page is shown instead of downloaded. The return also skips NewsStep, so the stored news
    // date is unchanged and the news can still appear at a later check.
    if (ext == u".html") {
      if (allowed) app::UpdateDialogs().showUrl(u"New Program Update Available", url.c_str());
      return;
    }
    // An updater already on disk is offered instead of being fetched again; this is where a
    // download saved during an earlier check reaches the user.
    if (!m_updaterPath.empty() && vplat::PathExists(app::Utf8(m_updaterPath))) {
      app::UpdateDialogs().askInstall(this);
      return;
    }
    if (allowed) RequestFile(url, app::kJobUpdater);
  }
  NewsStep();
}

// Shows the news when its date differs from the one in the session settings, whether earlier or
// later. The new date is stored before the address is tested, so a refused address is not tried
// again until the date changes.
void CApplication::NewsStep() {
  auto* sess = pgp[hSessionMgr];
  auto* settings = sess ? static_cast<SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
  if (!settings || !settings->newsDate) return;
  if (m_texts[kNewsDate]->StrCompareStr(settings->newsDate) == 0) return;
  settings->newsDate->StrSetStr(m_texts[kNewsDate]);
  const std::u16string url = app::TextOf(m_texts[kNewsURL]);
  if (app::UpdateUrlAllowed(url, app::UpdateConfig().host))
    app::UpdateDialogs().showUrl(u"Velmora v8 News", url.c_str());
}

// "Yes" starts the updater once the question has closed.
void* CApplication::OnDlgResult(const MSGS_DlgResult* r) {
  if (!r || r->button != 1) return IM_RTN_NOTHING;
  if (IMObject* q = pgp[hMsgQueue]) {
    // Posted to the queue, not called directly, so this handler returns to the dialog before
    // OnRunUpdater runs.
    MSGS_MQPost p{this, MSG_AppRunUpdater, 0, nullptr};
    q->Msg(MSG_MQPost, MpPtr(&p));
  }
  return IM_RTN_NOTHING;
}

void* CApplication::OnRunUpdater() {
  // The member is empty when no check has run yet or its expansion failed, so the path is worked
  // out anew.
  const std::u16string wide = m_updaterPath.empty() ? app::UpdaterPath() : m_updaterPath;
  if (wide.empty()) return IM_RTN_NOTHING;
  const std::string path = app::Utf8(wide);
  std::vector<uint8_t> bytes;
  // The file may have changed since SaveUpdater wrote it, so it is read and verified again from
  // memory. Deleting a file that fails lets a later check download a new one.
  if (!app::ReadUpdater(path, &bytes)) {
    vplat::DeleteFile(path);
    return IM_RTN_NOTHING;
  }
  size_t program = 0;
  if (!app::VerifyUpdater(bytes.data(), bytes.size(), app::UpdateConfig().publisherKey, &program)) {
    LogLine(u"The update is not signed by the publisher and was deleted", wide);
    vplat::DeleteFile(path);
    return IM_RTN_NOTHING;
  }
  // The length passed is that of the program alone, so the signature and trailer stay out of the
  // executed image. If the start fails, the file is kept and the program goes on running.
  if (!app::RunVerified(bytes.data(), program, path)) {
    LogLine(u"The update could not be started", wide);
    return IM_RTN_NOTHING;
  }
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysQuit, 0);
  return IM_RTN_NOTHING;
}
