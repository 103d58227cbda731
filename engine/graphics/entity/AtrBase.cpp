// What every attribute shares: the record frame, copying, listing, the
// metadata header, and the bounded reading of records and legacy chunks.
#include <cstdarg>
#include <cstring>
#include <string_view>

#include "graphics/entity/EntityImpl.h"

namespace entimpl {

// Gives attributes their common behaviour: byte writers and a text reader, a formatter for list
// lines, and the CAtrBase message handlers. Msg routes each message to a handler, which leaves the
// parts that differ to class methods such as WriteBody, ReadBody, MakeCopy and ListLine. Writing
// puts a frame before the body and fills in the length last; reading checks that frame before
// ReadBody sees a byte. Text is stored as 16-bit units ending in zero, so ScanText reads back what
// PutText wrote, and it leaves its output untouched when the scan fails.
bool ScanText(CBDScan& scan, std::u16string* out) {
  std::u16string text;
  for (;;) {
    const uint16_t c = scan.Read16();
    if (scan.Failed()) return false;
    if (c == 0) break;
    text.push_back(static_cast<char16_t>(c));
  }
  *out = std::move(text);
  return true;
}

void PutU8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
// Stores the low byte first whatever the machine's own byte order: 0x1234 becomes 34 12.
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutDouble(std::vector<uint8_t>& b, double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
// A null string still writes the terminator, so a reader finds an empty text here and the fields
// after it stay in step.
void PutText(std::vector<uint8_t>& b, IStr* s) {
  const char16_t* t = s ? s->StrPtr() : nullptr;
  if (t)
    for (; *t; ++t) PutU16(b, static_cast<uint16_t>(*t));
  PutU16(b, 0);
}

std::u16string TextOf(IStr* s) {
  const char16_t* t = s ? s->StrPtr() : nullptr;
  return t ? std::u16string(t) : std::u16string();
}

// The longest any one argument may grow to when it is formatted: texts by
// their length, numbers and points by a fixed allowance.
void AppendListLine(IStr* out, uint32_t rscId, const char16_t* fallback, const char16_t* types, ...) {
  if (!out) return;
  // A stored format without a placeholder would drop the arguments.
  const char16_t* format = RscTextOr(rscId, fallback);
  if (std::u16string_view(format).find(u"%1") == std::u16string_view::npos) format = fallback;
  // SvcStFormat writes without a bound, so the buffer is sized for the
  // worst case: every placeholder of the format expanded to the longest
  // argument.
  size_t longest = 128;
  va_list ap;
  va_start(ap, types);
  for (const char16_t* t = types; *t; ++t) {
    switch (*t) {
      case u's': {
        const char16_t* s = va_arg(ap, const char16_t*);
        size_t n = 0;
        if (s)
          while (s[n]) ++n;
        if (n + 16 > longest) longest = n + 16;
        break;
      }
      // The value is read only to move the list on. Without this step a later text would be
      // fetched from the wrong argument.
      case u'i':
        (void)va_arg(ap, int);
        break;
      case u'z':
        (void)va_arg(ap, GPOINT3D*);
        break;
    }
  }
  va_end(ap);
  size_t flen = 0;
  while (format[flen]) ++flen;
  // Every format character is given room for a whole argument: a 20-character format with longest
  // at 216 gets 21 * 217 = 4557 units.
  std::u16string buf((flen + 1) * (longest + 1), u'\0');
  // The arguments are handed on by their real types.
  va_start(ap, types);
  // Each argument lands in the slot of its position in types, so for "iiszz" the text is args[2]
  // and the points are pts[3] and pts[4].
  const char16_t* args[8] = {};
  int32_t ints[8] = {};
  GPOINT3D* pts[8] = {};
  int n = 0;
  for (const char16_t* t = types; *t && n < 8; ++t, ++n) {
    if (*t == u's') args[n] = va_arg(ap, const char16_t*);
    if (*t == u'i') ints[n] = va_arg(ap, int);
    if (*t == u'z') pts[n] = va_arg(ap, GPOINT3D*);
  }
  va_end(ap);
  // A variable argument call can't be put together at run time, so each signature has its own
  // branch. A signature without one leaves the buffer empty, and the line is lost; add a branch
  // before using a new one.
  const std::u16string sig(types);
  if (sig == u"s")
    SvcStFormat(buf.data(), types, format, args[0]);
  else if (sig == u"i")
    SvcStFormat(buf.data(), types, format, ints[0]);
  else if (sig == u"ss")
    SvcStFormat(buf.data(), types, format, args[0], args[1]);
  else if (sig == u"sss")
    SvcStFormat(buf.data(), types, format, args[0], args[1], args[2]);
  else if (sig == u"sii")
    SvcStFormat(buf.data(), types, format, args[0], ints[1], ints[2]);
  else if (sig == u"iiszz")
    SvcStFormat(buf.data(), types, format, ints[0], ints[1], args[2], pts[3], pts[4]);
  out->StrAppend(buf.c_str());
}

const char16_t* RscLabel(uint32_t id, const char16_t* fallback) { return RscTextOr(id, fallback); }

CAtrBase::CAtrBase(IEntity* owner, uint32_t type) : CDbObject(owner, 0) {
  m_nAtrType = type;
  IDbObject* self = this;
  self->DbSetUndoable(true);
}

IMObject* CAtrBase::OwnerDoc() {
  return m_pParent ? static_cast<IMObject*>(m_pParent->Msg(MSG_EntGetDoc, 0)) : nullptr;
}

void* CAtrBase::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(ATR_OTYPE);
    case MSG_EntFrameSize:
      return RtnU32(0);
    case MSG_EntGetDoc:
      return OwnerDoc();
    case MSG_EntClassLabel:
      return const_cast<char16_t*>(ClassLabel());
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    case MSG_AtrLoadRec:
      return OnLoadRec(MPARMPTR(const MSGS_AtrLoadRec*));
    case MSG_AtrKindName:
      return const_cast<char16_t*>(KindName());
    case MSG_DocFileReadBody:
      return OnReadRecord(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteRecord(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return OnBodySize();
  }
  MSGFWDBASE(CDbObject);
}

void* CAtrBase::OnListText(IStr* out) {
  ListLine(out);
  return IM_RTN_NOTHING;
}

// Without a requested parent the copy goes to the present owner. The source is erased only after
// the copy exists, so a failed copy loses nothing.
void* CAtrBase::OnCopy(const MSGS_EntCopy* r) {
  IEntity* parent = (r && r->parent) ? r->parent : Owner();
  CAtrBase* copy = MakeCopy(parent);
  if (!copy) return nullptr;
  IDbObject* c = copy;
  c->DbSetUndoable(true);
  if (r && r->eraseSource) {
    IDbObject* self = this;
    self->DbErase(true);
  }
  return static_cast<IMObject*>(copy);
}

void CAtrBase::Report(MDPARM* p, IMetadata* svc, const char16_t* name, void* value, int32_t type,
                      int32_t flags, const char16_t* names, const int32_t* values, const char16_t* label) {
  MDPARM f{p->ctx, name, value, type, names, values, label, flags};
  svc->MDMReportField(&f);
}

void* CAtrBase::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r || !r->svc) return IM_RTN_NOTHING;
  MDPARM p{r->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
  // When the header carries the object, this slot holds the attribute's own pointer and not a list
  // of names.
  const char16_t* names =
      HeaderCarriesObject() ? reinterpret_cast<const char16_t*>(static_cast<IMObject*>(this)) : nullptr;
  Report(&p, r->svc, HeaderName(), const_cast<char16_t*>(HeaderValue()), ENTDATA_WCHARZ, HeaderFlags(), names,
         nullptr, HeaderLabel());
  // The fields are reported one level below the header. The level must be lowered again by the
  // same amount, or whatever is reported next would appear nested too.
  if (r->ctx) ++r->ctx->nesting;
  ReportInner(&p, r->svc);
  if (r->ctx) --r->ctx->nesting;
  return IM_RTN_NOTHING;
}

// The record: the frame (length, type 254, attribute type, object id) and
// the body, all inside the record's length, which itself lies inside what
// the reader holds.
void* CAtrBase::OnReadRecord(const MSGS_DocFileReadBody* r) {
  if (!r || !r->cursor) return RtnBool(false);
  // With a size of zero, the record's own first four bytes supply the size.
  size_t avail = r->size;
  if (avail == 0) {
    CBDScan head(r->cursor, 4);
    avail = head.Read32();
  }
  CBDScan all(r->cursor, avail);
  const uint32_t length = all.Read32();
  const uint16_t recType = all.Read16();
  const uint16_t kind = all.Read16();
  const uint32_t id = all.Read32();
  // The length counts the frame as well, so a record exactly ATR_FRAME_SIZE long has an empty
  // body. The kind must match because each class reads its own body layout.
  if (all.Failed() || length < ATR_FRAME_SIZE || length > avail || recType != ATR_RECTYPE ||
      kind != m_nAtrType)
    return RtnBool(false);
  // This scan ends where the record ends, even if the reader holds more, so ReadBody cannot run
  // into the record that follows.
  CBDScan body(r->cursor + ATR_FRAME_SIZE, length - ATR_FRAME_SIZE);
  if (!ReadBody(body)) return RtnBool(false);
  // Taken over last, so a refused body leaves the old id in place.
  m_nId = id;
  return RtnBool(true);
}

void* CAtrBase::OnLoadRec(const MSGS_AtrLoadRec* r) {
  if (!r || !r->data) return RtnBool(false);
  CBDScan scan(r->data, r->size);
  return RtnBool(ReadLegacy(scan));
}

// Measures by writing the body into a scratch vector, which keeps the size in step with
// OnWriteRecord as long as the attribute isn't changed between the two calls.
void* CAtrBase::OnBodySize() {
  std::vector<uint8_t> body;
  WriteBody(body);
  return RtnU32(static_cast<uint32_t>(ATR_FRAME_SIZE + body.size()));
}

// The caller provides room for the size OnBodySize reports. The result points just past the
// record, so records can be written one after another.
void* CAtrBase::OnWriteRecord(const MSGS_DocFileWriteBody* r) {
  if (!r || !r->cursor) return nullptr;
  std::vector<uint8_t> rec;
  // Holds the place of the length, which is known only once the body is written. The frame takes 4
  // + 2 + 2 + 4 = 12 bytes, so an 8-byte body gives a length of 20.
  PutU32(rec, 0);
  PutU16(rec, ATR_RECTYPE);
  PutU16(rec, static_cast<uint16_t>(m_nAtrType));
  PutU32(rec, m_nId);
  WriteBody(rec);
  const uint32_t length = static_cast<uint32_t>(rec.size());
  for (int i = 0; i < 4; ++i) rec[i] = static_cast<uint8_t>(length >> (8 * i));
  std::memcpy(r->cursor, rec.data(), rec.size());
  return r->cursor + rec.size();
}

}  // namespace entimpl
