#include <new>
#include <string>

#include "services/plugins/XPMgrFoldersImpl.h"
#include "services/plugins/XPMgrImpl.h"
#include "services/svc/PathImpl.h"
#include "services/system/SysTextImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PlatModule.h"
#include "tarnc/QueueWorkers.h"
#include "tarnc/Utf.h"

namespace {

constexpr char16_t kNotice[] = u"Velmora plug-in manager\nversion 1";
constexpr char kBuildDate[] = __DATE__;

// Module ids by slot - 16; 0 marks a free entry. Library-wide, as the
// resource manager's tables and the plug-ins share the slots.
uint32_t g_moduleIds[XP_SLOT_COUNT];

// The build date widened, for MSG_XPGetBuildDate.
char16_t g_buildDate[sizeof kBuildDate];

constexpr size_t kInitialModules = 16;

void Log(const char16_t* text, const char16_t* text2) {
  if (IMObject* sys = GPObj(hSystemM)) {
    MSGS_LogLine r{text, text2};
    sys->Msg(MSG_LogLine, MpPtr(&r));
  }
}

bool Narrow(const std::u16string& s, std::string* out) {
  out->assign(s.size() * 3, '\0');
  const char16_t* src = s.data();
  auto* dst = reinterpret_cast<uint8_t*>(out->data());
  if (Utf16ToUtf8(&src, s.data() + s.size(), &dst, dst + out->size()) != UTF_OK) return false;
  out->resize(dst - reinterpret_cast<uint8_t*>(out->data()));
  return true;
}

// The path with its macros expanded by the services object, when there is
// one, and '\' read as '/'.
std::u16string ExpandPath(const char16_t* path) {
  std::u16string out = path;
  if (IMObject* svc = GPObj(hServices)) {
    char16_t buffer[SVC_MAX_PATH];
    MSGS_SvcExpandPath r{buffer, path};
    buffer[0] = 0;
    if (svc->Msg(MSG_SvcExpandPath, MpPtr(&r)) && buffer[0]) out = buffer;
  }
  for (char16_t& c : out)
    if (c == u'\\') c = u'/';
  return out;
}

// Only a plug-in in the plug-in folder is handed to the system object to
// load, and only when neither it nor its folder may be written by group or
// others. Null, with the reason logged, when it is not loaded.
void* LoadPlugin(const std::u16string& path) {
  std::string narrow, resolved;
  vplat::Status st;
  if (!Narrow(path, &narrow))
    st = vplat::Status(vplat::Err::kInvalidArgument, "plug-in path is not valid text", 0);
  else
    st = xpmgr::CheckPlugin(narrow, &resolved);
  if (!st) {
    Log(u"Plug-in not loaded: ", sys::Wide(st.Text()).c_str());
    return nullptr;
  }
  const std::u16string file = sys::Wide(resolved);
  IMObject* sys = GPObj(hSystemM);
  void* module = MsgTo(sys, MSG_SysLoadLibrary, MpPtr(file.c_str()));
  if (!module) Log(u"Plug-in not loaded: the module can't be loaded: ", file.c_str());
  return module;
}

void FreePlugin(void* module) {
  if (IMObject* sys = GPObj(hSystemM)) sys->Msg(MSG_SysFreeLibrary, MpPtr(module));
}

}  // namespace

IXPMgr* MakeXPMgr() { return new (std::nothrow) CXPMgr; }

CXPMgr::CXPMgr() {
  for (uint32_t& id : g_moduleIds) id = 0;
  m_modules.reserve(kInitialModules);
  pgp[hCurCmd] = nullptr;
  pgp[hRootCmd] = nullptr;
  pgp[hXPMgr] = this;
}

// The plug-in objects go before their code does.
CXPMgr::~CXPMgr() {
  if (IDbObject* list = GPObj<IDbObject>(hXPList)) {
    while (IDbObject* p = list->DbFirstSL()) {
      p->DbRemove();
      p->Release();
    }
  }
  // A worker may still be in a job of a module's code, or on its way out of
  // one that has answered: one bounded wait, for all the modules at once.
  MsgQueueWaitDetachedWorkers(5000);
  for (void* module : m_modules)
    if (module) FreePlugin(module);
  m_modules.clear();
  if (pgp[hXPMgr] == this) pgp[hXPMgr] = nullptr;
}

void* CXPMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_XPLoad:
      return OnLoad(MPARMPTR(const MSGS_XPLoad*));
    case MSG_XPRegisterBase:
      return OnRegisterBase(static_cast<uint32_t>(mp));
    case MSG_XPFind:
      return OnFind(static_cast<uint32_t>(mp));
    case MSG_XPGetNotice:
      return OnGetNotice();
    case MSG_XPGetBuildDate:
      return OnGetBuildDate();
    case MSG_XPBroadcast:
      return OnBroadcast(static_cast<MSGID>(mp));
    case MSG_XPQuery:
      return OnQuery(MPARMPTR(const MSGS_XPQuery*));
  }
  return IM_RTN_IGNORED;
}

void* CXPMgr::OnLoad(const MSGS_XPLoad* r) {
  if (!r || !r->path || !(r->flags & XPLOAD_FILE)) return IM_RTN_NOTHING;
  const std::u16string path = svc::IsBareName(r->path) ? std::u16string(r->path) : ExpandPath(r->path);
  Log(u"Loading .xp file: ", path.c_str());
  void* module = LoadPlugin(path);
  m_modules.push_back(module);
  return module;
}

// A module id keeps its slot for the whole run, and slots are given in the
// order the ids are first asked for.
void* CXPMgr::OnRegisterBase(uint32_t moduleId) {
  if (moduleId < XP_FIRST_SLOT) return RtnU32(moduleId);
  for (uint32_t i = 0; i < XP_SLOT_COUNT; ++i) {
    if (g_moduleIds[i] == moduleId) return RtnU32(i + XP_FIRST_SLOT);
    if (g_moduleIds[i] == 0) {
      g_moduleIds[i] = moduleId;
      return RtnU32(i + XP_FIRST_SLOT);
    }
  }
  return RtnInt(XP_NO_SLOT);
}

void* CXPMgr::OnFind(uint32_t id) {
  IDbObject* list = GPObj<IDbObject>(hXPList);
  return list ? list->DbFindChildId(id) : nullptr;
}

void* CXPMgr::OnGetNotice() { return const_cast<char16_t*>(kNotice); }

void* CXPMgr::OnGetBuildDate() {
  for (size_t i = 0; i < sizeof kBuildDate; ++i) g_buildDate[i] = static_cast<unsigned char>(kBuildDate[i]);
  return g_buildDate;
}

void* CXPMgr::OnBroadcast(MSGID msg) {
  IDbObject* list = GPObj<IDbObject>(hXPList);
  if (!list) return IM_RTN_NOTHING;
  MRef<IDbEnumObj> e(list->DbGetEnum());
  if (!e) return IM_RTN_NOTHING;
  while (IDbObject* p = e->DbEnumNext()) p->Msg(msg, 0);
  return IM_RTN_NOTHING;
}

void* CXPMgr::OnQuery(const MSGS_XPQuery* r) {
  IDbObject* list = GPObj<IDbObject>(hXPList);
  if (!r || !list) return RtnBool(false);
  MRef<IDbEnumObj> e(list->DbGetEnum());
  if (!e) return RtnBool(false);
  while (IDbObject* p = e->DbEnumNext()) {
    MSGS_XPQuery copy = *r;
    if (p->Msg(MSG_XPQuery, MpPtr(&copy))) return RtnBool(true);
  }
  return RtnBool(false);
}
