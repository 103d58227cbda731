// "URLOPEN" and "URLCATALOG": a file fetched over HTTP into the cache folder
// and opened as a document. The URL chooses nothing of where the file goes
// but a cleaned name; a name taken already gets a number, and only drawings
// are opened.
#include <fcntl.h>
#include <unistd.h>

#include <new>
#include <string>

#include "commands/doc/DocImpl.h"
#include "commands/edit/EditHelpersImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PlatFolders.h"
#include "tarne/ClassCodes.h"
#include "tarne/DbEntity.h"
#include "tarne/DynTrak.h"

using namespace doccmd;

namespace {

std::string Utf8(const std::u16string& s) {
  std::string out(s.size() * 3 + 1, '\0');
  if (auto* svc = GPObj<IServices>(hServices))
    out.resize(svc->SvcToUtf8Buf(s.c_str(), out.data(), static_cast<uint32_t>(out.size())));
  else
    out.clear();
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

// Writes the bytes to a new file in the folder under the name, or under
// "stem-N.ext" when the name is taken; the path written, or empty.
std::u16string WriteNew(const std::u16string& folder, const std::u16string& name, const uint8_t* data,
                        size_t size) {
  const size_t dot = name.find_last_of(u'.');
  const std::u16string stem = dot == std::u16string::npos ? name : name.substr(0, dot);
  const std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot);
  for (int n = 0; n < 100; ++n) {
    const std::string num = std::to_string(n);
    const std::u16string path =
        folder + u"/" + (n ? stem + u"-" + std::u16string(num.begin(), num.end()) + ext : name);
    const std::string p = Utf8(path);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return u"";
    }
    size_t done = 0;
    while (done < size) {
      const ssize_t w = ::write(fd, data + done, size - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    const bool ok = done == size && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
      ::unlink(p.c_str());
      return u"";
    }
    return path;
  }
  return u"";
}

// The fetch that "URLOPEN", "URLCATALOG" and "URLPART" share: a URL, the
// network service's reply, the bytes written to a new file in the cache
// folder; what is done with the file is the command's.
class CCmdURLFetch : public CCmd {
 public:
  CCmdURLFetch(IDocFile* doc, const char16_t* request) : CCmd(CMDTYPE_NORMAL), m_pTheDoc(doc) {
    fRepeatable = true;
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    CmdMgrRunCmd(request);
  }
  ~CCmdURLFetch() override {
    if (m_pRelay) {
      m_pRelay->Detach();
      MsgSlot(hWinMgr, MSG_WMgrSetBusy, MpBool(false));
    }
  }

  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    if (m_bFetched) return Placing(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        if (!m_pRelay) ReqPrompt(RscTextOr(515, u"URL:"));
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnUrl(MPARMPTR(const char16_t*));
      case MSG_NetReply:
        return OnReply(MPARMPTR(IData*));
      case MSG_CmdBreak:
        Msg(MSG_CmdAbort, 0);
        return IM_RTN_NOTHING;
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 protected:
  // The fetched file, written under path: the command's to open.
  virtual void Fetched(const std::u16string& path) = 0;
  // The messages once the file has been fetched.
  virtual void* Placing(MSGID idMsg, MPPTR mp) {
    if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
    return IM_RTN_NOTHING;
  }

  IDocFile* m_pTheDoc;
  bool m_bFetched = false;

 private:
  void* OnUrl(const char16_t* url) {
    m_url = url ? url : u"";
    m_name = DownloadName(m_url);
    if (m_name.empty()) return Failed(u"The address names no file.");
    if (!IsDrawingName(m_name)) return Failed(u"The file is not a drawing.");
    IData* result = MakeData();
    auto* relay = result ? new (std::nothrow) CReplyRelay(this, result) : nullptr;
    if (!relay) {
      if (result) result->Release();
      return Failed(u"Out of memory.");
    }
    MSGS_NetHttpGet g{m_url.c_str(), relay, result, 0};
    if (!AsBool(MsgSlot(hWireLink, MSG_NetHttpGet, MpPtr(&g)))) {
      relay->Release();
      return Failed(u"There is no network service.");
    }
    m_pRelay = relay;
    MsgSlot(hWinMgr, MSG_WMgrSetBusy, MpBool(true));
    return IM_RTN_NOTHING;
  }

  void* OnReply(IData* result) {
    m_pRelay = nullptr;  // it goes after this answer
    MsgSlot(hWinMgr, MSG_WMgrSetBusy, MpBool(false));
    const int32_t error = result ? result->DataGetError() : -1;
    IArray* bytes = result && error == 0 && result->DataType() == 3 ? result->DataGetArray() : nullptr;
    if (!bytes) {
      // The service's second text names what happened (the server, the
      // limit or the time that ran out) where the code alone would not.
      IStr* why = result && error != 0 ? result->DataGetInfo() : nullptr;
      return Failed(nullptr, error, why && why->StrPtr() ? why->StrPtr() : nullptr);
    }
    auto* svc = GPObj<IServices>(hServices);
    char16_t folder[SVC_MAX_PATH] = {};
    if (svc) svc->SvcExpandPath(folder, u"%Documents/cache");
    folder[SVC_MAX_PATH - 1] = 0;
    if (!folder[0] || folder[0] == u'%') return Failed(u"The cache folder cannot be found.");
    // A new account has no documents folder yet: the cache is made with its parents.
    vplat::MakeFolder(Utf8(folder), true, 0755);
    const std::u16string path = WriteNew(folder, m_name, static_cast<const uint8_t*>(bytes->ArData()),
                                         size_t{bytes->ArCount()} * AsU32(bytes->Msg(MSG_ArElemSize, 0)));
    if (path.empty()) return Failed(u"The file could not be written to the cache folder.");
    m_bFetched = true;
    Fetched(path);
    return IM_RTN_NOTHING;
  }

  // The fetch-failed alert: why, then the address.
  void* Failed(const char16_t* why, int32_t code = 0, const char16_t* detail = nullptr) {
    std::u16string text;
    if (why) {
      text = why;
    } else if (auto* s = static_cast<IStr*>(
                   MsgSlot(hWireLink, MSG_NetStatusText, MpU32(static_cast<uint32_t>(code))))) {
      if (s->StrPtr()) text = s->StrPtr();
      s->Release();
    }
    if (detail && *detail) {
      while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
      text += u"\r\n" + std::u16string(detail);
    }
    text += u"\r\n    " + m_url;
    MakeDlgAlert(u"Unable to fetch file from URL", text.c_str(), nullptr);
    Release();
    return IM_RTN_NOTHING;
  }

  std::u16string m_url, m_name;
  CReplyRelay* m_pRelay = nullptr;
};

// "URLOPEN" and "URLCATALOG": the fetched drawing opens in a window.
class CCmdURLOpen final : public CCmdURLFetch {
 public:
  explicit CCmdURLOpen(IDocFile* doc) : CCmdURLFetch(doc, u"$REQTEXTLINE") {}

