// An e-mail account: the settings the mail jobs need, kept in
// "%UserAppData/<name>.email.ini" (mode 0600, saved atomically). The POP3
// password is sealed in the file (AcctProtect.h) and never answered in the
// clear by a message: the mail jobs of this module read it through
// PasswordForMailJob(), and the metadata listing reports a write-only entry
// flagged secret.
#pragma once

#include <string>

#include "tarnc.h"
#include "wirelink/NetMsgs.h"

class CEMailAcct : public IMObject {
 public:
  // A new account that has loaded the file at path (null: the default account).
  static CEMailAcct* Make(const char16_t* path);

  void* Msg(MSGDISPATCH) override;

  // The clear POP3 password, for the mail jobs alone.
  std::u16string PasswordForMailJob();
  // The account behind an object, or null when it is none.
  static CEMailAcct* From(IMObject* obj) { return dynamic_cast<CEMailAcct*>(obj); }

 private:
  CEMailAcct() = default;

  uint32_t OnLoad(const char16_t* path);
  uint32_t OnSave(const char16_t* name);
  void* OnSetField(IStr* field, const char16_t* text);
  void OnSetPop3Login(const char16_t* text);
  void OnEnumData(MSGS_MDMEnumData* r);
  char16_t* OnDomain();
  char16_t* OnPasswordMask();
  void AdoptPasswordEntry();
  bool WriteFile(const std::u16string& path);

  MRef<IStr> m_displayName{MakeStr()};
  MRef<IStr> m_address{MakeStr()};
  MRef<IStr> m_pop3Server{MakeStr()};
  MRef<IStr> m_pop3User{MakeStr()};
  MRef<IStr> m_smtpServer{MakeStr()};
  MRef<IStr> m_smtpUser{MakeStr()};
  MRef<IStr> m_name{MakeStr()};           // the path the account was loaded from
  std::u16string m_password;              // in the clear, in memory only
  MRef<IStr> m_passwordEntry{MakeStr()};  // what the metadata listing may write
  MRef<IStr> m_answer{MakeStr()};         // the domain or the mask last answered
};
