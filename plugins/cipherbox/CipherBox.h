// The cipher service: AES-256-CBC with the zero IV and block padding over
// byte arrays and files, random keys, and a seeded generator. It is also the
// plug-in object of CipherBox, registered in slot hCipherBox.
#pragma once

#include <mutex>

#include "Aes.h"
#include "cipherbox/CipherMsgs.h"
#include "tarnc.h"

class CCipherBox : public CDbObject {
 public:
  explicit CCipherBox(void* hModule);
  ~CCipherBox() override;

  // Whether construction got as far as registering the service.
  bool Ready() const { return m_ready; }

  void* Msg(MSGDISPATCH) override;

 private:
  void* OnNewKey();
  void* OnEncrypt(MSGS_CipherData* a);
  void* OnDecrypt(MSGS_CipherData* a);
  void* OnEncryptToFile(MSGS_CipherToFile* a);
  void* OnDecryptFile(MSGS_CipherFile* a);
  void* OnRandom();
  void* OnSeed(MSGS_CipherSeed* a);

  // The one context is shared by every caller, so a worker thread may use
  // the service beside the user-interface thread.
  std::mutex m_ctxLock;
  AesCtx m_ctx;
  bool m_ready = false;
};

// Process-wide state of the plug-in.
struct CipherBoxState {
  void* hModule = nullptr;  // null when bound through InitCipherBox
  int32_t slot = 0;         // module slot from the plug-in manager, 0 without one
  uint32_t rscBase = 0;     // slot << 16
  CCipherBox* service = nullptr;
};
CipherBoxState& CipherBoxGlobals();

// Makes the service and registers it in slot hCipherBox; null, with the
// failure logged, when it could not be made.
CCipherBox* MakeCipherBox(void* hModule);
