// Facts about the process and the machine, raw memory and the stopwatch.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"

namespace {

// The u literal in front of __DATE__ makes the joined literal UTF-16, since __DATE__ itself
// expands to a narrow one.
constexpr char16_t kVersion[] =
    u"version 1\n"
    u"Velmora core library\n"
    u"" __DATE__;

constexpr int64_t kTicksPerMinute = 60 * vplat::kTicksPerSecond;

// The one library-wide stopwatch.
int64_t g_stopwatchStart = 0;

// Only the pointer is kept, so the text given to SetNetRoot must stay alive while OnGetMacAddrs
// may use it; null selects the default adapter lookup.
const char* g_netRoot = nullptr;

// Registry key and values of the default user's name and company.
constexpr char16_t kUserInfoKey[] = u"Software\\Microsoft\\MS Setup (ACME)\\User Info";

}  // namespace

void CSystemM::SetNetRoot(const char* folder) { g_netRoot = folder; }

void* CSystemM::OnGetVersion() { return const_cast<char16_t*>(kVersion); }

void* CSystemM::OnGetTime(int64_t* out) {
  if (out) *out = vplat::SystemTimeTicks();
  return IM_RTN_NOTHING;
}

// A bias of -60 minutes, local time one hour ahead of UTC, answers -3600 times kTicksPerSecond.
void* CSystemM::OnGetTzBias(int64_t* out) {
  // UTC minus local time as it stands now, daylight time included.
  if (out) *out = int64_t{vplat::LocalTimeZone().biasMinutes} * kTicksPerMinute;
  return IM_RTN_NOTHING;
}

// Zero bytes are requested as one, so a null answer means failure and not an empty block. The
// block belongs to the C heap and goes back through OnFree or OnRealloc.
void* CSystemM::OnAlloc(uintptr_t size) { return std::malloc(size ? size : 1); }

void* CSystemM::OnRealloc(const MSGS_SysRealloc* r) {
  if (!r) return nullptr;
  // A size of zero becomes one, so shrinking to nothing does not free the block. When this answers
  // null the old block is still valid and still the caller's.
  return std::realloc(r->block, r->size ? r->size : 1);
}

void* CSystemM::OnFree(void* block) {
  std::free(block);
  return IM_RTN_NOTHING;
}

void* CSystemM::OnMemStatus(SYSMEMSTATUS* out) {
  vplat::MemoryStatus m;
  vplat::GetMemoryStatus(&m);
  if (out) {
    *out = SYSMEMSTATUS{0x7F,           m.loadPercent,   m.totalPhys,
                        m.availPhys,    m.totalPageFile, m.availPageFile,
                        m.totalVirtual, m.availVirtual};
  }
  return RtnU32(m.loadPercent);
}

void* CSystemM::OnGetTimerPeriod() { return RtnU32(m_timerPeriod); }

void* CSystemM::OnSetInputCharset(int32_t charset) {
  m_inputCharset = charset;
  return IM_RTN_NOTHING;
}

void* CSystemM::OnGetComputerName(char16_t* out) {
  std::string name;
  if (!vplat::HostName(&name)) name.clear();
  // A name too long for the buffer is cut, not refused: it is only shown.
  std::u16string wide = sys::Wide(name);
  if (wide.size() >= SYS_MAX_PATH) wide.resize(SYS_MAX_PATH - 1);
  sys::CopyOut(out, SYS_MAX_PATH, wide);
  return IM_RTN_NOTHING;
}

void* CSystemM::OnGetIPv4() {
  // Zero stands for "not found yet": the first address that is neither zero nor loopback is kept
  // for later calls, while a search without a result is repeated next time.
  if (m_ipv4 == 0) {
    std::vector<uint32_t> found = vplat::LocalIPv4Addresses();
    for (uint32_t a : found) {
      if (a != 0 && a != 0x7F000001) {
        m_ipv4 = a;
        break;
      }
    }
  }
  return RtnU32(m_ipv4);
}

