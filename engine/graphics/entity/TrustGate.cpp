// The trust gate: one question per document and session before a drawing
// may start a program, hand a target to the desktop's opener or run script
// text. The state lives on the user-interface thread only.
#include "tarne/TrustGate.h"

#include <memory>
#include <string>
#include <vector>

#include "tarnw.h"

namespace {

struct Pending {
  uint32_t ticket = 0;
  int32_t kind = 0;
  IMObject* document = nullptr;  // compared only, never sent to
  std::vector<std::u16string> targets;
  MRef<IMObject> receiver;
  void* user = nullptr;
};

// A document's trust lasts while the same document (object and path) is
// open in this session.
struct Trusted {
  IMObject* document;
  std::u16string path;
};

struct Gate {
  std::vector<Trusted> trusted;
  std::vector<std::unique_ptr<Pending>> pending;
  uint32_t nextTicket = 1;
  IMObject* asker = nullptr;
  // The last question settled, so that one answered at once is reported.
  uint32_t settledTicket = 0;
  int32_t settledChoice = TRUSTCHOICE_REFUSE;
};

Gate& G() {
  static Gate g;
  return g;
}

std::u16string TrustPathOf(IMObject* doc) {
  if (!doc) return {};
  auto* p = static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0));
  return p ? std::u16string(p) : std::u16string();
}

bool IsTrusted(IMObject* doc) {
  if (!doc) return false;
  const std::u16string path = TrustPathOf(doc);
  for (const Trusted& t : G().trusted)
    if (t.document == doc && t.path == path) return true;
  return false;
}

// A run without a display has nobody to ask.
bool CanAsk() {
  if (G().asker) return true;
  if (!pgp[hWinMgr]) return false;
  const std::string name = WinAppPlatformName();
  return !name.empty() && name != "headless";
}

std::u16string QuestionText(int32_t kind, const std::vector<std::u16string>& targets) {
  std::u16string q;
  switch (kind) {
    case TRUST_RUN_PROGRAM:
      q = u"This drawing wants to start a program:";
      break;
    case TRUST_SHELL_OPEN:
      q = targets.size() > 1 ? u"This drawing wants to open these with the desktop:"
                             : u"This drawing wants to open this with the desktop:";
      break;
    default:
      q = u"This drawing wants to run these commands:";
      break;
  }
  for (const std::u16string& t : targets) {
    q += u"\n";
    q += t;
  }
  return q;
}

void Deliver(std::unique_ptr<Pending> p) {
  std::vector<const char16_t*> texts;
  for (const std::u16string& t : p->targets) texts.push_back(t.c_str());
  TRUSTREQ r{p->kind, p->document, texts.data(), static_cast<uint32_t>(texts.size()), p->user};
  if (p->receiver) p->receiver->Msg(MSG_TrustAllowed, MpPtr(&r));
}

void Answer(uint32_t ticket, int32_t choice) {
  Gate& g = G();
  for (auto it = g.pending.begin(); it != g.pending.end(); ++it) {
    if ((*it)->ticket != ticket) continue;
    std::unique_ptr<Pending> p = std::move(*it);
    g.pending.erase(it);
    g.settledTicket = ticket;
    g.settledChoice = choice;
    if (choice == TRUSTCHOICE_DOCUMENT && p->document && !IsTrusted(p->document))
      g.trusted.push_back({p->document, TrustPathOf(p->document)});
    if (choice == TRUSTCHOICE_ONCE || choice == TRUSTCHOICE_DOCUMENT) Deliver(std::move(p));
    return;
  }
}

// The question as a dialog of its own: the exact text and three answers.
// Closing the window or pressing Esc refuses. The dialog lives until its
// host ends it.
constexpr char16_t kDialog[] =
    u"DIALOG2,900,540,230,\"Allow this drawing?\",MODAL\n"
    u"{\n"
    u"LABEL2,100,PARENT,14,30,-14,-50,0,\"\",WRAP\n"
    u"PUSHBUTTON,120,PARENT,14,-40,150,26,0,\"Allow once\",ENDDLG\n"
    u"PUSHBUTTON,130,PARENT,174,-40,200,26,0,\"Allow for this document\",ENDDLG\n"
    u"PUSHBUTTON,140,PARENT,384,-40,142,26,0,\"Refuse\",ENDDLG\n"
    u"}\n"
    u"END\n";

enum : uint32_t { kBtnOnce = 120, kBtnDocument = 130, kBtnRefuse = 140, kQuestion = 100 };

