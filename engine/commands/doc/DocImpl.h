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
#include "wirelink/NetMsgs.h"

namespace doccmd {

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
