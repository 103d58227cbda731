/*
 * Answers questions about the machine and the running user: IPv4 addresses, network adapters, host
 * and account name, and memory figures. The answers come from libc calls and from small text files
 * in the sysfs and procfs style, which the helpers at the top read and parse strictly. Nothing is
 * cached, so each call asks the system afresh.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatSystem.h"

namespace vplat {
namespace {

constexpr uint32_t kArpLoopback = 772;  // the hardware type of a loopback device

// An unreadable file gives an empty string, which both ParseUnsigned and ParseMac reject, so
// callers need no separate error path. Trailing newlines must go because ParseMac insists on an
// exact length.
std::string ReadSmallFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, 4096)) return {};
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool ParseUnsigned(const std::string& text, uint64_t* value) {
  // Nineteen digits at most, 9999999999999999999, still fit in 64 bits, so the loop cannot
  // overflow. On failure *value is left as it was, which NetworkAdapters relies on for its default
  // index.
  if (text.empty() || text.size() > 19) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = v;
  return true;
}

int ByteHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "aa:bb:cc:dd:ee:ff"
bool ParseMac(const std::string& text, uint8_t mac[6]) {
  // Six pairs of digits and five colons make 17 characters. Pair i starts at i * 3, and the last
  // pair has no colon after it. A failure midway leaves mac partly written.
  if (text.size() != 17) return false;
  for (size_t i = 0; i < 6; ++i) {
    int hi = ByteHexValue(text[i * 3]);
    int lo = ByteHexValue(text[i * 3 + 1]);
    if (hi < 0 || lo < 0 || (i < 5 && text[i * 3 + 2] != ':')) return false;
    mac[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

// A value of /proc/meminfo in bytes ("MemAvailable:  123 kB").
bool MemInfoValue(const std::string& text, std::string_view key, uint64_t* bytes) {
  size_t pos = text.find(std::string(key) + ":");
  if (pos == std::string::npos) return false;
  pos += key.size() + 1;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  uint64_t v = 0;
  size_t digits = 0;
  // Stops at the first character that is no digit; the unit is not checked but taken as kB, so
  // "123 kB" gives 125952.
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 19) {
    v = v * 10 + static_cast<uint64_t>(text[pos++] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  *bytes = v * 1024;
  return true;
}

}  // namespace

std::vector<uint32_t> LocalIPv4Addresses() {
  std::vector<uint32_t> addresses;
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return addresses;
  for (struct ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs lists an interface without an address with a null ifa_addr.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    uint32_t address = ntohl(reinterpret_cast<const struct sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    if (address == 0 || (address >> 24) == 127) continue;
    addresses.push_back(address);
  }
  ::freeifaddrs(list);
  return addresses;
}

std::vector<NetAdapter> NetworkAdapters(const std::string& sysNetRoot) {
  std::vector<std::pair<uint64_t, NetAdapter>> found;
  std::vector<FolderEntry> entries;
  if (!ListFolder(sysNetRoot, &entries)) return {};
  for (const FolderEntry& entry : entries) {
    std::string base = sysNetRoot + "/" + entry.name;
    uint64_t type = 0;
    if (ParseUnsigned(ReadSmallFile(base + "/type"), &type) && type == kArpLoopback) continue;
    NetAdapter adapter;
    if (!ParseMac(ReadSmallFile(base + "/address"), adapter.mac)) continue;
    adapter.name = entry.name;
    // An adapter whose index cannot be read keeps this value and sorts last; the stable sort
    // leaves equal indexes in listing order.
    uint64_t index = UINT64_MAX;
    ParseUnsigned(ReadSmallFile(base + "/ifindex"), &index);
    found.emplace_back(index, std::move(adapter));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<NetAdapter> adapters;
  adapters.reserve(found.size());
  for (auto& f : found) adapters.push_back(std::move(f.second));
  return adapters;
}

Status HostName(std::string* name) {
  name->clear();
  // Zero-filled and offered one byte short, so the name is terminated even if gethostname cuts it.
  char buffer[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buffer, sizeof(buffer) - 1) != 0) return Status::FromErrno(errno, "host name");
  *name = buffer;
  return {};
}

Status UserName(std::string* name) {
  name->clear();
  struct passwd pw;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // getpwuid_r returns the error number itself instead of setting errno, and a missing account is
  // a return of 0 with found null. The strings of pw lie in buffer, so the name is copied out
  // before it goes.
  int rc = ::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found);
  if (rc != 0) return Status::FromErrno(rc, "user name");
  if (!found || !found->pw_name) return Status(Err::kNotFound, "user name: no account for this user", 0);
  *name = found->pw_name;
  return {};
}

Status GetMemoryStatus(MemoryStatus* status) {
  *status = MemoryStatus();
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return Status::FromErrno(errno, "memory status");
  // sysinfo counts memory in units of mem_unit bytes; a unit of 0 is taken as single bytes.
  uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status->totalPhys = static_cast<uint64_t>(info.totalram) * unit;
  status->availPhys = (static_cast<uint64_t>(info.freeram) + static_cast<uint64_t>(info.bufferram)) * unit;
  // The kernel's own estimate of what can be had without swapping is better.
  std::vector<uint8_t> bytes;
  if (ReadWholeFile("/proc/meminfo", &bytes, 1 << 20)) {
    uint64_t available = 0;
    if (MemInfoValue(std::string(bytes.begin(), bytes.end()), "MemAvailable", &available)) {
      // Capped at the total so that the subtraction for loadPercent cannot wrap below zero. With
      // 16 GiB in total and 4 GiB available the load is 75.
      status->availPhys = std::min(available, status->totalPhys);
    }
  }
  // Physical memory and swap together, worked out only now so that the available figure builds on
  // the refined availPhys.
  status->totalPageFile = status->totalPhys + static_cast<uint64_t>(info.totalswap) * unit;
  status->availPageFile = status->availPhys + static_cast<uint64_t>(info.freeswap) * unit;
  if (status->totalPhys > 0) {
    status->loadPercent =
        static_cast<uint32_t>((status->totalPhys - status->availPhys) * 100 / status->totalPhys);
  }
  // The user part of the address space of x86-64 (47 bits), less what this
  // process has mapped.
  status->totalVirtual = (uint64_t{1} << 47) - 4096;
  uint64_t used = 0;
  std::string statusText;
  // If the read fails the text stays empty, VmSize is not found, and the whole address space
  // counts as available.
  if (ReadWholeFile("/proc/self/status", &bytes, 1 << 20)) statusText.assign(bytes.begin(), bytes.end());
  if (MemInfoValue(statusText, "VmSize", &used)) {
    status->availVirtual = used < status->totalVirtual ? status->totalVirtual - used : 0;
  } else {
    status->availVirtual = status->totalVirtual;
  }
  return {};
}

}  // namespace vplat
