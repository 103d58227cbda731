// The cipher service's messages and argument records, as its callers send
// them to the object in slot hCipherBox.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_CipherNewKey = MSGC_CIPHER | 0x00,
  MSG_CipherEncrypt = MSGC_CIPHER | 0x01,
  MSG_CipherDecrypt = MSGC_CIPHER | 0x02,
  MSG_CipherEncryptToFile = MSGC_CIPHER | 0x03,
  MSG_CipherDecryptFile = MSGC_CIPHER | 0x04,
  MSG_CipherRandom = MSGC_CIPHER | 0x08,
  MSG_CipherSeed = MSGC_CIPHER | 0x09,
};
static_assert(MSG_CipherNewKey == 34304 && MSG_CipherDecryptFile == 34308 && MSG_CipherSeed == 34313);

// The plug-in's module id and the object type it answers.
constexpr uint32_t kCipherBoxModuleId = 4112;
constexpr uint32_t kCipherBoxOType = 0x10002;

struct MSGS_CipherData {
  IArray* key;
  IArray* data;
};
struct MSGS_CipherToFile {
  IArray* key;
  IArray* data;
  char16_t* path;
};
struct MSGS_CipherFile {
  IArray* key;
  char16_t* path;
};
struct MSGS_CipherSeed {
  uint8_t* seed;
  int32_t length;
};
static_assert(sizeof(MSGS_CipherData) == 16 && offsetof(MSGS_CipherData, data) == 8);
static_assert(sizeof(MSGS_CipherToFile) == 24 && offsetof(MSGS_CipherToFile, path) == 16);
static_assert(sizeof(MSGS_CipherFile) == 16 && offsetof(MSGS_CipherFile, path) == 8);
static_assert(sizeof(MSGS_CipherSeed) == 16 && offsetof(MSGS_CipherSeed, length) == 8);

// The exported binding for a program that links the plug-in.
extern "C" void InitCipherBox();
