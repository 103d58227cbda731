/*
 * Computes the AES tables from arithmetic in GF(2^8) and builds the process-wide set under a lock.
 * The inverses give the S-box, the S-box gives its own inverse, and both give the round tables, so
 * those steps must run in that order. A step that fails stops the chain.
 */
#include "AesTables.h"

#include <cstring>
#include <mutex>

AesTables g_aesTables;

namespace {

std::mutex g_tablesLock;
bool g_tablesBuilt = false;

// Doubles a in the field: a bit shifted out of the top is folded back as 0x1B, so 0x80 gives 0x1B.
uint8_t XTime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00)); }

uint8_t GfMul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

uint8_t Rotl8(uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }
uint32_t Rotl32(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

bool BuildInverses(uint8_t inv[256]) {
  inv[0] = 0;
  for (int b = 1; b < 256; ++b) {
    int c = 1;
    while (c < 256 && GfMul(static_cast<uint8_t>(b), static_cast<uint8_t>(c)) != 1) ++c;
    if (c == 256) return false;
    inv[b] = static_cast<uint8_t>(c);
  }
  return true;
}

bool BuildSboxes(const uint8_t inv[256], AesTables* t) {
  for (int x = 0; x < 256; ++x) {
    uint8_t b = inv[x];
    t->sbox[x] = b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63;
  }
  // The S-box must be a permutation, or there is no inverse to find.
  for (int v = 0; v < 256; ++v) {
    int j = 0;
    while (j < 256 && t->sbox[j] != v) ++j;
    if (j == 256) return false;
    t->invSbox[v] = static_cast<uint8_t>(j);
  }
  return true;
}

bool BuildRcon(AesTables* t) {
  uint8_t r = 1;
  for (uint8_t& c : t->rcon) {
    c = r;
    r = XTime(r);
  }
  return t->rcon[0] == 1;
}

bool BuildRoundTables(AesTables* t) {
  for (int x = 0; x < 256; ++x) {
    uint8_t s = t->sbox[x];
    // For x = 0, s is 0x63, doubled 0xC6 and tripled 0xA5, so e is 0xA56363C6.
    uint32_t e = uint32_t(GfMul(s, 2)) | uint32_t(s) << 8 | uint32_t(s) << 16 | uint32_t(GfMul(s, 3)) << 24;
    uint8_t si = t->invSbox[x];
    uint32_t d = uint32_t(GfMul(si, 14)) | uint32_t(GfMul(si, 9)) << 8 | uint32_t(GfMul(si, 13)) << 16 |
                 uint32_t(GfMul(si, 11)) << 24;
    for (int k = 0; k < 4; ++k) {
      // k = 0 is kept apart because Rotl32 by 0 would shift by 32 bits, which is undefined.
      t->te[k][x] = k ? Rotl32(e, 8 * k) : e;
      t->td[k][x] = k ? Rotl32(d, 8 * k) : d;
      t->fe[k][x] = uint32_t(s) << (8 * k);
      t->fd[k][x] = uint32_t(si) << (8 * k);
    }
  }
  return true;
}

}  // namespace

bool AesBuildTables(AesTables* t) {
  uint8_t inv[256];
  return BuildInverses(inv) && BuildSboxes(inv, t) && BuildRcon(t) && BuildRoundTables(t);
}

bool AesEnsureTables() {
  std::lock_guard<std::mutex> lock(g_tablesLock);
  // A failed build leaves the flag false, so the next call tries again.
  if (!g_tablesBuilt) g_tablesBuilt = AesBuildTables(&g_aesTables);
  return g_tablesBuilt;
}
