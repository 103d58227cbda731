// "EMAILDOC": the drawing, saved, mailed as an attachment through the
// network service to a recipient asked in a question dialog or typed; the
// recipient is remembered for the next time.
#include <new>
#include <string>

#include "commands/doc/DocImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"

using namespace doccmd;

IDialog* (*doccmd::MakeAsk)(IMObject*, void*, const char16_t*, const char16_t*) = MakeDlgAsk;

namespace {

// The recipient of the last mail; the setting's default before the first.
std::u16string g_recipient = u"";

constexpr const char16_t* kBody =
    u"The attached file is a drawing. Open it with the drafting program to view or change it.";

class CCmdEMailDoc final : public CCmd {
 public:
  // Takes over `bytes`, which the destructor releases; the document is only borrowed.
  CCmdEMailDoc(IMObject* doc, IArray* bytes, std::u16string name)
      : CCmd(CMDTYPE_NORMAL), m_pTheDoc(doc), m_pBytes(bytes), m_name(std::move(name)) {
    fRepeatable = true;
    m_pAccount = static_cast<IMObject*>(MsgSlot(hEMAcctMgr, MSG_EMAcctGet));
    MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
    const auto* acct = static_cast<const char16_t*>(MsgTo(m_pAccount, MSG_NetAcctName));
    const std::u16string q = std::u16string(u"Account: ") + (acct ? acct : u"") + u"\nEMail drawing to:";
    // The question has no result record to keep, so the relay gets none.
    auto* relay = new (std::nothrow) CReplyRelay(this, nullptr);
    if (relay && (m_pAsk = MakeAsk(relay, nullptr, u"EMail drawing", q.c_str())) != nullptr) {
      m_pAskRelay = relay;
      const MSGS_DlgSetButton b[] = {{0, g_recipient.c_str()}, {1, u"Cancel"}, {2, u"Send"}};
      for (const auto& r : b) m_pAsk->Msg(MSG_DlgSetButton, MpPtr(&r));
      m_pAsk->Msg(MSG_DlgRelayout, 0);
    } else if (relay) {
      // Without a dialog the command still runs: the recipient is then typed at the prompt.
      relay->Release();
    }
  }
  ~CCmdEMailDoc() override {
    // A question still open closes; its answer reaches nobody.
    if (m_pAskRelay) {
      // Detached first, because the dialog may report its end from inside this call, and that
      // answer would reach a command half destroyed.
      m_pAskRelay->Detach();
      m_pAsk->Msg(MSG_CtlReqDlgEnd, 0);
    }
    // Detached but not released: the network service still holds it as its reply target, and it
    // releases itself when the reply comes.
    if (m_pSendRelay) m_pSendRelay->Detach();
    if (m_pBytes) m_pBytes->Release();
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
  }

  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore: {
        const std::u16string p = u"Send to email address [" + g_recipient + u"]:";
        if (!m_pSendRelay) ReqPrompt(p.c_str());
        return IM_RTN_NOTHING;
      }
      case MSG_CmdBreak:
        // Enter at the prompt sends to the remembered recipient. Once a mail is under way, further
        // input is ignored, so one command sends one mail.
        return m_pSendRelay ? IM_RTN_NOTHING : Send(g_recipient.c_str());
      case MSG_CmdText:
        return m_pSendRelay ? IM_RTN_NOTHING : Send(MPARMPTR(const char16_t*));
      case MSG_DlgResult:
        return OnAnswer(MPARMPTR(const MSGS_DlgResult*));
      case MSG_NetReply:
        return OnReply(MPARMPTR(IData*));
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  void* OnAnswer(const MSGS_DlgResult* r) {
    // Both are cleared before anything can end the command, since the relay releases itself after
    // this answer and the destructor must not touch it again.
    m_pAskRelay = nullptr;
    m_pAsk = nullptr;
    // The recipient was already typed at the prompt, so closing the question must not end the
    // command while it waits for the network reply.
    if (m_pSendRelay) return IM_RTN_NOTHING;
    if (r && (r->button == 2 || r->button == 3)) return Send(r->text ? r->text : u"");
    Release();
    return IM_RTN_NOTHING;
  }

