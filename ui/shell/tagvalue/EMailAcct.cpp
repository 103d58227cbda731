/*
 * Keeps an e-mail account as strings and moves them to and from a text file. One table ties each
 * place in m_fields to a metadata name, a file key and flags, and lookup, load, save and
 * enumeration all go by it. Load puts lines with an unknown key into m_other, and save writes them
 * back after the known ones.
 */
#include <new>

#include "shell/shellsvc/ShellSvcImpl.h"
#include "shell/tagvalue/EMailAcctImpl.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "wirelink/NetMsgs.h"

namespace {

// A row's position is the index of its string in m_fields, so the two must stay in step. The file
// key includes the colon.
struct AcctKey {
  const char16_t* name;  // the metadata name
  const char16_t* key;   // the file key
  int32_t flags;
};
// In the order the fields are listed.
constexpr AcctKey kEMailAcctKeys[CEMailAcct::kFields] = {
    {u"DisplayName", u"DisplayName:", 0},
    {u"EMailAddress", u"EMailAddress:", 0},
    {u"POP3Server", u"POP3Server:", 0},
    {u"POP3UserName", u"POP3UserName:", 0},
    {u"POP3Password", u"POP3Password:", MDF_SECRET},
    {u"SMTPServer", u"SMTPServer:", 0},
    {u"SMTPUserName", u"SMTPUserName:", 0},
};
// And the order of the file's lines, as indexes into kEMailAcctKeys.
constexpr int kFileOrder[CEMailAcct::kFields] = {0, 2, 3, 4, 5, 1, 6};

// Account files are a few lines.
constexpr uint64_t kMaxAccountFile = 64 * 1024;

}  // namespace

IMObject* MakeEMailAcct() {
  auto* a = new (std::nothrow) CEMailAcct();
  return a;
}

CEMailAcct::CEMailAcct() {
  // The result is stored unchecked, so the code that uses a field's text tests the pointer first.
  for (IStr*& f : m_fields) f = MakeStr();
}

CEMailAcct::~CEMailAcct() {
  for (IStr* f : m_fields)
    if (f) f->Release();
}

void* CEMailAcct::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_NetAcctLoad:
      return OnLoad(MPARMPTR(const char16_t*));
    case MSG_NetAcctSave:
      return OnSave(MPARMPTR(const char16_t*));
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    default:
      return IM_RTN_IGNORED;
  }
}

const char16_t* CEMailAcct::Field(const char16_t* name) {
  for (int i = 0; i < kFields; ++i)
    if (name && std::u16string_view(name) == kEMailAcctKeys[i].name && m_fields[i])
      return m_fields[i]->StrPtr();
  return nullptr;
}

void* CEMailAcct::OnLoad(const char16_t* path) {
  // A null path means default.email.ini, the same file that a save with a null name writes.
  std::u16string file = path ? std::u16string(path) : shellsvc::ExpandPath(u"%UserAppData/default.email.ini");
  m_name = file;
  vplat::FileInfo info;
  auto* svc = GPObj<IServices>(hServices);
  // The size is checked before the text is read. A load refused here or just below leaves the
  // fields as they were.
  if (!svc || !vplat::GetFileInfo(shellsvc::Utf8(file), &info) || info.size > kMaxAccountFile)
    return RtnBool(false);
  MRef<IStr> text(svc->SvcReadTextFile(file.c_str()));
  if (!text || !text->StrPtr()) return RtnBool(false);
  std::u16string_view rest(text->StrPtr(), text->StrLen());
  // Cleared so that a second load does not pile up foreign lines. A field the file does not
  // mention keeps its present text.
  m_other.clear();
  while (!rest.empty()) {
    // Either character ends a line, so "\r\n" yields an empty line in between, which is skipped.
    // Blank lines of the file are therefore not kept.
    size_t end = rest.find_first_of(u"\r\n");
    std::u16string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
    if (line.empty()) continue;
    bool known = false;
    for (int i = 0; i < kFields && !known; ++i) {
      std::u16string_view key = kEMailAcctKeys[i].key;
      // The key must start the line in exactly this case. From "POP3Server: mail" the 11
      // characters of the key are cut off, then the blank, which leaves "mail".
      if (line.substr(0, key.size()) != key) continue;
      std::u16string_view value = line.substr(key.size());
      while (!value.empty() && (value.front() == u' ' || value.front() == u'\t')) value.remove_prefix(1);
      if (m_fields[i]) m_fields[i]->StrSet(std::u16string(value).c_str());
      known = true;
    }
    if (!known) m_other.emplace_back(line);
  }
  return RtnBool(true);
}

void* CEMailAcct::OnSave(const char16_t* name) {
  const std::string account = shellsvc::Utf8(name ? name : u"default");
  // The name becomes part of a file name, so anything but a plain name is refused before a path is
  // built.
  if (!shellsvc::IsPlainName(account)) return RtnBool(false);
  const std::string folder = shellsvc::NamedFolder(u"%UserAppData");
  if (folder.empty()) return RtnBool(false);
  std::u16string text;
  // Every key is written, even with an empty value. EMailAddress, index 1, comes sixth.
  for (int i : kFileOrder) {
    text += kEMailAcctKeys[i].key;
    if (const char16_t* v = m_fields[i] ? m_fields[i]->StrPtr() : nullptr) {
      // A line break in a value would make a line of its own.
      for (const char16_t* p = v; *p; ++p) text += (*p == u'\r' || *p == u'\n') ? u' ' : *p;
    }
    text += u"\r\n";
  }
  for (const std::u16string& line : m_other) text += line + u"\r\n";
  const std::string bytes = shellsvc::Utf8(text);
  vplat::SaveOptions options;
  // The file carries the password, so it is for its owner alone, and the folder is asked for with
  // 0700.
  options.mode = 0600;
  options.newMode = 0600;
  if (vplat::Status st = vplat::MakeFolder(folder, true, 0700); !st) return RtnBool(false);
  vplat::Status st =
      vplat::SaveFile(folder + "/" + account + ".email.ini", bytes.data(), bytes.size(), options);
  shellsvc::LogStatus(st);
  return RtnBool(st.Ok());
}

void* CEMailAcct::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r || !r->svc) return IM_RTN_NOTHING;
  for (int i = 0; i < kFields; ++i) {
    // The receiver gets the address of the string pointer, not a copy of the text, so an edit made
    // through it lands in the account itself.
    MDPARM p{r->ctx,  kEMailAcctKeys[i].name, &m_fields[i], ENTDATA_STG, nullptr, nullptr,
             nullptr, kEMailAcctKeys[i].flags};
    r->svc->MDMReportField(&p);
  }
  return IM_RTN_NOTHING;
}
