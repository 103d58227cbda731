// The services object's plain-text and list messages; the handlers that
// answer nothing.
#include "services/svc/ServicesImpl.h"
#include "services/text/SvcTextImpl.h"

// The five handlers up to OnAppendDigits check neither the record nor its pointers. Apart from the
// counts some of them pass on, they carry no size for dst, so the caller must provide enough room.
void* CServices::OnStrCopyN(MSGS_SvcStrCopyN* r) {
  svc::StrCopyN(r->dst, r->src, r->n);
  return IM_RTN_NOTHING;
}

// The room needed in dst is for the text it already holds, the added text and one terminator.
void* CServices::OnStrCat(MSGS_SvcStrCat* r) {
  svc::StrCat(r->dst, r->src);
  return IM_RTN_NOTHING;
}

void* CServices::OnSubStr(MSGS_SvcSubStr* r) {
  svc::SubStr(r->dst, r->src, r->start, r->count);
  return IM_RTN_NOTHING;
}

void* CServices::OnMultiStrCopy(MSGS_SvcMultiStrCopy* r) {
  svc::MultiStrCopy(r->dst, r->list);
  return IM_RTN_NOTHING;
}

void* CServices::OnAppendDigits(MSGS_SvcAppendDigits* r) {
  svc::AppendDigits(r->dst, r->prefix, r->value, r->count);
  return IM_RTN_NOTHING;
}

