// The request keywords and their starters, and the prompt helpers the
// requests share.
#include <new>

#include "commands/requests/RequestsImpl.h"

namespace {

// Maps each request keyword to a function that creates the request, and registers those pairs in
// the command table. A starter allocates the request, sends it MSG_CmdRestore so that the first
// prompt appears once construction is complete, and returns it, or null when there is none to run.
// The prompt helpers serve requests that are already running.
template <class T, class... A>
IMObject* StartRequest(A... a) {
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
  // Tested after construction because releasing the request is what answers the asker; returning
  // null earlier would leave it without a reply.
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
// The selection rows pass modify, then multiple, so "$REQPICKMRO" is (false, true). The lambdas
// must stay without captures to convert to a CMDSTARTER.
constexpr ReqRow kRequests[] = {
    {u"$REQPT2", [] { return StartRequest<CCmdReqPt>(false); }},
    {u"$REQPT3", [] { return StartRequest<CCmdReqPt>(true); }},
    {u"$REQINT", [] { return StartRequest<CCmdReqInt>(); }},
    {u"$REQDBL", [] { return StartRequest<CCmdReqDbl>(); }},
    {u"$REQDIST", [] { return StartRequest<CCmdReqDist>(); }},
    {u"$REQBRNG", [] { return StartRequest<CCmdReqBrng>(); }},
    {u"$REQAWID", [] { return StartRequest<CCmdReqAWid>(); }},
    {u"$REQTEXT", [] { return StartRequest<CCmdReqText>(false); }},
    {u"$REQTEXTLINE", [] { return StartRequest<CCmdReqText>(true); }},
    {u"$REQWIN2", [] { return StartRequest<CCmdReqWin>(false); }},
    {u"$REQWIN3", [] { return StartRequest<CCmdReqWin>(true); }},
    {u"$REQCOLOR", [] { return StartRequest<CCmdReqColor>(); }},
    {u"$REQLAYER", [] { return StartRequest<CCmdReqLayer>(); }},
    {u"$REQLSTYLE", [] { return StartRequest<CCmdReqLStyle>(); }},
    {u"$REQFSTYLE", [] { return StartRequest<CCmdReqFStyle>(); }},
    {u"$REQSHEET", [] { return StartRequest<CCmdReqSheet>(); }},
    {u"$REQLINKPT", [] { return StartRequest<CCmdReqLinkPt>(); }},
    {u"$REQPICK1", [] { return StartRequest<CCmdReqPick1>(true); }},
    {u"$REQPICK1RO", [] { return StartRequest<CCmdReqPick1>(false); }},
    {u"$REQPICKSS", [] { return StartPickSS(true, false); }},
    {u"$REQPICKSSRO", [] { return StartPickSS(false, false); }},
    {u"$REQPICKM", [] { return StartPickSS(true, true); }},
    {u"$REQPICKMRO", [] { return StartPickSS(false, true); }},
};

}  // namespace

void RegisterRequests(INameTree* table) {
  if (!table) return;
  // The table holds the starter as an untyped pointer, so whoever calls it has to cast it back to
  // CMDSTARTER.
  for (const ReqRow& r : kRequests) table->NameAdd(r.keyword, reinterpret_cast<void*>(r.starter));
}

void ReqPrompt(const char16_t* text) {
  CmdMgrFocus();
  CmdMgrPrompt(text);
  CmdMgrUpdate();
}

// Our framework text for a typed number beyond the range of a double.
constexpr uint32_t kTextOutOfRange = 2010;

// The prompt is restored first and the alert sent second; in the other order the prompt would
// replace the error. Without a receiver in hCmdRcvr only the prompt comes back.
void ReqRefuseOverflow(IMObject* req) {
  if (req) req->Msg(MSG_CmdRestore, 0);
  MSGS_CmdMgrNote error{RscTextOr(kTextOutOfRange, u"Number out of range"), 1};
  if (IMObject* prompt = pgp[hCmdRcvr]) prompt->Msg(MSG_CmdMgrAlert, MpPtr(&error));
}
