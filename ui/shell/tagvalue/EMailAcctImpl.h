// An e-mail account as the network service keeps it: seven texts in
// "%UserAppData/<name>.email.ini", one "Key:value" line each. The POP3
// password is a secret: it is listed with MDF_SECRET, so that no text dump
// or export carries it, and the file is written with mode 0600 through the
// atomic save. Lines of the file that are not ours are kept.
#pragma once

#include <string>
#include <vector>

#include "tarnc.h"
#include "tarnc/Metadata.h"

class CEMailAcct : public IMObject {
 public:
  static constexpr int kFields = 7;

  CEMailAcct();
  ~CEMailAcct() override;
  void* Msg(MSGDISPATCH) override;

  // The field's text by its metadata name, or null.
  const char16_t* Field(const char16_t* name);

 private:
  void* OnLoad(const char16_t* path);
  void* OnSave(const char16_t* name);
  void* OnEnumData(const MSGS_MDMEnumData* r);

  IStr* m_fields[kFields] = {};
  std::u16string m_name;                // the file the account was loaded from
  std::vector<std::u16string> m_other;  // lines of the file we do not know
};

// A new empty account; null when no memory is left.
IMObject* MakeEMailAcct();