  void* Send(const char16_t* to) {
    // Copied first: on Enter `to` points into g_recipient itself, which is assigned below.
    const std::u16string recipient = to ? to : u"";
    if (recipient.empty()) return Failed(u"No recipient was given.");
    g_recipient = recipient;
    const std::u16string subject = u"[vmdwg] " + m_name;
    MSGS_NetNewMail n{subject.c_str(), kBody};
    auto* mail = static_cast<IMObject*>(MsgSlot(hWireLink, MSG_NetNewMail, MpPtr(&n)));
    IData* result = MakeData();
    IStr* toStr = MakeStr();
    // Once built, the relay owns `result`; until then it belongs to this method.
    auto* relay = result ? new (std::nothrow) CReplyRelay(this, result) : nullptr;
    bool started = false;
    if (mail && toStr && relay) {
      toStr->StrSet(recipient.c_str());
      MSGS_NetMailAttach a{m_pBytes, m_name.c_str()};
      if (AsBool(mail->Msg(MSG_NetMailAttach, MpPtr(&a)))) {
        MSGS_NetSendMail m{m_pAccount, toStr, nullptr, 0, mail, relay, result};
        started = AsBool(MsgSlot(hWireLink, MSG_NetSendMail, MpPtr(&m)));
      }
    }
    if (toStr) toStr->Release();
    if (mail) mail->Release();
    if (!started) {
      // Releasing the relay releases the record too, so `result` is released directly only when no
      // relay was made.
      if (relay)
        relay->Release();
      else if (result)
        result->Release();
      return Failed(u"The mail could not be sent.");
    }
    m_pSendRelay = relay;
    return IM_RTN_NOTHING;
  }

  void* OnReply(IData* result) {
    // Cleared so that the destructor does not detach a relay that is about to release itself.
    m_pSendRelay = nullptr;
    // A reply without a record counts as a failure, with code -1.
    const int32_t error = result ? result->DataGetError() : -1;
    if (error != 0) {
      IStr* text = result ? result->DataGetInfo() : nullptr;
      return Failed(text && text->StrPtr() ? text->StrPtr() : u"");
    }
    MakeDlgAlert(u"EMail sent successfully:", u"Ok", nullptr);
    Release();
    return IM_RTN_NOTHING;
  }

  // Ends the command, so callers return at once and touch no member afterwards.
  void* Failed(const char16_t* text) {
    MakeDlgAlert(u"Error sending EMail:", text, nullptr);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pTheDoc;
  IArray* m_pBytes;
  std::u16string m_name;
  IMObject* m_pAccount = nullptr;
  IDialog* m_pAsk = nullptr;
  CReplyRelay* m_pAskRelay = nullptr;
  CReplyRelay* m_pSendRelay = nullptr;
};

}  // namespace

// Returns the new command, or a CMDRUN_ code cast to a pointer, which callers must not
// dereference. The document is saved before its file is read, since the attachment is made from
// the bytes on disk.
IMObject* StartCmdEMailDoc() {
  if (!pgp[hWireLink]) return reinterpret_cast<IMObject*>(CMDRUN_NOSVC);
  IMObject* doc = pgp[hCsrDoc];
  if (!doc) return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  doc->Msg(MSG_DocFileSave, 0);
  const auto* path = static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0));
  auto* svc = GPObj<IServices>(hServices);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  IArray* bytes = nullptr;
  if (svc && path && svc->SvcReadFile(path, &data, &size) && data) {
    bytes = MakeArray(1);
    // A file of zero length still gets its array, so it does not count as a failed read.
    if (bytes && size) bytes->ArAppend(data, size);
  }
  // Freed ahead of the failure branch so that both ways out have given the buffer back; free
  // accepts null.
  std::free(data);
  if (!bytes) {
    MakeDlgAlert(u"Error sending EMail:", u"Unable to load document file image!", nullptr);
    return reinterpret_cast<IMObject*>(CMDRUN_DONE);
  }
  std::u16string p(path);
  const size_t slash = p.find_last_of(u'/');
  // The attachment is named by the last part of the path: "/home/plan.vmdwg" gives "plan.vmdwg".
  return new (std::nothrow) CCmdEMailDoc(doc, bytes, slash == std::u16string::npos ? p : p.substr(slash + 1));
}
