// The request keywords and their starters, and the prompt helpers the
// requests share.
#include <new>

#include "commands/requests/RequestsImpl.h"

namespace {

template <class T, class... A>
IMObject* Start(A... a) {
  auto* r = new (std::nothrow) T(a...);
  if (!r) return nullptr;
  r->Msg(MSG_CmdRestore, 0);
  return r;
}

// A selection needs a current document: without one the request ends at
// once with a break.
IMObject* StartPickSS(bool modify, bool multiple) {
  auto* r = new (std::nothrow) CCmdReqPickSS(modify, multiple);
  if (!r) return nullptr;
  if (!pgp[hCurDoc]) {
    r->Release();  // replies MSG_CmdBreak
    return nullptr;
  }
  r->Msg(MSG_CmdRestore, 0);
  return r;
}

struct ReqRow {
  const char16_t* keyword;
  CMDSTARTER starter;
};
constexpr ReqRow kRequests[] = {
    {u"$REQPT2", [] { return Start<CCmdReqPt>(false); }},
    {u"$REQPT3", [] { return Start<CCmdReqPt>(true); }},
    {u"$REQINT", [] { return Start<CCmdReqInt>(); }},
    {u"$REQDBL", [] { return Start<CCmdReqDbl>(); }},
    {u"$REQDIST", [] { return Start<CCmdReqDist>(); }},
    {u"$REQBRNG", [] { return Start<CCmdReqBrng>(); }},
    {u"$REQAWID", [] { return Start<CCmdReqAWid>(); }},
    {u"$REQTEXT", [] { return Start<CCmdReqText>(false); }},
    {u"$REQTEXTLINE", [] { return Start<CCmdReqText>(true); }},
    {u"$REQWIN2", [] { return Start<CCmdReqWin>(false); }},
    {u"$REQWIN3", [] { return Start<CCmdReqWin>(true); }},
    {u"$REQCOLOR", [] { return Start<CCmdReqColor>(); }},
    {u"$REQLAYER", [] { return Start<CCmdReqLayer>(); }},
    {u"$REQLSTYLE", [] { return Start<CCmdReqLStyle>(); }},
    {u"$REQFSTYLE", [] { return Start<CCmdReqFStyle>(); }},
    {u"$REQSHEET", [] { return Start<CCmdReqSheet>(); }},
    {u"$REQLINKPT", [] { return Start<CCmdReqLinkPt>(); }},
    {u"$REQPICK1", [] { return Start<CCmdReqPick1>(true); }},
    {u"$REQPICK1RO", [] { return Start<CCmdReqPick1>(false); }},
    {u"$REQPICKSS", [] { return StartPickSS(true, false); }},
    {u"$REQPICKSSRO", [] { return StartPickSS(false, false); }},
    {u"$REQPICKM", [] { return StartPickSS(true, true); }},
    {u"$REQPICKMRO", [] { return StartPickSS(false, true); }},
};

}  // namespace

void RegisterRequests(INameTree* table) {
  if (!table) return;
  for (const ReqRow& r : kRequests) table->NameAdd(r.keyword, reinterpret_cast<void*>(r.starter));
}

void ReqPrompt(const char16_t* text) {
  CmdMgrFocus();
  CmdMgrPrompt(text);
  CmdMgrUpdate();
}

// Our framework text for a typed number beyond the range of a double.
constexpr uint32_t kTextOutOfRange = 2010;

void ReqRefuseOverflow(IMObject* req) {
  if (req) req->Msg(MSG_CmdRestore, 0);
  MSGS_CmdMgrNote error{RscTextOr(kTextOutOfRange, u"Number out of range"), 1};
  if (IMObject* prompt = pgp[hCmdRcvr]) prompt->Msg(MSG_CmdMgrAlert, MpPtr(&error));
}