 private:
  void Fetched(const std::u16string& path) override {
    MSGS_DMgrOpenDoc o{path.c_str(), nullptr, 1};
    MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&o));
    Release();
  }
};

// "URLPART": the fetched drawing is loaded without a window and copies of
// its entities are placed, one set after another, where the user points.
class CCmdURLPart final : public CCmdURLFetch {
 public:
  explicit CCmdURLPart(IDocFile* doc) : CCmdURLFetch(doc, u"$REQTEXT") { TMIdentity(&m_tm); }
  ~CCmdURLPart() override {
    if (m_pTrak) m_pTrak->Release();
    if (m_pPart) m_pPart->Release();
  }

 private:
  void Fetched(const std::u16string& path) override {
    m_pPart = static_cast<IDocFile*>(MsgSlot(hDocMgr, MSG_DMgrLoadDoc, MpPtr(path.c_str())));
    m_pList = static_cast<IDbObject*>(MsgTo(m_pPart, MSG_DocFileGetEntList));
    if (!m_pList) {
      Release();  // not a drawing: nothing to place
      return;
    }
    AskPlace();
  }

  void AskPlace() {
    if (!m_pTrak) m_pTrak = MakeDynTrak(this);
    if (m_pTrak) m_pTrak->Msg(MSG_DTSetBase, 0);
    IMObject* req = CmdMgrRunCmd(u"$REQPT3");
    if (req && m_pTrak) req->Msg(MSG_CmdSetNotify, MpPtr(m_pTrak));
  }