void* CSystemM::OnGetUserInfo(const MSGS_SysGetUserInfo* r) {
  if (!r) return IM_RTN_NOTHING;
  struct Field {
    char16_t* out;
    const char16_t* value;
  } fields[] = {{r->name, u"DefName"}, {r->company, u"DefCompany"}};
  for (const Field& f : fields) {
    if (!f.out) continue;
    f.out[0] = 0;
    // OnRegRead replaces the size with the value's own length, so the full room, in bytes and not
    // units, is set afresh for each field.
    uint32_t size = SYS_MAX_PATH * sizeof(char16_t);
    uint32_t type = 0;
    MSGS_SysRegRead rr{vplat::kRegCurrentUser, kUserInfoKey, f.value, f.out, &size, &type};
    if (!AsBool(OnRegRead(&rr)) || !vplat::RegIsText(type)) f.out[0] = 0;
    // A multi-string counts as text but is read without an added terminator, so the last unit is
    // closed here; each buffer must therefore hold SYS_MAX_PATH units.
    f.out[SYS_MAX_PATH - 1] = 0;
  }
  return IM_RTN_NOTHING;
}

void* CSystemM::OnGetMacAddrs(const MSGS_SysGetMacAddrs* r) {
  if (!r || !r->buffer || r->size < 6) return RtnU32(0);
  std::vector<vplat::NetAdapter> adapters =
      g_netRoot ? vplat::NetworkAdapters(g_netRoot) : vplat::NetworkAdapters();
  uint32_t copied = 0;
  for (const vplat::NetAdapter& a : adapters) {
    // Only whole 6-byte addresses are copied: a size of 20 takes three, 18 bytes, and stops before
    // a fourth that would need 24.
    if ((copied + 1) * 6 > static_cast<uint32_t>(r->size)) break;
    std::memcpy(r->buffer + size_t{copied} * 6, a.mac, 6);
    ++copied;
  }
  return RtnU32(copied);
}

void* CSystemM::OnPerfCounter(int64_t* out) {
  if (out) *out = vplat::PerfCounter();
  return RtnU32(1);
}

void* CSystemM::OnPerfFrequency(int64_t* out) {
  if (out) *out = vplat::PerfFrequency();
  return RtnU32(1);
}

void* CSystemM::OnStartStopwatch() {
  g_stopwatchStart = vplat::PerfCounter();
  return RtnU32(1);
}

void* CSystemM::OnReadStopwatch() {
  // The 128-bit type keeps the multiplication by 1000000 from overflowing before the division. At
  // 10000000 counts a second, 25000 counts give 2500 microseconds.
  const __int128 elapsed = vplat::PerfCounter() - g_stopwatchStart;
  return RtnU32(static_cast<uint32_t>(elapsed * 1000000 / vplat::PerfFrequency()));
}

void* CSystemM::OnTestProductFlags(uint32_t mask) {
  // The slot holds a pointer to the flags, not the flags themselves. One shared bit is enough:
  // flags 4 with mask 6 is true, and a mask of 0 is false.
  const auto* flags = reinterpret_cast<const int32_t*>(pgp[pAppFlags]);
  return RtnBool(flags && (static_cast<uint32_t>(*flags) & mask) != 0);
}

void* CSystemM::OnIsMainThread() { return RtnBool(std::this_thread::get_id() == m_thread); }

// Shift, Ctrl and Alt arrive as their message ids; any other key by its
// virtual-key code. The window framework answers for the keyboard.
void* CSystemM::OnKeyDown(uint32_t key) {
  switch (key) {
    case MSG_SysShiftDown:
      key = 0x10;  // VK_SHIFT
      break;
    case MSG_SysCtrlDown:
      key = 0x11;  // VK_CONTROL
      break;
    case MSG_SysAltDown:
      key = 0x12;  // VK_MENU
      break;
    default:
      break;
  }
  return RtnU32(vplat::KeyDown(key) ? 1 : 0);
}
