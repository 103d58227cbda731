/*
 * Keeps the settings of one mail account in memory and moves them to and from a text file with one
 * "Key:value" line a setting. The plain fields are strings that messages read and set. The
 * password takes a longer way: it comes by message, as part of a login text, from the file, or
 * through a separate entry string that the metadata service can write. That entry is adopted
 * before the password is used, masked or saved. Messages answer a mask, and the file gets the
 * sealed form.
 */
#include <sys/stat.h>

#include "AcctProtectImpl.h"
#include "EMailAcctImpl.h"
#include "MailHeaderImpl.h"
#include "NetTextImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Metadata.h"
#include "tarnc/PlatFiles.h"

namespace {

constexpr char16_t kSuffix[] = u".email.ini";
// The length is the same for every password, so the mask does not show how long the real one is.
constexpr char16_t kMask[] = u"********";

std::u16string AcctText(IStr* s) {
  const char16_t* p = s ? s->StrPtr() : nullptr;
  return p ? std::u16string(p, s->StrLen()) : std::u16string();
}

void LogLine(const char16_t* text, const std::u16string& detail) {
  if (IMObject* sys = GPObj(hSystemM)) {
    MSGS_LogLine r{text, detail.c_str()};
    sys->Msg(MSG_LogLine, MpPtr(&r));
  }
}

// The file's bytes: one byte a unit, or UTF-16 after a byte-order mark when
// some unit does not fit.
std::string Encode(const std::u16string& t) {
  bool wide = false;
  // One unit above 0xFF switches the whole file to two bytes a unit, low byte first: U+20AC
  // becomes AC 20 after the mark FF FE. In the narrow form é is the single byte E9.
  for (char16_t c : t) wide |= c > 0xFF;
  std::string out;
  if (!wide) {
    for (char16_t c : t) out.push_back(static_cast<char>(c));
    return out;
  }
  out = "\xFF\xFE";
  for (char16_t c : t) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

}  // namespace

CEMailAcct* CEMailAcct::Make(const char16_t* path) {
  auto* a = new CEMailAcct();
  if (!a->m_displayName || !a->m_address || !a->m_pop3Server || !a->m_pop3User || !a->m_smtpServer ||
      !a->m_smtpUser || !a->m_name || !a->m_passwordEntry || !a->m_answer) {
    a->Release();
    return nullptr;
  }
  // The result is not looked at: an account whose file is missing is still returned, with empty
  // fields and its path set.
  a->Msg(MSG_NetAcctLoad, MpPtr(path));
  return a;
}

void* CEMailAcct::Msg(MSGDISPATCH) {
  const auto* text = MPARMPTR(const char16_t*);
  switch (idMsg) {
    case MSG_NetAcctDisplayName:
      return m_displayName->StrPtr();
    case MSG_NetAcctEMailAddress:
      return m_address->StrPtr();
    case MSG_NetAcctPop3Server:
      return m_pop3Server->StrPtr();
    case MSG_NetAcctPop3UserName:
      return m_pop3User->StrPtr();
    case MSG_NetAcctPop3Password:
      return OnPasswordMask();
    case MSG_NetAcctSmtpServer:
      return m_smtpServer->StrPtr();
    case MSG_NetAcctSmtpUserName:
      return m_smtpUser->StrPtr();
    case MSG_NetAcctDomain:
      return OnDomain();
    case MSG_NetAcctLoad:
      return RtnU32(OnLoad(text));
    case MSG_NetAcctSave:
      return RtnU32(OnSave(text));
    case MSG_NetAcctName:
      return m_name->StrPtr();
    case MSG_NetAcctSetDisplayName:
      return OnSetField(m_displayName.get(), text);
    case MSG_NetAcctSetEMailAddress:
      return OnSetField(m_address.get(), text);
    case MSG_NetAcctSetPop3Server:
      return OnSetField(m_pop3Server.get(), text);
    case MSG_NetAcctSetPop3UserName:
      return OnSetField(m_pop3User.get(), text);
    case MSG_NetAcctSetPop3Password:
      // The entry is cleared so that an older password still waiting there cannot replace this one
      // at the next adoption. A null text empties the password, and a refused one changes nothing.
      if (MailFieldSafe(text ? text : u"")) {
        m_password = text ? text : u"";
        m_passwordEntry->StrClear();
      }
      return nullptr;
    case MSG_NetAcctSetSmtpServer:
      return OnSetField(m_smtpServer.get(), text);
    case MSG_NetAcctSetSmtpUserName:
      return OnSetField(m_smtpUser.get(), text);
    case MSG_NetAcctSetPop3Login:
      OnSetPop3Login(text);
      return nullptr;
    case MSG_MDMEnumData:
      OnEnumData(MPARMPTR(MSGS_MDMEnumData*));
      return nullptr;
  }
  return nullptr;
}

std::u16string CEMailAcct::PasswordForMailJob() {
  AdoptPasswordEntry();
  return m_password;
}

// A line break would start another key of the file when it is read back.
void* CEMailAcct::OnSetField(IStr* field, const char16_t* text) {
  // Null empties the field, but a text that fails the check is dropped silently and the old value
  // stays.
  if (!text) {
    field->StrClear();
  } else if (MailFieldSafe(text)) {
    field->StrSet(text);
  }
  return nullptr;
}

void CEMailAcct::OnSetPop3Login(const char16_t* text) {
  if (!text || !*text) return;
  std::u16string t = text;
  // The split is at the first colon, so the password may hold more of them: ann:a:b gives the user
  // ann and the password a:b. Without a colon the password stays; with nothing before the colon
  // the user stays, and with nothing after it the password is emptied.
  size_t colon = t.find(u':');
  std::u16string user = t.substr(0, colon);
  if (!user.empty()) OnSetField(m_pop3User.get(), user.c_str());
  if (colon != std::u16string::npos) {
    std::u16string pw = t.substr(colon + 1);
    Msg(MSG_NetAcctSetPop3Password, MpPtr(pw.c_str()));
  }
}

char16_t* CEMailAcct::OnDomain() {
  std::u16string a = AcctText(m_address.get());
  size_t at = a.find(u'@');
  // An address without @ is answered whole. The text sits in m_answer, which the password mask
  // uses too, so the next of either answer overwrites it.
  m_answer->StrSet(at == std::u16string::npos ? a.c_str() : a.c_str() + at + 1);
  return m_answer->StrPtr();
}

char16_t* CEMailAcct::OnPasswordMask() {
  AdoptPasswordEntry();
  m_answer->StrSet(m_password.empty() ? u"" : kMask);
  return m_answer->StrPtr();
}

void CEMailAcct::AdoptPasswordEntry() {
  std::u16string entry = AcctText(m_passwordEntry.get());
  if (entry.empty()) return;
  // Clearing comes before the check, so a refused entry is not tried again. The mask itself counts
  // as an unchanged password.
  m_passwordEntry->StrClear();
  if (entry != kMask && MailFieldSafe(entry)) m_password = entry;
}

uint32_t CEMailAcct::OnLoad(const char16_t* path) {
  const std::u16string file = path ? std::u16string(path) : NetUserAppData() + u"/default" + kSuffix;
  // The path is kept even when the file cannot be read.
  m_name->StrSet(file.c_str());
  MRef<IStr> text(MakeStrFile(file.c_str()));
  if (!text) return 0;
  text->StrSetLineEnds(STR_LINEENDS_LF);
  const std::u16string t = AcctText(text.get());
  struct Key {
    const char16_t* key;
    IStr* field;
  };
  const Key keys[] = {
      {u"DisplayName:", m_displayName.get()}, {u"POP3Server:", m_pop3Server.get()},
      {u"POP3UserName:", m_pop3User.get()},   {u"POP3Password:", nullptr},
      {u"SMTPServer:", m_smtpServer.get()},   {u"EMailAddress:", m_address.get()},
      {u"SMTPUserName:", m_smtpUser.get()},
  };
  // Sealing in place has to wait for the end of the loop: WriteFile writes the members, and the
  // table has fields after the password that would not be loaded yet.
  bool legacy = false;
  for (const Key& k : keys) {
    size_t at = t.find(k.key);
    // A key missing from the file leaves its member as it was.
    if (at == std::u16string::npos) continue;
    std::u16string v = MailValueAfter(t, at + std::char_traits<char16_t>::length(k.key));
    if (k.field) {
      k.field->StrSet(v.c_str());
      continue;
    }
    std::u16string clear;
    switch (NetUnsealSecret(v, &clear)) {
      case NetUnseal::kPlain:
        // An empty value also counts as plain, but it holds nothing to seal, so the file is not
        // rewritten for it.
        legacy = !clear.empty();
        break;
      case NetUnseal::kOk:
        break;
      case NetUnseal::kFailed:
        LogLine(u"The mail password could not be unsealed: enter it again in", file);
        break;
    }
    // After a failure clear is empty, so the account goes on without a password. The value from
    // the file also replaces one still waiting in the entry.
    m_password = clear;
    m_passwordEntry->StrClear();
  }
  // A password written in the clear by an older version is sealed in place.
  if (legacy) WriteFile(file);
  return 1;
}

uint32_t CEMailAcct::OnSave(const char16_t* name) {
  std::u16string n = name && *name ? name : u"default";
  // The name is one file in the user's folder, never a path elsewhere.
  if (n.find(u'/') != std::u16string::npos || n == u"." || n == u"..") return 0;
  WriteFile(NetUserAppData() + u"/" + n + kSuffix);
  return 1;
}

bool CEMailAcct::WriteFile(const std::u16string& path) {
  AdoptPasswordEntry();
  std::u16string sealed;
  // An empty password is not sealed. When sealing fails, sealed is empty too, so the file gets a
  // blank password line and not the clear text.
  if (!m_password.empty() && !NetSealSecret(m_password, &sealed))
    LogLine(u"The mail password could not be sealed and was not saved in", path);
  const std::u16string t = u"DisplayName:" + AcctText(m_displayName.get()) + u"\r\nPOP3Server:" +
                           AcctText(m_pop3Server.get()) + u"\r\nPOP3UserName:" + AcctText(m_pop3User.get()) +
                           u"\r\nPOP3Password:" + sealed + u"\r\nSMTPServer:" + AcctText(m_smtpServer.get()) +
                           u"\r\nEMailAddress:" + AcctText(m_address.get()) + u"\r\nSMTPUserName:" +
                           AcctText(m_smtpUser.get()) + u"\r\n";
  const std::string bytes = Encode(t);
  // When the folder exists mkdir fails, so its result is ignored; a real problem shows up in
  // SaveFile.
  mkdir(NetUtf8(NetUserAppData()).c_str(), 0700);
  vplat::SaveOptions opt;
  opt.mode = 0600;
  opt.newMode = 0600;
  vplat::Status st = vplat::SaveFile(NetUtf8(path), bytes.data(), bytes.size(), opt);
  if (!st.Ok()) LogLine(u"The mail account could not be saved:", path);
  return st.Ok();
}

void CEMailAcct::OnEnumData(MSGS_MDMEnumData* r) {
  if (!r || !r->svc) return;
  struct Field {
    const char16_t* name;
    MRef<IStr>* value;
    int32_t flags;
  };
  // The password is listed through m_passwordEntry and not m_password, so the service does not get
  // at the real one. What it writes there waits for AdoptPasswordEntry.
  const Field fields[] = {
      {u"DisplayName", &m_displayName, 0},
      {u"EMailAddress", &m_address, 0},
      {u"POP3Server", &m_pop3Server, 0},
      {u"POP3UserName", &m_pop3User, 0},
      {u"POP3Password", &m_passwordEntry, MDF_SECRET},
      {u"SMTPServer", &m_smtpServer, 0},
      {u"SMTPUserName", &m_smtpUser, 0},
  };
  // The cast below treats the holder as the bare pointer inside it. A second member in MRef would
  // break that, and this stops the build.
  static_assert(sizeof(MRef<IStr>) == sizeof(IStr*));
  for (const Field& f : fields) {
    // The address of the field's string pointer, which the holder keeps as
    // its only member.
    MDPARM p{r->ctx,  f.name, reinterpret_cast<IStr**>(f.value), ENTDATA_STG, nullptr, nullptr,
             nullptr, f.flags};
    r->svc->MDMReportField(&p);
  }
}
