// An Xvfb server for tests of the X11 back end, on a display number that the
// server picks itself (-displayfd), and what drives and reads it: xdotool
// for real input, and screenshots read over a connection of the test's own
// (GetImage through XCB, whose names carry a prefix and clash with nothing)
// or, where our own screen capture is judged, by xwd.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace vtest {

// The absolute path of a program on the standard folders, or "". A name
// that is already an absolute path is taken as it is when it can run.
inline std::string FindTool(const std::string& name) {
  if (!name.empty() && name[0] == '/') return ::access(name.c_str(), X_OK) == 0 ? name : "";
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    const std::string path = dir + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// Starts the program at path with an argument vector (no shell) and this
// process's environment with DISPLAY set to the display; answers its process
// id, 0 when it could not start.
inline pid_t SpawnWithDisplay(const std::string& path, const std::vector<std::string>& args,
                              const std::string& display, const posix_spawn_file_actions_t* fa) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) envs.emplace_back(*e);
  }
  envs.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, path.c_str(), fa, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

// Runs a program with an argument vector (no shell) and the given DISPLAY;
// its standard output is collected. Answers the exit code, -1 when it could
// not run or was killed.
inline int RunTool(const std::vector<std::string>& args, const std::string& display,
                   std::string* out = nullptr) {
  const std::string path = FindTool(args.at(0));
  if (path.empty()) return -1;
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const pid_t pid = SpawnWithDisplay(path, args, display, &fa);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipefd[1]);
  std::string got;
  char buf[65536];
  for (ssize_t n; pid != 0 && (n = ::read(pipefd[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(pipefd[0]);
  if (pid == 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out) *out = std::move(got);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts a program with an argument vector (no shell) and the given DISPLAY,
// its output thrown away, and leaves it running: answers its process id, or
// 0 when it could not start. The caller ends it (kill and waitpid).
inline pid_t SpawnTool(const std::vector<std::string>& args, const std::string& display) {
  const std::string path = FindTool(args.at(0));
  if (path.empty()) return 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const pid_t pid = SpawnWithDisplay(path, args, display, &fa);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

class Xvfb {
 public:
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  Xvfb() = default;
  ~Xvfb() { Stop(); }

  // Starts the server with one screen of width x height x 24; false with the
  // reason in *error (a missing Xvfb names the package to install).
  bool Start(int width, int height, std::string* error) {
    const std::string path = FindTool("Xvfb");
    if (path.empty()) {
      *error = "Xvfb is missing: install the package xvfb (scripts/deps.sh)";
      return false;
    }
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) {
      *error = "no pipe";
      return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The write end as descriptor 3 in the server, where -displayfd finds it.
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 3);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {path,        "-displayfd", "3",        "-screen",    "0",    screen,
                                     "-nolisten", "tcp",        "-noreset", "+extension", "RANDR"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, path.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipefd[1]);
    if (rc != 0) {
      ::close(pipefd[0]);
      m_pid = 0;
      *error = "Xvfb did not start";
      return false;
    }
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{pipefd[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c[16];
      const ssize_t n = ::read(pipefd[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<size_t>(n));
    }
    ::close(pipefd[0]);
    if (number.find('\n') == std::string::npos) {
      Stop();
      *error = "Xvfb gave no display number";
      return false;
    }
    m_display = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  void Stop() {
    if (m_conn) xcb_disconnect(std::exchange(m_conn, nullptr));
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
    m_pid = 0;
  }

  const std::string& Display() const { return m_display; }

  // xdotool with these arguments on this display; false when it failed or is missing.
  bool Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(all, m_display) == 0;
  }

  // A screenshot of the root window, top row first, one 0xFFRRGGBB word a
  // pixel, read over the test's own connection: the server's own pixels, as
  // xwd would dump them, without a process and a pipe of the whole screen
  // for each look. False with the reason in *error.
  bool Screenshot(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height, std::string* error) const {
    if (!m_conn) {
      xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
      if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        *error = "no connection to the server at " + m_display;
        return false;
      }
      m_conn = c;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_conn);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen) {
      *error = "the server has no screen";
      return false;
    }
    // The root's visual and the pixel format of its depth: only the 24-bit
    // true colour in 32-bit pixels that Xvfb gives is read.
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == screen->root_visual) visual = v.data;
    uint8_t bpp = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
      if (f.data->depth == screen->root_depth) bpp = f.data->bits_per_pixel;
    if (!visual || bpp != 32 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF) {
      *error = "the screen's pixels are in a form this reader does not take";
      return false;
    }
    const uint16_t w = screen->width_in_pixels, h = screen->height_in_pixels;
    xcb_generic_error_t* failed = nullptr;
    const std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> image(
        xcb_get_image_reply(
            m_conn, xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, w, h, ~0u), &failed),
        std::free);
    std::free(failed);
    const size_t bytes = image ? size_t(xcb_get_image_data_length(image.get())) : 0;
    if (!image || bytes < size_t(w) * h * 4) {
      *error = "the server gave no image of the screen";
      return false;
    }
    const uint8_t* p = xcb_get_image_data(image.get());
    const size_t line = bytes / h;
    const bool lsb = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    pixels->resize(size_t(w) * h);
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) {
        const uint8_t* q = p + y * line + 4 * x;
        const uint32_t v = lsb ? (q[0] | (q[1] << 8) | (q[2] << 16)) : ((q[1] << 16) | (q[2] << 8) | q[3]);
        (*pixels)[y * w + x] = 0xFF000000u | v;
      }
    *width = w;
    *height = h;
    return true;
  }

  // The same screenshot taken by xwd, the outside program: for the tests
  // whose point is that our own screen capture reads what it reads.
  bool XwdScreenshot(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height,
                     std::string* error) const {
    if (FindTool("xwd").empty()) {
      *error = "xwd is missing: install the package x11-apps (scripts/deps.sh)";
      return false;
    }
    // xwd walks the window tree to find the screen's visuals; a window that
    // goes while it walks ends it with BadWindow. Such a dump is taken again.
    std::string dump;
    for (int tries = 0; tries < 5; ++tries) {
      dump.clear();
      if (RunTool({"xwd", "-root", "-silent"}, m_display, &dump) == 0)
        return ParseXwd(dump, pixels, width, height, error);
    }
    *error = "xwd failed five times in a row";
    return false;
  }

  // The XWD file format: a big-endian header, the window name, the colour
  // map, then the pixels. Only the 24/32-bit true-colour form Xvfb writes.
  static bool ParseXwd(const std::string& d, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height,
                       std::string* error) {
    auto be32 = [&](size_t off) -> uint32_t {
      return (uint32_t(uint8_t(d[off])) << 24) | (uint32_t(uint8_t(d[off + 1])) << 16) |
             (uint32_t(uint8_t(d[off + 2])) << 8) | uint32_t(uint8_t(d[off + 3]));
    };
    if (d.size() < 100) {
      *error = "xwd output too short";
      return false;
    }
    const uint32_t headerSize = be32(0), format = be32(8), w = be32(16), h = be32(20), byteOrder = be32(28),
                   bpp = be32(44), bytesPerLine = be32(48), redMask = be32(56), ncolors = be32(76);
    const uint64_t dataOff = uint64_t(headerSize) + uint64_t(ncolors) * 12;
    if (format != 2 || bpp != 32 || redMask != 0xFF0000 || w == 0 || h == 0 || w > 16384 || h > 16384 ||
        bytesPerLine < 4 * w || dataOff + uint64_t(bytesPerLine) * h > d.size()) {
      *error = "xwd output in a form this reader does not take";
      return false;
    }
    pixels->resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const size_t off = size_t(dataOff) + size_t(y) * bytesPerLine + 4 * size_t(x);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(d.data() + off);
        const uint32_t v = byteOrder == 0 ? (p[0] | (p[1] << 8) | (p[2] << 16))  // LSBFirst
                                          : ((p[1] << 16) | (p[2] << 8) | p[3]);
        (*pixels)[size_t(y) * w + x] = 0xFF000000u | v;
      }
    }
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
  }

 private:
  pid_t m_pid = 0;
  std::string m_display;
  mutable xcb_connection_t* m_conn = nullptr;  // the screenshots' own, made at the first one
};

// One server of width x height for the whole test program, started on first
// use; null, with the reason in error, when it does not start. Each size is a
// server of its own.
template <int width = 1024, int height = 768>
inline Xvfb* SharedXvfb(std::string* error) {
  static Xvfb server;
  static bool started = false;
  static std::string failure;
  if (!started && failure.empty() && server.Start(width, height, &failure)) started = true;
  *error = failure;
  return started ? &server : nullptr;
}

}  // namespace vtest
