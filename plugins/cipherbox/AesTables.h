// The block cipher's lookup tables, computed once per process instead of
// being stored.
#pragma once

#include <cstdint>

struct AesTables {
  uint8_t sbox[256];
  uint8_t invSbox[256];
  uint8_t rcon[58];
  // Encryption: the MixColumns column of S[x] (02·S, S, S, 03·S in memory
  // order) and its three byte rotations; final round: S[x] alone in byte 0..3.
  uint32_t te[4][256];
  uint32_t fe[4][256];
  // Decryption: the InvMixColumns column of Si[x] (0e·Si, 09·Si, 0d·Si,
  // 0b·Si) and its rotations; final round: Si[x] alone in byte 0..3.
  uint32_t td[4][256];
  uint32_t fd[4][256];
};

// Only valid once AesEnsureTables answered true.
extern AesTables g_aesTables;

// Builds the tables into the given record; false when a step fails.
bool AesBuildTables(AesTables* t);

// Builds the process-wide tables the first time; safe from any thread.
// Answers whether they are built.
bool AesEnsureTables();
