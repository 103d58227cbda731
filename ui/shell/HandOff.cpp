#include <cstdio>
#include <cstdlib>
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

void LogHandOff(const char16_t* text, const std::u16string& doc) {
  IMObject* sys = pgp[hSystemM];
  if (!sys) return;
  const std::u16string line = text + doc;
  MSGS_LogText log{line.c_str()};
  sys->Msg(MSG_LogText, MpPtr(&log));
}

// Opens a handed-over document: empty when it opened, else why not. Only an
// absolute name is opened: the name comes from another process, so the
// running instance's folder, its path macros and its command-line options
// must not give it another meaning. The document manager opens only names
// of a registered drawing type, and tells the user why it did not.
std::u16string OpenHanded(const std::u16string& doc) {
  auto* docs = dynamic_cast<CDocMgr*>(pgp[hDocMgr]);
  if (!docs) return u"Cannot open " + doc + u": the running program has no documents.";
  if (doc.empty() || doc[0] != u'/') {
    LogHandOff(u"Handed-over name refused (not an absolute path): ", doc);
    return u"Cannot open " + doc + u": the running program opens only full paths of drawings.";
  }
  MSGS_DMgrOpenDoc r{doc.c_str(), nullptr, 1};
  if (docs->Msg(MSG_DMgrOpenDoc, MpPtr(&r))) return {};
  if (!docs->OpenFailure().empty()) return docs->OpenFailure();
  return u"Cannot open " + doc + u".";
}

}  // namespace

std::string HandOffDisplay(const std::vector<std::u16string>& args) {
  bool headless = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == u"--platform=headless") headless = true;
    if (args[i] == u"--platform=x11") headless = false;
  }
  const char* display = std::getenv("DISPLAY");
  return headless || !display || !*display ? std::string("headless") : std::string(display);
}

wplat::HandOffAnswer HandOffToRunning(const std::u16string& program,
                                      const std::vector<std::u16string>& args) {
  // Only the first argument travels; the back-end choice is ours, no document.
  size_t first = 1;
  while (first < args.size() && args[first].rfind(u"--platform=", 0) == 0) ++first;
  if (first >= args.size() || args[first].empty()) return {};
  wplat::HandOffAnswer answer =
      wplat::HandToRunningInstance(Narrow(program), HandOffDisplay(args), args[first]);
  if (answer.result == wplat::HandOffAnswer::kRefused) {
    if (answer.reason.empty()) answer.reason = u"the running program could not open " + args[first];
    LogHandOff(u"The running program refused the document: ", answer.reason);
    std::fprintf(stderr, "%s: %s\n", Narrow(program).c_str(), docs::Utf8(answer.reason).c_str());
  }
  return answer;
}

bool ListenForHandOff(const std::u16string& program, const std::string& display) {
  wplat::IPlatform* host = Host();
  if (!host) return false;
  auto server = std::make_unique<wplat::InstanceServer>();
  std::string error;
  const bool listening = server->Listen(Narrow(program), display, &error);
  // Which folder the single instance uses, or why there is none: without a
  // socket every start opens its own window.
  const std::string path =
      listening ? wplat::InstanceSocketPath(Narrow(program), display, nullptr) : std::string();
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
  Server()->TakeDocuments(&OpenHanded);
}

void StopHandOff() {
  if (!Server()) return;
  if (wplat::IPlatform* host = Host()) host->RemoveWatch(kHandOffWatch);
  Server().reset();
}

}  // namespace shell
