/*
 * Answers the cipher messages by turning arrays into plain buffers and passing them to the padding
 * and AES functions. The constructor fills the process-wide state, seeds the generator and builds
 * the tables, and only then enters the service in its slot. Encryption and decryption share one
 * AES context under a lock; the file messages reach the same two handlers by sending the object
 * its own message. Arrays handed back belong to the caller, and null means failure.
 */
#include "CipherBox.h"

#include <sys/random.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AesTables.h"
#include "CipherPad.h"
#include "CipherRandom.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Utf.h"

namespace {

// The plug-in manager's ids come with the core library's header.
static_assert(MSG_XPRegisterBase == 25090);

constexpr uint32_t kResultGrowBy = 65536;
constexpr uint32_t kFileGrowBy = 16;

// 100-ns ticks since 1601-01-01 UTC, from the system object when there is one.
int64_t CurrentTime() {
  int64_t t = 0;
  if (IMObject* sys = GPObj(hSystemM)) {
    sys->Msg(MSG_SysGetTime, MpPtr(&t));
    return t;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The constant is the span from 1601 to 1970 in ticks of 100 ns.
  return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + 116444736000000000LL;
}

void LogFailure(const char16_t* text) {
  if (IMObject* sys = GPObj(hSystemM)) {
    MSGS_LogLine r{text, nullptr};
    sys->Msg(MSG_LogLine, MpPtr(&r));
    return;
  }
  std::string narrow;
  const char16_t* end = text;
  while (*end) ++end;
  // Three bytes per UTF-16 unit are enough: a surrogate pair takes four bytes for two units.
  narrow.resize(static_cast<size_t>(end - text) * 3);
  auto* dst = reinterpret_cast<uint8_t*>(narrow.data());
  Utf16ToUtf8(&text, end, &dst, dst + narrow.size());
  narrow.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(narrow.data())));
  std::fprintf(stderr, "CipherBox: %s\n", narrow.c_str());
}

// The first 32 bytes of a key array, or false when it holds fewer.
bool TakeKey(IArray* key, uint8_t out[kAes256Key]) {
  if (!key || key->ArByteCount() < kAes256Key) return false;
  const uint8_t* p = static_cast<uint8_t*>(key->ArData());
  if (!p) return false;
  std::memcpy(out, p, kAes256Key);
  return true;
}

// A new byte array of exactly n bytes, or null.
IArray* MakeSizedArray(uint64_t n) {
  // ArGrow takes a signed count, so a larger n would turn negative.
  if (n > INT32_MAX) return nullptr;
  IArray* a = MakeArray(1, kResultGrowBy, 0);
  if (a && !a->ArGrow(static_cast<int32_t>(n))) {
    a->Release();
    return nullptr;
  }
  return a;
}

bool FillFromKernel(uint8_t* p, size_t n) {
  while (n > 0) {
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on until
    // all n are there.
    ssize_t r = getrandom(p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

}  // namespace

CipherBoxState& CipherBoxGlobals() {
  // Made on first use, so it is ready even for code that runs while the module is being loaded.
  static CipherBoxState state;
  return state;
}

CCipherBox::CCipherBox(void* hModule) : CDbObject(GPObj(hXPList), kCipherBoxModuleId) {
  CipherBoxState& g = CipherBoxGlobals();
  g.hModule = hModule;
  if (IMObject* xp = GPObj(hXPMgr)) {
    g.slot = AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kCipherBoxModuleId)));
    g.rscBase = static_cast<uint32_t>(g.slot) << 16;
  }
  g.service = this;

  int64_t now = CurrentTime();
  CipherRandom().Seed(reinterpret_cast<const uint8_t*>(&now), sizeof now);

  AesSetAes256(&m_ctx);
  // Returning here leaves m_ready false and the slot untouched; MakeCipherBox then takes the
  // object apart.
  if (!AesEnsureTables()) {
    LogFailure(u"Tables failed to initialize");
    return;
  }
  pgp[hCipherBox] = this;
  m_ready = true;
}

CCipherBox::~CCipherBox() {
  // Only its own entries are cleared, so a service registered later is not lost.
  if (pgp[hCipherBox] == this) pgp[hCipherBox] = nullptr;
  CipherBoxState& g = CipherBoxGlobals();
  if (g.service == this) g.service = nullptr;
}

CCipherBox* MakeCipherBox(void* hModule) {
  auto* box = new CCipherBox(hModule);
  if (box->Ready()) return box;
  box->DbRemove();
  box->Release();
  return nullptr;
}

void* CCipherBox::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kCipherBoxOType);
    case MSG_CipherNewKey:
      return OnNewKey();
    case MSG_CipherEncrypt:
      return OnEncrypt(MPARMPTR(MSGS_CipherData*));
    case MSG_CipherDecrypt:
      return OnDecrypt(MPARMPTR(MSGS_CipherData*));
    case MSG_CipherEncryptToFile:
      return OnEncryptToFile(MPARMPTR(MSGS_CipherToFile*));
    case MSG_CipherDecryptFile:
      return OnDecryptFile(MPARMPTR(MSGS_CipherFile*));
    case MSG_CipherRandom:
      return OnRandom();
    case MSG_CipherSeed:
      return OnSeed(MPARMPTR(MSGS_CipherSeed*));
    default:
      MSGFWDBASE(CDbObject);
  }
}

