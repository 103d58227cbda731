// The services object's scanners that keep their token in the object.
#include "services/svc/ServicesImpl.h"
#include "services/svc/TokenImpl.h"
#include "services/text/SvcTextImpl.h"

// m_szToken serves as the scanner's buffer and keeps its content after the call, so
// OnTokenStartsWith and Token() can look at it until another scan overwrites it.
void* CServices::OnScanKeyword(MSGS_SvcScanKeyword* r) {
  return RtnBool(svc::ScanKeyword(r->cursor, r->index, r->stop, r->list, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnScanBool(MSGS_SvcScanBool* r) {
  return RtnBool(svc::ScanBool(r->cursor, r->out, r->stop, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnSkipToken(MSGS_SvcSkipToken* r) {
  // Cleared first, so that if SkipToken stores nothing, a later OnTokenStartsWith does not match
  // the token of an earlier scan.
  m_szToken[0] = 0;
  return RtnBool(svc::SkipToken(r->cursor, r->stop, m_szToken, SVC_MAX_TOKEN));
}

// Tests the stored token without moving a cursor, so it can be asked repeatedly after one scan:
// with "Left" stored, "Le" matches.
void* CServices::OnTokenStartsWith(const char16_t* text) {
  return RtnBool(svc::MatchPrefix(text, m_szToken, 0));
}

void* CServices::OnScanCtrlLoc(MSGS_SvcScanCtrlLoc* r) {
  // A null out answers false before the scan starts, leaving the cursor and the stored token as
  // they were.
  return RtnBool(r->out && svc::ScanCtrlLoc(r->cursor, r->out, r->stop, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnScanSide(MSGS_SvcScanSide* r) {
  return RtnBool(svc::ScanSide(r->cursor, r->out, r->stop, m_szToken, SVC_MAX_TOKEN));
}

// Uses the base path instead of the token buffer, so the stored token survives this scan.
void* CServices::OnScanPath(MSGS_SvcScanPath* r) {
  return RtnBool(svc::ScanPath(r->cursor, r->out, r->stop, m_szBasePath));
}

// count is 2 or 3 and r->out must have room for that many values. The answer is the number
// ScanPoint returns, not a bool; a null out gives 0 with the cursor unmoved.
void* CServices::OnScanPoint(MSGS_SvcScanPoint2* r, uint32_t count) {
  return RtnU32(r->out ? svc::ScanPoint(r->cursor, r->out, count, r->stop) : 0);
}

void* CServices::MsgTokens(MSGID idMsg, MPPTR mp, bool* handled) {
  using namespace svc;
  *handled = true;
  switch (idMsg) {
    case MSG_SvcScanInt: {
      auto* r = Rec<MSGS_SvcScanInt>(mp);
      return RtnBool(ScanInt(r->cursor, r->out, r->stop));
    }
    case MSG_SvcScanInt64: {
      auto* r = Rec<MSGS_SvcScanInt64>(mp);
      return RtnBool(ScanInt64(r->cursor, r->out, r->stop));
    }
    case MSG_SvcScanDouble: {
      auto* r = Rec<MSGS_SvcScanDouble>(mp);
      return RtnBool(ScanDouble(r->cursor, r->out, r->stop));
    }
    case MSG_SvcScanToken: {
      auto* r = Rec<MSGS_SvcScanToken>(mp);
      // The token goes to the caller's buffer, which must hold SVC_MAX_TOKEN units. m_szToken is
      // not updated, so MSG_SvcTokenStartsWith afterwards still tests an older token.
      return RtnBool(ScanToken(r->cursor, r->out, SVC_MAX_TOKEN, r->stop));
    }
    case MSG_SvcScanQuoted: {
      auto* r = Rec<MSGS_SvcScanQuoted>(mp);
      return RtnBool(ScanQuoted(r->cursor, r->out, SVC_MAX_TOKEN, r->stop));
    }
    case MSG_SvcScanKeyword:
      return OnScanKeyword(Rec<MSGS_SvcScanKeyword>(mp));
    case MSG_SvcScanBool:
      return OnScanBool(Rec<MSGS_SvcScanBool>(mp));
    case MSG_SvcSkipToken:
      return OnSkipToken(Rec<MSGS_SvcSkipToken>(mp));
    case MSG_SvcTokenStartsWith:
      return OnTokenStartsWith(MPARMPTR(const char16_t*));
    case MSG_SvcScanCtrlLoc:
      return OnScanCtrlLoc(Rec<MSGS_SvcScanCtrlLoc>(mp));
    case MSG_SvcScanSide:
      return OnScanSide(Rec<MSGS_SvcScanSide>(mp));
    case MSG_SvcScanPath:
      return OnScanPath(Rec<MSGS_SvcScanPath>(mp));
    case MSG_SvcScanPoint2:
      return OnScanPoint(Rec<MSGS_SvcScanPoint2>(mp), 2);
    case MSG_SvcScanPoint3:
      // Shares the two-value handler, so the record for three values must stay convertible to
      // MSGS_SvcScanPoint2.
      return OnScanPoint(Rec<MSGS_SvcScanPoint3>(mp), 3);
    case MSG_SvcSkipSpace:
      // Takes the address of the cursor directly, without a record around it.
      return RtnBool(SkipSpace(MPARMPTR(const char16_t**)));
    case MSG_SvcScanIPv4: {
      auto* r = Rec<MSGS_SvcScanIPv4>(mp);
      return RtnBool(ScanIPv4(r->cursor, r->out, r->stop));
    }
    case MSG_SvcScanAngle:
    case MSG_SvcScanAngleAlt: {
      auto* r = Rec<MSGS_SvcScanAngle>(mp);
      return RtnBool(ScanAngle(r->cursor, r->out, r->stop));
    }
  }
  *handled = false;
  return nullptr;
}
