// node-pkware as the tests' peer for imploded data. The package is installed
// once into the build tree (scripts/npm-peers.sh); the peer script is copied
// beside it so that node resolves the package from there.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace vtest {

// Runs a program found on PATH; false with its error output in err.
inline bool RunTool(const std::vector<std::string>& args, std::string* err) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char path[] = "/tmp/velnpmXXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) {
    *err = "no temporary file";
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd, 1);
  posix_spawn_file_actions_adddup2(&fa, fd, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (rc == 0) ::waitpid(pid, &status, 0);
  ::close(fd);
  std::stringstream se;
  se << std::ifstream(path).rdbuf();
  std::remove(path);
  if (rc != 0) {
    *err = args[0] + " could not be started (is it installed?)";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *err = args[0] + " failed: " + se.str();
    return false;
  }
  return true;
}

class PkwarePeer {
 public:
  // Installs the package when missing; false with the reason in err.
  bool Ready(std::string* err) {
    const std::string folder = std::string(VELMORA_BINARY_DIR) + "/npm";
    if (!RunTool({"bash", std::string(VELMORA_SOURCE_DIR) + "/scripts/npm-peers.sh", folder}, err)) {
      *err = "node-pkware could not be installed: " + *err;
      return false;
    }
    m_script = folder + "/pkware_peer.mjs";
    std::error_code ec;
    std::filesystem::copy_file(std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/pkware_peer.mjs",
                               m_script, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      *err = "cannot copy the peer script: " + ec.message();
      return false;
    }
    return true;
  }

  // type "binary" or "ascii", size "small", "medium" or "large".
  bool Implode(const std::string& in, const std::string& out, const char* type, const char* size,
               std::string* err) {
    return RunTool({"node", m_script, "implode", in, out, type, size}, err);
  }
  bool Explode(const std::string& in, const std::string& out, std::string* err) {
    return RunTool({"node", m_script, "explode", in, out}, err);
  }
  // For each mode "<type>:<size>", implodes in into <folder>/<type>-<size>.imp
  // and explodes that into <folder>/<type>-<size>.back, all in one run of
  // node (whose start costs about what a small implode does).
  bool RoundTrips(const std::string& in, const std::string& folder, const std::vector<std::string>& modes,
                  std::string* err) {
    std::vector<std::string> args = {"node", m_script, "roundtrips", in, folder};
    args.insert(args.end(), modes.begin(), modes.end());
    return RunTool(args, err);
  }

 private:
  std::string m_script;
};

}  // namespace vtest
