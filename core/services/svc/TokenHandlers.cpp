// The services object's scanners that keep their token in the object.
#include "services/svc/Services.h"
#include "services/text/SvcText.h"
#include "services/svc/Token.h"

// A word that is not in the list still stays in m_szToken, so OnTokenStartsWith can test it before
// another scan overwrites it.
void* CServices::OnScanKeyword(MSGS_SvcScanKeyword* r) {
  return RtnBool(svc::ScanKeyword(r->cursor, r->index, r->stop, r->list, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnScanBool(MSGS_SvcScanBool* r) {
  return RtnBool(svc::ScanBool(r->cursor, r->out, r->stop, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnSkipToken(MSGS_SvcSkipToken* r) {
  m_szToken[0] = 0;
  return RtnBool(svc::SkipToken(r->cursor, r->stop, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnTokenStartsWith(const char16_t* text) { return RtnBool(svc::MatchPrefix(text, m_szToken, 0)); }

void* CServices::OnScanCtrlLoc(MSGS_SvcScanCtrlLoc* r) {
  // ScanCtrlLoc writes through out without a test, so a null one is turned away here, before the
  // cursor or the token changes.
  return RtnBool(r->out && svc::ScanCtrlLoc(r->cursor, r->out, r->stop, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnScanSide(MSGS_SvcScanSide* r) {
  return RtnBool(svc::ScanSide(r->cursor, r->out, r->stop, m_szToken, SVC_MAX_TOKEN));
}

void* CServices::OnScanPath(MSGS_SvcScanPath* r) {
  // The path goes straight to the caller's buffer; the token kept from an earlier scan survives.
  return RtnBool(svc::ScanPath(r->cursor, r->out, r->stop, m_szBasePath));
}

void* CServices::OnScanPoint(MSGS_SvcScanPoint2* r, uint32_t count) {
  // Answers the number of values read, not just success.
  return RtnU32(r->out ? svc::ScanPoint(r->cursor, r->out, count, r->stop) : 0);
}