// Keys come from the kernel, never from the seeded generator, whose sequence
// anyone who knows the seed can replay.
void* CCipherBox::OnNewKey() {
  IArray* key = MakeSizedArray(kAes256Key);
  if (!key) return nullptr;
  if (!FillFromKernel(static_cast<uint8_t*>(key->ArData()), kAes256Key)) {
    key->Release();
    return nullptr;
  }
  return key;
}

// The padding goes into the result only; the caller's array is not touched.
void* CCipherBox::OnEncrypt(MSGS_CipherData* a) {
  uint8_t key[kAes256Key];
  if (!a || !a->data || !TakeKey(a->key, key)) return nullptr;
  uint32_t length = a->data->ArByteCount();
  const uint8_t* src = static_cast<uint8_t*>(a->data->ArData());
  // A null pointer is accepted for empty data, which still encrypts to one block of padding.
  if (length && !src) return nullptr;
  IArray* result = MakeSizedArray(CipherPaddedSize(length));
  if (!result) return nullptr;
  // The lock covers setup, key expansion and use, since another thread's key would overwrite the
  // shared context.
  std::lock_guard<std::mutex> lock(m_ctxLock);
  AesSetAes256(&m_ctx);
  CipherEncryptPadded(&m_ctx, key, src, length, static_cast<uint8_t*>(result->ArData()));
  return result;
}

void* CCipherBox::OnDecrypt(MSGS_CipherData* a) {
  uint8_t key[kAes256Key];
  if (!a || !a->data || !TakeKey(a->key, key)) return nullptr;
  uint32_t length = a->data->ArByteCount();
  const uint8_t* src = static_cast<uint8_t*>(a->data->ArData());
  // Padding makes every ciphertext at least one block long, so an empty input cannot be valid.
  if (length == 0 || length % kAesBlock || !src) return nullptr;
  IArray* result = MakeSizedArray(length);
  if (!result) return nullptr;
  int64_t plain;
  {
    std::lock_guard<std::mutex> lock(m_ctxLock);
    AesSetAes256(&m_ctx);
    plain = CipherDecryptPadded(&m_ctx, key, src, length, static_cast<uint8_t*>(result->ArData()));
  }
  // The buffer already holds decrypted bytes, so it is dropped rather than returned.
  if (plain < 0) {
    result->Release();
    return nullptr;
  }
  // Cuts the padding off by growing by a negative count: length 32 and plain 20 give -12.
  result->ArGrow(-static_cast<int32_t>(length - plain));
  return result;
}

void* CCipherBox::OnEncryptToFile(MSGS_CipherToFile* a) {
  if (!a || !a->path) return RtnU32(0);
  MSGS_CipherData data{a->key, a->data};
  // ct is a new array that this handler owns and must release on either outcome of the write.
  IArray* ct = static_cast<IArray*>(Msg(MSG_CipherEncrypt, MpPtr(&data)));
  if (!ct) return RtnU32(0);
  // The services' atomic save: the old file stays whole when the write
  // fails, and a new file is readable by the user alone.
  auto* svc = GPObj<IServices>(hServices);
  // Multiplied in 64 bits so that the limit check sees the true size.
  const uint64_t bytes = uint64_t{ct->ArCount()} * ct->ArElemSize();
  bool ok = svc && bytes <= UINT32_MAX &&
            svc->SvcWriteFile(a->path, ct->ArData(), static_cast<uint32_t>(bytes), SVC_WRITE_PRIVATE);
  ct->Release();
  return RtnBool(ok);
}

void* CCipherBox::OnDecryptFile(MSGS_CipherFile* a) {
  if (!a || !a->path) return nullptr;
  IArray* file = MakeArray(1, kFileGrowBy, 0);
  if (!file) return nullptr;
  void* result = nullptr;
  if (file->ArLoadFile(a->path)) {
    MSGS_CipherData data{a->key, file};
    // result stays null when the load or the decryption fails; the ciphertext array is released
    // either way.
    result = Msg(MSG_CipherDecrypt, MpPtr(&data));
  }
  file->Release();
  return result;
}

void* CCipherBox::OnRandom() { return RtnU32(CipherRandom().Next()); }

void* CCipherBox::OnSeed(MSGS_CipherSeed* a) {
  if (a && a->seed) {
    // Restarts the one generator of the process for all its users; a length of zero or less counts
    // as no bytes.
    CipherRandom().Seed(a->seed, a->length > 0 ? size_t(a->length) : 0);
    return RtnU32(0);
  }
  // Without a seed: the object's address, the first adapter's hardware
  // address and the time.
  uint8_t seed[18] = {};
  // Bytes 0 to 3 hold the low 32 bits of the address, 4 to 9 the hardware address and 10 to 17 the
  // time; without a system object 4 to 9 stay zero.
  uint32_t self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
  std::memcpy(seed, &self, 4);
  if (IMObject* sys = GPObj(hSystemM)) {
    MSGS_SysGetMacAddrs r{seed + 4, 6};
    sys->Msg(MSG_SysGetMacAddrs, MpPtr(&r));
  }
  int64_t now = CurrentTime();
  std::memcpy(seed + 10, &now, 8);
  CipherRandom().Seed(seed, sizeof seed);
  return RtnU32(0);
}