class CTrustDialog final : public IMObject {
 public:
  CTrustDialog(uint32_t ticket, std::u16string text) : m_ticket(ticket), m_text(std::move(text)) {}

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgRun:
        m_pHost = MPARMPTR(IDlgCtl*);
        if (m_pHost) {
          auto* label = static_cast<IControl*>(m_pHost->Msg(MSG_DbFindChildId, MpU32(kQuestion)));
          if (label) label->Msg(MSG_LblSetText, MpPtr(m_text.c_str()));
        }
        // On the modal stack, the dialog hears Esc whatever has the focus.
        if (IMObject* wm = pgp[hWinMgr]) {
          wm->Msg(MSG_WMgrPushModal, MpPtr(this));
          m_fPushed = true;
        }
        return IM_RTN_NOTHING;
      case MSG_CtlKey:
        // Esc refuses; the host ends the dialog once this key is handled.
        if ((mp & 0xFFFF) != KEY_ESC || !m_pHost) return RtnBool(false);
        m_pHost->CtlReqDlgEnd();
        return RtnBool(true);
      case MSG_DlgEnd: {
        const uint32_t button = static_cast<uint32_t>(mp);
        const int32_t choice = button == kBtnOnce       ? TRUSTCHOICE_ONCE
                               : button == kBtnDocument ? TRUSTCHOICE_DOCUMENT
                                                        : TRUSTCHOICE_REFUSE;
        const uint32_t ticket = m_ticket;
        if (m_fPushed)
          if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrForgetTarget, MpPtr(this));
        delete this;
        Answer(ticket, choice);
        return IM_RTN_NOTHING;
      }
    }
    return IM_RTN_IGNORED;
  }
  void Release() override {}

 private:
  uint32_t m_ticket;
  std::u16string m_text;
  IDlgCtl* m_pHost = nullptr;  // the window owns it; valid until the end
  bool m_fPushed = false;
};

// Shows the question; false when it could not be shown.
bool Ask(uint32_t ticket, const std::u16string& text) {
  Gate& g = G();
  static constexpr char16_t kTitle[] = u"Allow this drawing?";
  if (g.asker) {
    TRUSTASK a{kTitle, text.c_str(), ticket};
    const int32_t r = AsInt(g.asker->Msg(MSG_TrustAsk, MpPtr(&a)));
    if (r >= 16) {
      Answer(ticket, r - 16);
      return true;
    }
    return r == TRUST_ASKING;
  }
  auto* dlg = new CTrustDialog(ticket, text);
  if (!MakeDlgCtl2(dlg, kDialog, nullptr, false)) {
    delete dlg;
    return false;
  }
  return true;
}

}  // namespace

TRUSTANSWER TrustGateCheckAll(int32_t kind, IMObject* document, const char16_t* const* targets,
                              uint32_t count, IMObject* receiver, void* user) {
  if (!targets || count == 0) return TRUST_REFUSED;
  if (IsTrusted(document)) return TRUST_ALLOWED;
  if (!CanAsk()) return TRUST_REFUSED;
  Gate& g = G();
  auto p = std::make_unique<Pending>();
  p->ticket = g.nextTicket++;
  p->kind = kind;
  p->document = document;
  for (uint32_t i = 0; i < count; ++i) p->targets.emplace_back(targets[i] ? targets[i] : u"");
  p->receiver = MRef<IMObject>::Share(receiver);
  p->user = user;
  const uint32_t ticket = p->ticket;
  const std::u16string text = QuestionText(kind, p->targets);
  g.pending.push_back(std::move(p));
  if (!Ask(ticket, text)) {
    for (auto it = g.pending.begin(); it != g.pending.end(); ++it)
      if ((*it)->ticket == ticket) {
        g.pending.erase(it);
        break;
      }
    return TRUST_REFUSED;
  }
  // An asker may have answered at once: a refusal is then reported.
  if (g.settledTicket == ticket && g.settledChoice == TRUSTCHOICE_REFUSE) return TRUST_REFUSED;
  return TRUST_ASKING;
}

TRUSTANSWER TrustGateCheck(int32_t kind, IMObject* document, const char16_t* target, IMObject* receiver,
                           void* user) {
  const char16_t* one[1] = {target};
  return TrustGateCheckAll(kind, document, one, 1, receiver, user);
}

void TrustGateAnswer(uint32_t ticket, int32_t choice) { Answer(ticket, choice); }

void TrustGateForget(IMObject* document) {
  Gate& g = G();
  std::erase_if(g.trusted, [document](const Trusted& t) { return t.document == document; });
  std::erase_if(g.pending, [document](const std::unique_ptr<Pending>& p) { return p->document == document; });
}

void TrustGateSetAsker(IMObject* asker) { G().asker = asker; }

void TrustGateReset() {
  Gate& g = G();
  g.trusted.clear();
  g.pending.clear();
}
