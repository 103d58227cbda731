// The network service's readers of mail: a fetched message taken apart
// (header values, parts, decoded contents) and an account file read back
// with its sealed password. Every part answered must lie inside the message,
// and an account file must load without trusting any of its lengths.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "EMailAcctImpl.h"
#include "EMailImpl.h"
#include "FuzzInput.h"
#include "tarnc.h"

namespace {

#if defined(FUZZ_TARGET_mailacct)
// The user's folder (the key file's place) and the account file, in a
// folder of the run's own.
const std::string& Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/velmora-fuzz-XXXXXX";
    std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
    setenv("XDG_CONFIG_HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
#if defined(FUZZ_TARGET_mailmsg)
  MRef<CEMail> m(CEMail::MakeFetched(data, size));
  if (!m) return 0;
  for (MSGID id : {MSG_NetMailFrom, MSG_NetMailTo, MSG_NetMailCc, MSG_NetMailReplyTo, MSG_NetMailSubject,
                   MSG_NetMailBody}) {
    MRef<IStr> v(static_cast<IStr*>(m->Msg(id, 0)));
    if (!v) Fail("no header value");
    if (id != MSG_NetMailBody && v->StrLen() > size) Fail("header value longer than the message");
  }
  const uint32_t parts = AsU32(m->Msg(MSG_NetMailPartCount, 0));
  if (parts > size) Fail("more parts than bytes");
  for (uint32_t i = 0; i <= parts && i < 64; ++i) {
    MRef<IData> d(static_cast<IData*>(m->Msg(MSG_NetMailPart, i)));
    if (i == parts && d) Fail("a part past the last boundary");
    if (!d) continue;
    if (IArray* a = d->DataGetArray(); a && a->ArByteCount() > size) Fail("part longer than the message");
    if (IStr* s = d->DataGetStr(); s && s->StrLen() > size) Fail("text longer than the message");
  }
#elif defined(FUZZ_TARGET_mailacct)
  const std::string path = Folder() + "/fuzz.email.ini";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::u16string wide(path.begin(), path.end());
  MRef<CEMailAcct> a(CEMailAcct::Make(wide.c_str()));
  if (!a) Fail("no account");
  for (MSGID id = MSG_NetAcctDisplayName; id <= MSG_NetAcctName; ++id) {
    if (id == MSG_NetAcctLoad || id == MSG_NetAcctSave) continue;
    auto* t = static_cast<const char16_t*>(a->Msg(id, 0));
    if (!t) Fail("a field without text");
    size_t n = 0;
    while (t[n]) ++n;
    if (id != MSG_NetAcctName && n > size) Fail("field longer than the file");
  }
  const std::u16string pw = a->PasswordForMailJob();
  if (pw.size() > size) Fail("password longer than the file");
#endif
  return 0;
}