// The unqualified calls below reach the svc helpers through the using directive. A CServices
// member with the same name would hide its helper, which the On prefix of the handlers avoids.
void* CServices::MsgText(MSGID idMsg, MPPTR mp, bool* handled) {
  using namespace svc;
  *handled = true;
  switch (idMsg) {
    // Numbers travel back inside the pointer-sized answer: RtnU32 for counts and positions, RtnInt
    // for signed results, RtnBool for yes or no.
    case MSG_SvcStrLen:
      return RtnU32(StrLen(MPARMPTR(const char16_t*)));
    case MSG_SvcStrLenA:
      return RtnU32(StrLenA(MPARMPTR(const char*)));
    case MSG_SvcStrCopy:
      // The pointer StrCopy returns is passed on as the answer, unlike the copies that go through
      // a handler and answer IM_RTN_NOTHING.
      return StrCopy(Rec<MSGS_SvcStrCopy>(mp)->dst, Rec<MSGS_SvcStrCopy>(mp)->src);
    case MSG_SvcStrCopyA:
      return StrCopyA(Rec<MSGS_SvcStrCopyA>(mp)->dst, Rec<MSGS_SvcStrCopyA>(mp)->src);
    case MSG_SvcStrCopyN:
      return OnStrCopyN(Rec<MSGS_SvcStrCopyN>(mp));
    // The braces are needed wherever a case declares r: without them the later case labels would
    // jump past its initialization, which C++ rejects.
    case MSG_SvcStrCopyTo: {
      auto* r = Rec<MSGS_SvcStrCopyTo>(mp);
      return RtnU32(StrCopyTo(r->dst, r->src, r->stop));
    }
    case MSG_SvcStrCat:
      return OnStrCat(Rec<MSGS_SvcStrCat>(mp));
    case MSG_SvcSubStr:
      return OnSubStr(Rec<MSGS_SvcSubStr>(mp));
    case MSG_SvcNextLine:
      // The parameter is the address of the caller's text pointer, not the text, so the helper can
      // move the caller's position.
      return RtnU32(NextLine(MPARMPTR(const char16_t**)));
    case MSG_SvcCopyLine:
      return CopyLine(Rec<MSGS_SvcCopyLine>(mp)->dst, Rec<MSGS_SvcCopyLine>(mp)->src);
    case MSG_SvcWidenA: {
      auto* r = Rec<MSGS_SvcWidenA>(mp);
      return RtnU32(WidenA(r->dst, r->src, r->n));
    }
    case MSG_SvcNarrowW: {
      auto* r = Rec<MSGS_SvcNarrowW>(mp);
      return RtnU32(NarrowW(r->dst, r->src, r->n));
    }
    case MSG_SvcStrICmp:
      // A comparison can be negative, so its result goes through RtnInt rather than RtnU32.
      return RtnInt(StrICmp(Rec<MSGS_SvcStrICmp>(mp)->a, Rec<MSGS_SvcStrICmp>(mp)->b));
    case MSG_SvcStrCmp:
      return RtnInt(StrCmp(Rec<MSGS_SvcStrCmp>(mp)->a, Rec<MSGS_SvcStrCmp>(mp)->b));
    case MSG_SvcStrNICmp: {
      auto* r = Rec<MSGS_SvcStrNICmp>(mp);
      return RtnInt(StrNICmp(r->a, r->b, r->n));
    }
    // Both ids share one record layout and one comparison, so a change here affects senders of
    // either.
    case MSG_SvcStrICmpA:
    case MSG_SvcStrICmpAAlt:
      return RtnInt(StrICmpA(Rec<MSGS_SvcStrICmpA>(mp)->a, Rec<MSGS_SvcStrICmpA>(mp)->b));
    case MSG_SvcStrCmpA:
    case MSG_SvcStrCmpAAlt:
      return RtnInt(StrCmpA(Rec<MSGS_SvcStrCmpA>(mp)->a, Rec<MSGS_SvcStrCmpA>(mp)->b));
    case MSG_SvcStrNICmpA: {
      auto* r = Rec<MSGS_SvcStrNICmpA>(mp);
      return RtnInt(StrNICmpA(r->a, r->b, r->n));
    }
    case MSG_SvcStrFind: {
      auto* r = Rec<MSGS_SvcStrFind>(mp);
      // The needle comes before the text to be searched; both are text pointers, so swapping them
      // would still compile.
      return RtnU32(StrFind(r->needle, r->text, r->start));
    }
    case MSG_SvcMatchWild:
      return RtnBool(MatchWild(Rec<MSGS_SvcMatchWild>(mp)->pattern, Rec<MSGS_SvcMatchWild>(mp)->name));
    case MSG_SvcMatchWildA:
      return RtnBool(MatchWildA(Rec<MSGS_SvcMatchWildA>(mp)->pattern, Rec<MSGS_SvcMatchWildA>(mp)->name));
    case MSG_SvcHasWildcard:
      return RtnBool(HasWildcard(MPARMPTR(const char16_t*)));
    case MSG_SvcMatchPrefix: {
      auto* r = Rec<MSGS_SvcMatchPrefix>(mp);
      // The prefix comes first and the text second. OnTokenStartsWith relies on the same order
      // when it tests the stored token.
      return RtnBool(MatchPrefix(r->prefix, r->text, r->offset));
    }
    case MSG_SvcFindWildA: {
      auto* r = Rec<MSGS_SvcFindWildA>(mp);
      // Both lengths are passed along with the pointers, so the caller must keep them in step with
      // the text and the pattern.
      return Ptr(FindWildA(r->text, r->length, r->pattern, r->patternLength));
    }
    case MSG_SvcMultiStrCopy:
      return OnMultiStrCopy(Rec<MSGS_SvcMultiStrCopy>(mp));
    case MSG_SvcMultiStrNth:
      // The answer is a const pointer from the helper, cast by Ptr to fit the return type; nothing
      // is allocated here for the caller to free.
      return Ptr(MultiStrNth(Rec<MSGS_SvcMultiStrNth>(mp)->list, Rec<MSGS_SvcMultiStrNth>(mp)->n));
    case MSG_SvcMultiStrFind:
      return RtnU32(MultiStrFind(Rec<MSGS_SvcMultiStrFind>(mp)->list, Rec<MSGS_SvcMultiStrFind>(mp)->text));
    case MSG_SvcMultiStrAppend:
      return RtnU32(
          MultiStrAppend(Rec<MSGS_SvcMultiStrAppend>(mp)->list, Rec<MSGS_SvcMultiStrAppend>(mp)->text));
    case MSG_SvcMultiStrExtendLast: {
      auto* r = Rec<MSGS_SvcMultiStrExtendLast>(mp);
      return RtnU32(MultiStrExtendLast(r->list, r->text));
    }
    case MSG_SvcMultiStrNext:
      return Ptr(MultiStrNext(MPARMPTR(const char16_t*)));
    case MSG_SvcMultiStrCount:
      return RtnU32(MultiStrCount(MPARMPTR(const char16_t*)));
    case MSG_SvcMultiStrFindPrefix: {
      auto* r = Rec<MSGS_SvcMultiStrFindPrefix>(mp);
      // oddOnly arrives as a number and any nonzero value, not just 1, turns the restriction on.
      return RtnU32(MultiStrFindPrefix(r->list, r->prefix, r->oddOnly != 0));
    }
    case MSG_SvcMultiStrSize:
      return RtnU32(MultiStrSize(MPARMPTR(const char16_t*)));
    case MSG_SvcEnumText: {
      auto* r = Rec<MSGS_SvcEnumText>(mp);
      return Ptr(EnumText(r->value, r->values, r->names));
    }
    case MSG_SvcPtInRect: {
      auto* r = Rec<MSGS_SvcPtInRect>(mp);
      // The point is passed as separate x and y, while the two rectangle tests below take their
      // rectangles whole.
      return RtnBool(PtInRect(r->x, r->y, r->rect));
    }
    case MSG_SvcRectInRect:
      return RtnBool(RectInRect(Rec<MSGS_SvcRectInRect>(mp)->outer, Rec<MSGS_SvcRectInRect>(mp)->inner));
    case MSG_SvcRectsOverlap:
      return RtnBool(RectsOverlap(Rec<MSGS_SvcRectsOverlap>(mp)->a, Rec<MSGS_SvcRectsOverlap>(mp)->b));
    case MSG_SvcAtLineStart:
      return RtnBool(AtLineStart(Rec<MSGS_SvcAtLineStart>(mp)->start, Rec<MSGS_SvcAtLineStart>(mp)->pos));
    case MSG_SvcDigitCode:
      return RtnU32(DigitCode(Rec<MSGS_SvcDigitCode>(mp)->c, Rec<MSGS_SvcDigitCode>(mp)->value));
    case MSG_SvcAppendDigits:
      return OnAppendDigits(Rec<MSGS_SvcAppendDigits>(mp));
  }
  *handled = false;
  // CServices::Msg looks at *handled before it uses this value, so the null here is discarded and
  // the token family is asked next.
  return nullptr;
}
