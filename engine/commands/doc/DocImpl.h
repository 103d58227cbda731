// The document and network commands: new named documents, mailing the
// drawing, fetching files over HTTP, the web browser and screen captures.
// Invariants:
// - Network replies and dialog answers reach a command through a relay
//   that outlives it: a command that has ended hears nothing.
// - A fetched file is written only under a name made of letters, digits,
//   '.', '_' and '-', in the cache folder, never over an existing file, and
//   opened only when it is a drawing.
#pragma once

#include <string>

#include "tarne/Cmd.h"

namespace doccmd {

// The network service's messages and records that the commands use, as
// the service answers them (slot hWireLink).
enum : MSGID {
  MSG_NetStatusTextId = 33793,  // int32_t code; const char16_t* text
  MSG_NetHttpGetId = 33797,     // MSGS_NetGet*; 1 when the job started
  MSG_NetReplyId = 33982,       // IData* result, to the reply target
  MSG_NetSendMailId = 33798,    // MSGS_NetMail*; 1 when the job started
  MSG_NetNewMailId = 33843,     // MSGS_NetNewMailRec*; a new mail object
  MSG_NetAcctNameId = 33902,    // to an account: its name
  MSG_NetMailAttachId = 33974,  // MSGS_NetAttach*, to a mail: 1 when attached
};
struct MSGS_NetMail {
  IMObject* account;
  IStr* to;
  IStr* cc;
  uintptr_t unused;
  IMObject* mail;
  IMObject* target;
  IData* result;
};
static_assert(sizeof(MSGS_NetMail) == 56 && offsetof(MSGS_NetMail, mail) == 32 &&
              offsetof(MSGS_NetMail, result) == 48);
struct MSGS_NetNewMailRec {
  const char16_t* subject;
  const char16_t* body;
};
struct MSGS_NetAttach {
  IMObject* content;
  const char16_t* name;
};
static_assert(sizeof(MSGS_NetNewMailRec) == 16 && sizeof(MSGS_NetAttach) == 16);
struct MSGS_NetGet {
  const char16_t* url;
  IMObject* target;
  IData* result;
  uint32_t refNum;
};
static_assert(sizeof(MSGS_NetGet) == 32 && offsetof(MSGS_NetGet, result) == 16 &&
              offsetof(MSGS_NetGet, refNum) == 24);

// The download's file name for a URL: its last part (after the last '/',
// '\' or ':'), without query or fragment, keeping only letters, digits,
// '.', '_' and '-', at most kMaxDownloadName characters (the extension
// kept). Empty when nothing usable is left, or the name is "." or "..".
constexpr size_t kMaxDownloadName = 96;
std::u16string DownloadName(const std::u16string& url);
// True when the name's extension is one of the drawing types.
bool IsDrawingName(const std::u16string& name);
// True for an absolute http or https URL: what may go to the desktop's opener.
bool IsWebUrl(const std::u16string& url);
// The largest side of a captured image.
constexpr int32_t kMaxImageSide = 16384;

// The placed capture's origin and right side after the cursor moved from
// `last` to `pt` in the edge phase: with Shift held (move) both move by
// the step; otherwise (size) only the right side's x does; the right
// side's y and z then follow the origin's. A move in a mode other than the
// last one's only takes the point: nothing moves.
void CaptureEdgeStep(bool move, bool modeChanged, const GPOINT3D& last, const GPOINT3D& pt, GPOINT3D* origin,
                     GPOINT3D* right);

// A screen-capture command without its popup, which waits for the
// popup's answer (MSG_CtlScrnCapDone); for tests, which have no screen.
IMObject* MakeCaptureCmd();

// Makes the question dialogs of the commands here; MakeDlgAsk, unless a
// test stands in for the dialog framework.
extern IDialog* (*MakeAsk)(IMObject* owner, void* user, const char16_t* title, const char16_t* question);

// Forwards one answer (a network reply or a dialog result) to the command
// that asked, while it lives; then goes. A command that ends detaches it.
// It owns the result record it is given and releases it with itself.
class CReplyRelay final : public IMObject {
 public:
  CReplyRelay(IMObject* target, IMObject* record) : m_pTarget(target), m_pRecord(record) {}
  ~CReplyRelay() override {
    if (m_pRecord) m_pRecord->Release();
  }
  void* Msg(MSGDISPATCH) override;
  void Detach() { m_pTarget = nullptr; }

 private:
  IMObject* m_pTarget;
  IMObject* m_pRecord;
};

}  // namespace doccmd

// Registers "NEWDOC", "EMAILDOC", "URLOPEN", "URLCATALOG", "URLPART",
// "BROWSER" in the command table and "SCREENCAP", "SCREENCAPWH" in the
// transparent one.
void RegisterDocCommands(INameTree* commands, INameTree* transparent);
