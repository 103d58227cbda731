// The update and news check of the application object: its settings, the
// checks of the addresses it follows, and the updater's signature.
//
// Invariants:
// - Every address the check fetches or shows is https on the update host of
//   the build; anything else in the information file is ignored.
// - A downloaded updater lives in a private folder ("%UserAppData/update",
//   mode 0700) and runs only when the publisher's Ed25519 signature over
//   its bytes checks out with the key of the build; what runs is a sealed
//   in-memory copy of exactly the bytes that were verified, started by
//   argument vector, never elevated. A file that fails is deleted.
//
// The updater file: the program's bytes, then the 64-byte Ed25519
// signature over them, then the 8 bytes "VMUPSIG1".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IMObject;

namespace app {

struct UpdateSettings {
  std::u16string host;                // the update server; empty: no check
  std::u16string infoPath;            // the information file's path on it
  std::vector<uint8_t> publisherKey;  // Ed25519, 32 bytes; empty: no updater runs
  std::u16string updaterFolder;       // unexpanded; the updater is kept in it
};

// The settings of the build; tests put their own.
UpdateSettings& UpdateConfig();

// What the check shows, behind a seam so tests can see it.
struct UpdateUi {
  void (*showUrl)(const char16_t* title, const char16_t* url);
  void (*askInstall)(IMObject* owner);
};
UpdateUi& UpdateDialogs();

constexpr char kUpdaterMagic[] = "VMUPSIG1";
constexpr size_t kUpdaterSigSize = 64, kUpdaterTrailer = 8;
constexpr size_t kUpdaterMaxSize = 256u * 1024 * 1024;

// True when url is "https://<host>[:443]/..." with no user part, no blank or
// control character, and the host equal to the configured one.
bool UpdateUrlAllowed(const std::u16string& url, const std::u16string& host);

// The program bytes of an updater file when its signature checks out with
// the key; false otherwise.
bool VerifyUpdater(const uint8_t* file, size_t n, const std::vector<uint8_t>& key, size_t* programSize);

// The updater path expanded ("<folder>/update.exe"); empty when it does not
// expand.
std::u16string UpdaterPath();

}  // namespace app
