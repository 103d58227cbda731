// The services object: construction, registration and dispatch. Messages
// that need no state of the object answer straight from their helpers.
#include "services/svc/Services.h"

#include <new>

#include "services/svc/Date.h"
#include "services/svc/Path.h"
#include "services/svc/SvcFiles.h"
#include "services/text/SvcText.h"
#include "services/svc/Token.h"
#include "tarnc/GlobalPtrs.h"

namespace {

template <class T>
T* Rec(MPPTR mp) {
  return reinterpret_cast<T*>(mp);
}

void* Ptr(const void* p) { return const_cast<void*>(p); }

}  // namespace

CServices* CServices::Make() { return new (std::nothrow) CServices; }

CServices::~CServices() {
  if (pgp[hServices] == this) pgp[hServices] = nullptr;
}

IServices* MakeCServices() {
  CServices* s = CServices::Make();
  if (s) pgp[hServices] = s;
  return s;
}

void* CServices::Msg(MSGDISPATCH) {
  using namespace svc;
  switch (idMsg) {
    // Paths.
    case MSG_SvcExpandPath:
      return OnExpandPath(Rec<MSGS_SvcExpandPath>(mp));
    case MSG_SvcFindExt:
      return Ptr(FindExt(MPARMPTR(const char16_t*)));
    case MSG_SvcFindFileName:
      return Ptr(FindFileName(MPARMPTR(const char16_t*)));
    case MSG_SvcStripFileName:
      return OnStripFileName(MPARMPTR(char16_t*));
    case MSG_SvcMakeAppPath:
      return OnMakeAppPath(Rec<MSGS_SvcMakeAppPath>(mp));
    case MSG_SvcNormPath:
      NormPath(MPARMPTR(char16_t*));
      return IM_RTN_NOTHING;
    case MSG_SvcProgramFile:
      return OnProgramFile(Rec<MSGS_SvcProgramFile>(mp));
    case MSG_SvcSetExt:
      return OnSetExt(Rec<MSGS_SvcSetExt>(mp));
    case MSG_SvcMatchAny:
      return RtnBool(MatchAny(Rec<MSGS_SvcMatchAny>(mp)->masks, Rec<MSGS_SvcMatchAny>(mp)->name));
    case MSG_SvcSamePath:
      return RtnBool(SamePath(Rec<MSGS_SvcSamePath>(mp)->a, Rec<MSGS_SvcSamePath>(mp)->b));
    case MSG_SvcMakeRelPath:
      return OnMakeRelPath(Rec<MSGS_SvcMakeRelPath>(mp));
    case MSG_SvcFileKind:
      return RtnU32(FileKind(MPARMPTR(const char16_t*)));
    case MSG_SvcSetBasePathA:
      return OnSetBasePathA(MPARMPTR(const char*));
    case MSG_SvcSetBasePath:
      return OnSetBasePath(MPARMPTR(const char16_t*));

    // Text and lists.
    case MSG_SvcStrLen:
      return RtnU32(StrLen(MPARMPTR(const char16_t*)));
    case MSG_SvcStrLenA:
      return RtnU32(StrLenA(MPARMPTR(const char*)));
    case MSG_SvcStrCopy:
      return StrCopy(Rec<MSGS_SvcStrCopy>(mp)->dst, Rec<MSGS_SvcStrCopy>(mp)->src);
    case MSG_SvcStrCopyA:
      return StrCopyA(Rec<MSGS_SvcStrCopyA>(mp)->dst, Rec<MSGS_SvcStrCopyA>(mp)->src);
    case MSG_SvcStrCopyN:
      return OnStrCopyN(Rec<MSGS_SvcStrCopyN>(mp));
    case MSG_SvcStrCopyTo: {
      auto* r = Rec<MSGS_SvcStrCopyTo>(mp);
      return RtnU32(StrCopyTo(r->dst, r->src, r->stop));
    }
    case MSG_SvcStrCat:
      return OnStrCat(Rec<MSGS_SvcStrCat>(mp));
    case MSG_SvcSubStr:
      return OnSubStr(Rec<MSGS_SvcSubStr>(mp));
    case MSG_SvcNextLine:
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
      return RtnInt(StrICmp(Rec<MSGS_SvcStrICmp>(mp)->a, Rec<MSGS_SvcStrICmp>(mp)->b));
    case MSG_SvcStrCmp:
      return RtnInt(StrCmp(Rec<MSGS_SvcStrCmp>(mp)->a, Rec<MSGS_SvcStrCmp>(mp)->b));
    case MSG_SvcStrNICmp: {
      auto* r = Rec<MSGS_SvcStrNICmp>(mp);
      return RtnInt(StrNICmp(r->a, r->b, r->n));
    }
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
      return RtnBool(MatchPrefix(r->prefix, r->text, r->offset));
    }
    case MSG_SvcFindWildA: {
      auto* r = Rec<MSGS_SvcFindWildA>(mp);
      return Ptr(FindWildA(r->text, r->length, r->pattern, r->patternLength));
    }
    case MSG_SvcMultiStrCopy:
      return OnMultiStrCopy(Rec<MSGS_SvcMultiStrCopy>(mp));
    case MSG_SvcMultiStrNth:
      return Ptr(MultiStrNth(Rec<MSGS_SvcMultiStrNth>(mp)->list, Rec<MSGS_SvcMultiStrNth>(mp)->n));
    case MSG_SvcMultiStrFind:
      return RtnU32(MultiStrFind(Rec<MSGS_SvcMultiStrFind>(mp)->list, Rec<MSGS_SvcMultiStrFind>(mp)->text));
    case MSG_SvcMultiStrAppend:
      return RtnU32(MultiStrAppend(Rec<MSGS_SvcMultiStrAppend>(mp)->list, Rec<MSGS_SvcMultiStrAppend>(mp)->text));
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

    // Tokenizer.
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
      return OnScanPoint(Rec<MSGS_SvcScanPoint3>(mp), 3);
    case MSG_SvcSkipSpace:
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

    // Value writers.
    case MSG_SvcPutInt:
      return OnPutInt64(Rec<MSGS_SvcPutInt>(mp)->cursor, Rec<MSGS_SvcPutInt>(mp)->value);
    case MSG_SvcPutInt64:
      return OnPutInt64(Rec<MSGS_SvcPutInt64>(mp)->cursor, Rec<MSGS_SvcPutInt64>(mp)->value);
    case MSG_SvcPutUInt:
      return OnPutUInt64(Rec<MSGS_SvcPutUInt>(mp)->cursor, Rec<MSGS_SvcPutUInt>(mp)->value);
    case MSG_SvcPutUInt64:
      return OnPutUInt64(Rec<MSGS_SvcPutUInt64>(mp)->cursor, Rec<MSGS_SvcPutUInt64>(mp)->value);
    case MSG_SvcPutHexBare:
      return OnPutHexBare(Rec<MSGS_SvcPutHexBare>(mp));
    case MSG_SvcPutHex: {
      auto* r = Rec<MSGS_SvcPutHex>(mp);
      return OnPutHex(r->cursor, r->value, r->width);
    }
    case MSG_SvcPutHex64: {
      auto* r = Rec<MSGS_SvcPutHex64>(mp);
      return OnPutHex(r->cursor, r->value, r->width);
    }
    case MSG_SvcPutDouble:
      return OnPutDouble(Rec<MSGS_SvcPutDouble>(mp)->cursor, Rec<MSGS_SvcPutDouble>(mp)->value, 0, -1);
    case MSG_SvcPutDoubleFmt: {
      auto* r = Rec<MSGS_SvcPutDoubleFmt>(mp);
      return OnPutDouble(r->cursor, r->value, r->width, r->precision);
    }
    case MSG_SvcPutPoint2:
      return OnPutPoint(Rec<MSGS_SvcPutPoint2>(mp)->cursor, Rec<MSGS_SvcPutPoint2>(mp)->value, 2);
    case MSG_SvcPutPoint3:
      return OnPutPoint(Rec<MSGS_SvcPutPoint3>(mp)->cursor, Rec<MSGS_SvcPutPoint3>(mp)->value, 3);
    case MSG_SvcPutIPv4:
      return OnPutIPv4(Rec<MSGS_SvcPutIPv4>(mp));
    case MSG_SvcPutAngle:
    case MSG_SvcPutAngleAlt:
      return OnPutAngle(Rec<MSGS_SvcPutAngle>(mp));
    case MSG_SvcPutDate:
      return OnPutDate(Rec<MSGS_SvcPutDate>(mp), DateText);
    case MSG_SvcPutTime:
      return OnPutDate(Rec<MSGS_SvcPutDate>(mp), TimeText);
    case MSG_SvcPutDateTime:
      return OnPutDate(Rec<MSGS_SvcPutDate>(mp), DateTimeText);
    case MSG_SvcPutTwoDigits:
      return OnPutTwoDigits(Rec<MSGS_SvcPutTwoDigits>(mp));

    // Date and time.
    case MSG_SvcDateText:
      return OnTimeText(Rec<MSGS_SvcDateText>(mp), DateText);
    case MSG_SvcTimeText:
      return OnTimeText(Rec<MSGS_SvcDateText>(mp), TimeText);
    case MSG_SvcDateTimeText:
      return OnTimeText(Rec<MSGS_SvcDateText>(mp), DateTimeText);
    case MSG_SvcTimeToDate:
      return OnTimeToDate(Rec<MSGS_SvcTimeToDate>(mp));
    case MSG_SvcDateToTime:
      return OnDateToTime(Rec<MSGS_SvcDateToTime>(mp));
    case MSG_SvcTimeUnit:
      return OnTimeUnit(Rec<MSGS_SvcTimeUnit>(mp));
    case MSG_SvcDayName:
      return OnDayName(Rec<MSGS_SvcDayName>(mp));
    case MSG_SvcMonthName:
      return OnMonthName(Rec<MSGS_SvcMonthName>(mp));
    case MSG_SvcYearText:
      return OnYearText(Rec<MSGS_SvcYearText>(mp));
    case MSG_SvcAddYears:
    case MSG_SvcAddMonths:
    case MSG_SvcAddDays:
    case MSG_SvcAddHours:
    case MSG_SvcAddMinutes:
    case MSG_SvcAddSeconds:
      return OnAddTime(Rec<MSGS_SvcAddTime>(mp), idMsg);
    case MSG_SvcTruncToDay:
    case MSG_SvcLocalToUtc:
    case MSG_SvcUtcToLocal:
      return OnTimeInPlace(MPARMPTR(int64_t*), idMsg);

    // Files, text files and encodings.
    case MSG_SvcReadFile:
      return OnReadFile(Rec<MSGS_SvcReadFile>(mp));
    case MSG_SvcWriteFile:
      return OnWriteFile(Rec<MSGS_SvcWriteFile>(mp));
    case MSG_SvcCopyFile:
      return OnCopyFile(Rec<MSGS_SvcCopyFile>(mp));
    case MSG_SvcTextToStr:
      return TextToStr(MPARMPTR(const uint8_t*));
    case MSG_SvcReadTextFile:
      return OnReadTextFile(MPARMPTR(const char16_t*));
    case MSG_SvcWriteTextFile:
      return OnWriteTextFile(Rec<MSGS_SvcWriteTextFile>(mp));
    case MSG_SvcReplace:
      return OnReplace(Rec<MSGS_SvcReplace>(mp));
    case MSG_SvcStrToUtf8:
      return StrToUtf8(MPARMPTR(IStr*));
    case MSG_SvcUtf8ArrayToStr:
      return Utf8ArrayToStr(MPARMPTR(IArray*));
    case MSG_SvcUtf8ToStr:
      return OnUtf8ToStr(Rec<MSGS_SvcUtf8ToStr>(mp));
    case MSG_SvcToUtf8Buf:
      return OnToUtf8Buf(Rec<MSGS_SvcToUtf8Buf>(mp));
    case MSG_SvcFromUtf8Buf:
      return OnFromUtf8Buf(Rec<MSGS_SvcFromUtf8Buf>(mp));
    case MSG_SvcHexDump:
      return OnHexDump(Rec<MSGS_SvcHexDump>(mp));
    case MSG_SvcDeleteTree:
      return OnDeleteTree(MPARMPTR(const char16_t*));
    case MSG_SvcDeleteTreeItem:
      return OnDeleteTreeItem(Rec<MSGS_SvcDeleteTreeItem>(mp));

    default:
      return IM_RTN_IGNORED;
  }
}
