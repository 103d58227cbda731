/*
 * Gathers facts about the running installation and reports them as metadata rows on request. The
 * constructor asks the system and services objects for what they know, and either may be absent. A
 * report first fills in the application's texts if they are still missing, then expands the
 * folders afresh, and only then hands over the rows. Rows carry the addresses of members, not
 * copies, so the manager must outlive any use of the reported values.
 */
#include <new>

#include "shell/MakersImpl.h"
#include "shell/pages/InstMgrImpl.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarnc/SystemM.h"

namespace {

// One row of the installation's report, in the order of the page.
struct INSTROW {
  const char16_t* name;
  int32_t type;
};

// A named folder as the services object expands it; empty when it can't.
IStr* InstMgrExpanded(const char16_t* macro) {
  // Zeroed so that a missing services object yields an empty text, not stray characters.
  char16_t path[SYS_MAX_PATH] = {};
  auto* svc = GPObj<IServices>(hServices);
  if (svc) svc->SvcExpandPath(path, macro);
  return MakeStr(path);
}

// Takes over the caller's reference to text. A null text leaves the old one in place, so a field
// once filled never turns null here.
void Replace(IStr** field, IStr* text) {
  if (!text) return;
  if (*field) (*field)->Release();
  *field = text;
}

IStr* OrEmpty(IStr* s) { return s ? s : MakeStr(); }

const shell::WinMgrMaker kInstMgrMaker(hInstMgr, &MakeInstMgr);

}  // namespace

IMObject* MakeInstMgr() {
  auto* m = new (std::nothrow) CInstMgr();
  if (m) pgp[hInstMgr] = m;
  return m;
}

CInstMgr::CInstMgr() {
  IMObject* sys = pgp[hSystemM];
  MSGS_SysGetNamedPath named{u"%LogicalPgmPath", nullptr};
  const auto* logical =
      sys ? static_cast<const char16_t*>(sys->Msg(MSG_SysGetNamedPath, MpPtr(&named))) : nullptr;
  m_installPath = OrEmpty(MakeStr(logical));

  char16_t host[SYS_MAX_PATH] = {};
  if (sys) sys->Msg(MSG_SysGetComputerName, MpPtr(host));
  m_hostName = OrEmpty(MakeStr(host));

  m_appData = OrEmpty(InstMgrExpanded(u"%AppData"));
  m_userAppData = OrEmpty(InstMgrExpanded(u"%UserAppData"));
  m_documents = OrEmpty(InstMgrExpanded(u"%Documents"));
  m_installedAt = OrEmpty(InstMgrExpanded(u"%LogicalPgmPath"));
  m_rscPath = OrEmpty(InstMgrExpanded(u"%RscPath"));
  m_cmdLine = OrEmpty(sys ? static_cast<IStr*>(sys->Msg(MSG_SysGetCmdLine, 0)) : nullptr);
  m_ipAddress = sys ? AsU32(sys->Msg(MSG_SysGetIPv4, 0)) : 0;

  // Hours of local time ahead of UTC; the bias is UTC less local time.
  int64_t bias = 0;
  if (sys) sys->Msg(MSG_SysGetTzBias, MpPtr(&bias));
  auto* svc = GPObj<IServices>(hServices);
  const int64_t minute = svc ? svc->SvcTimeUnit(SVC_UNIT_MINUTE) : 0;
  // Example: two hours ahead of UTC the bias is worth -120 minutes, and -120 / -60 gives 2.
  // Without a minute unit the delta stays 0, which also avoids dividing by zero.
  if (minute) m_tzDelta = static_cast<double>(bias) / static_cast<double>(minute) / -60.0;
}

CInstMgr::~CInstMgr() {
  // The null check matters for the version and build date when no report was ever made.
  for (IStr* s : {m_installPath, m_hostName, m_version, m_buildDate, m_appData, m_userAppData, m_documents,
                  m_installedAt, m_rscPath, m_cmdLine})
    if (s) s->Release();
  // Clears the slot only if it holds this object; another instance, such as one on the stack, must
  // not unregister the shared one.
  if (pgp[hInstMgr] == this) pgp[hInstMgr] = nullptr;
}

void* CInstMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_MDMHasProps:
      return RtnInt(1);
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    default:
      return IM_RTN_IGNORED;
  }
}

// The application's texts as it answers them; the date is 8-bit text.
void CInstMgr::TakeApplicationTexts() {
  // An answer that is missing is stored as an empty text, so it counts as taken and later reports
  // don't ask again.
  if (m_version && m_buildDate) return;
  IMObject* app = pgp[hApplication];
  const auto* version = app ? static_cast<const char16_t*>(app->Msg(MSG_SysGetVersionText, 0)) : nullptr;
  const auto* date = app ? static_cast<const char*>(app->Msg(MSG_SysGetBuildDate, 0)) : nullptr;
  if (!m_version) m_version = OrEmpty(MakeStr(version));
  if (!m_buildDate) m_buildDate = OrEmpty(date ? MakeStr(date) : nullptr);
}

void CInstMgr::ExpandFolders() {
  Replace(&m_appData, InstMgrExpanded(u"%AppData"));
  Replace(&m_userAppData, InstMgrExpanded(u"%UserAppData"));
  Replace(&m_documents, InstMgrExpanded(u"%Documents"));
  Replace(&m_installedAt, InstMgrExpanded(u"%InstalledAt"));
  Replace(&m_rscPath, InstMgrExpanded(u"%RscPath"));
}

void* CInstMgr::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r || !r->svc) return IM_RTN_NOTHING;
  TakeApplicationTexts();
  ExpandFolders();
  const struct {
    INSTROW row;
    void* value;
  } rows[] = {
      {{u"Version", ENTDATA_STG}, &m_version},          {{u"BuildDate", ENTDATA_STG}, &m_buildDate},
      {{u"Install Path", ENTDATA_STG}, &m_installPath}, {{u"Host Name", ENTDATA_STG}, &m_hostName},
      {{u"ipadr", ENTDATA_IPADR}, &m_ipAddress},        {{u"time zone delta", ENTDATA_DBL}, &m_tzDelta},
      {{u"%AppData", ENTDATA_STG}, &m_appData},         {{u"%UserAppData", ENTDATA_STG}, &m_userAppData},
      {{u"%Documents", ENTDATA_STG}, &m_documents},     {{u"%InstalledAt", ENTDATA_STG}, &m_installedAt},
      {{u"%RscPath", ENTDATA_STG}, &m_rscPath},         {{u"Cmd Parm", ENTDATA_STG}, &m_cmdLine},
  };
  for (const auto& row : rows) {
    // The context goes back unchanged from the request.
    MDPARM p{r->ctx, row.row.name, row.value, row.row.type, nullptr, nullptr, nullptr, MDF_RO};
    r->svc->MDMReportField(&p);
  }
  return IM_RTN_NOTHING;
}
