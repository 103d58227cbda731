#include <memory>

#include "shell/HandOffImpl.h"
#include "shell/HostImpl.h"
#include "shell/ShellSessionImpl.h"
#include "shell/docs/DocMgrImpl.h"
#include "tarnw/PlatformInstance.h"

namespace shell {

namespace {

std::unique_ptr<wplat::InstanceServer>& Server() {
  static std::unique_ptr<wplat::InstanceServer> server;
  return server;
}

// Program names are plain ASCII file names; anything else finds no socket.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Only an absolute name of a registered drawing type is opened: the name
// comes from another process, so the running instance's folder, its path
// macros and its command-line options must not give it another meaning.
bool HandedDrawing(const std::u16string& doc) {
  if (doc.empty() || doc[0] != u'/') return false;
  const auto* docs = dynamic_cast<const CDocMgr*>(pgp[hDocMgr]);
  return docs && docs->OwnerOf(doc.c_str()) != nullptr;
}

void LogHandOff(const char16_t* text, const std::u16string& doc) {
  IMObject* sys = pgp[hSystemM];
  if (!sys) return;
  const std::u16string line = text + doc;
  MSGS_LogText log{line.c_str()};
  sys->Msg(MSG_LogText, MpPtr(&log));
}

}  // namespace

bool HandOffToRunning(const std::u16string& program, const std::vector<std::u16string>& args) {
  // Only the first argument travels; the back-end choice is ours, no document.
  size_t first = 1;
  while (first < args.size() && args[first].rfind(u"--platform=", 0) == 0) ++first;
  if (first >= args.size() || args[first].empty()) return false;
  return wplat::HandToRunningInstance(Narrow(program), args[first]);
}

bool ListenForHandOff(const std::u16string& program) {
  wplat::IPlatform* host = Host();
  if (!host) return false;
  auto server = std::make_unique<wplat::InstanceServer>();
  std::string error;
  const bool listening = server->Listen(Narrow(program), &error);
  // Which folder the single instance uses, or why there is none: without a
  // socket every start opens its own window.
  const std::string path = listening ? wplat::InstanceSocketPath(Narrow(program), nullptr) : std::string();
  const std::string line = listening ? "Single instance socket: " + path : "No single instance: " + error;
  if (IMObject* sys = pgp[hSystemM]) {
    const std::u16string text(line.begin(), line.end());
    MSGS_LogText log{text.c_str()};
    sys->Msg(MSG_LogText, MpPtr(&log));
  }
  if (!listening) return false;
  if (!host->AddWatch(server->Fd(), kHandOffWatch)) return false;
  Server() = std::move(server);
  return true;
}

void TakeHandOffs() {
  if (!Server()) return;
  for (const std::u16string& doc : Server()->TakeDocuments()) {
    IMObject* docs = pgp[hDocMgr];
    if (!docs) continue;
    if (!HandedDrawing(doc)) {
      LogHandOff(u"Handed-over name refused (not the absolute path of a drawing): ", doc);
      continue;
    }
    MSGS_DMgrOpenDoc r{doc.c_str(), nullptr, 1};
    docs->Msg(MSG_DMgrOpenDoc, MpPtr(&r));
  }
}

void StopHandOff() {
  if (!Server()) return;
  if (wplat::IPlatform* host = Host()) host->RemoveWatch(kHandOffWatch);
  Server().reset();
}

}  // namespace shell