  template <class F>
  void EachPartEntity(F f) {
    if (!m_pList) return;
    IDbObject* end = m_pList->DbSLEnd();
    for (IDbObject* o = m_pList->DbFirstSL(); o && o != end; o = o->DbNextMain())
      if (!o->DbIsErased()) f(o);
  }

  void* Placing(MSGID idMsg, MPPTR mp) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(516, u"Insert part at (INS = options):"));
        return IM_RTN_NOTHING;
      case MSG_DTTransform:
        if (const auto* t = MPARMPTR(const MSGS_DTTransform*)) m_tm = t->matrix;
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && r->gdraw) DrawPart(r->gdraw);
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
      default:
        return CCmdURLFetch::Placing(idMsg, mp);
    }
  }

  // The part as the cursor, under the placement transform.
  void DrawPart(IGeoProc* gp) {
    auto* tms = static_cast<IMObject*>(gp->Msg(MSG_GPGetTMStack, 0));
    if (tms) {
      tms->Msg(MSG_TMSPush, 0);
      tms->Msg(MSG_TMSSet, MpPtr(&m_tm));
      gp->Msg(MSG_GPTMChanged, 0);
    }
    EachPartEntity([gp](IDbObject* o) { o->Msg(MSG_EntDraw, MpPtr(gp)); });
    if (tms) {
      tms->Msg(MSG_TMSPop, 0);
      gp->Msg(MSG_GPTMChanged, 0);
    }
  }

  void* OnPoint(const GPOINT3D* pt) {
    IMObject* doc = reinterpret_cast<IMObject*>(m_pTheDoc);
    MsgTo(doc, MSG_DocFileEraseCsr, MpBool(true));
    if (pt && m_pTrak) m_pTrak->Msg(MSG_DTSetCursor, MpPtr(pt));
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    IMObject* group = nullptr;
    if (m_pTrak && AsBool(m_pTrak->Msg(MSG_DTIsOn, 0))) {
      MSGS_DocFileMakeEntity mk{classcodes::kClassGroup, nullptr};
      group = static_cast<IMObject*>(MsgTo(doc, MSG_DocFileMakeEntity, MpPtr(&mk)));
      if (group) {
        group->Msg(MSG_DbSetTemp, MpBool(true));
        MsgTo(doc, MSG_DocFileAssignId, MpPtr(group));
        group->Msg(MSG_EntInitAttr, 0);
      }
    }
    EachPartEntity([&](IDbObject* o) {
      MSGS_DocFileImportEntity in{o, group};
      auto* copy = static_cast<IMObject*>(MsgTo(doc, MSG_DocFileImportEntity, MpPtr(&in)));
      if (!copy) return;
      copy->Msg(MSG_EntTransform, MpPtr(&m_tm));
      MSGS_DocFileRedrawEnt r{copy, 0};
      MsgTo(doc, MSG_DocFileRedrawEnt, MpPtr(&r));
    });
    if (group) group->Msg(MSG_EntDataChanged, 0);
    MsgTo(doc, MSG_DocFileInvalidate);
    AskPlace();
    return IM_RTN_NOTHING;
  }

  IDocFile* m_pPart = nullptr;
  IDbObject* m_pList = nullptr;
  IDynTrak* m_pTrak = nullptr;
  TMATD m_tm{};
};

}  // namespace

namespace {

IDocFile* UrlCanvasDoc() {
  auto* canvas = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas));
  return static_cast<IDocFile*>(MsgTo(canvas, MSG_CtlGetDoc));
}

}  // namespace

IMObject* StartCmdURLOpen() {
  IDocFile* doc = UrlCanvasDoc();
  if (!doc) return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  return new (std::nothrow) CCmdURLOpen(doc);
}

IMObject* StartCmdURLPart() {
  IDocFile* doc = UrlCanvasDoc();
  if (!doc) return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  return new (std::nothrow) CCmdURLPart(doc);
}
