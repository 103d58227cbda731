// Template lines of the display controls: head, a quoted text or path, and
// (except the group box) a flag token. A line that lacks a field makes
// nothing.
#include "controls/LabelImpl.h"
#include "tarnw/MakeMgr.h"

bool ScanFlagToken(IServices* svc, const char16_t** p, const char16_t* const* words, uint32_t count,
                   uint32_t* bits) {
  if (!svc->SvcSkipToken(p, nullptr)) return false;
  uint32_t b = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (svc->SvcTokenStartsWith(words[i])) b |= 1u << i;
  *bits = b;
  return true;
}

namespace {

// The head and the quoted field every line starts with.
struct LBLLINE {
  int32_t id = 0;
  CTRLLOC loc{};
  char16_t text[SVC_MAX_TOKEN] = {};
  uint32_t flags = 0;
};

// Reads the line; words null means no flag token is read. The cursor moves
// on only when make answers a control.
template <class Make>
IControl* FromTemplate(const char16_t** cursor, IControl** parent, const char16_t* const* words,
                       uint32_t count, Make make) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  LBLLINE l;
  if (!MakeScanHead(&p, &l.id, &l.loc) || !svc->SvcScanQuoted(&p, l.text, nullptr)) return nullptr;
  if (words && !ScanFlagToken(svc, &p, words, count, &l.flags)) return nullptr;
  IControl* c = make(parent ? *parent : nullptr, l);
  if (c) *cursor = p;
  return c;
}

constexpr const char16_t* kLabelWords[] = {u"GROUP", u"FRAME", u"WRAP"};
constexpr const char16_t* kLabel2Words[] = {u"FRAME", u"WRAP"};
constexpr const char16_t* kIconWords[] = {u"SWITCH"};
constexpr const char16_t* kImageWords[] = {u"FRAME", u"ROUNDED"};

uint32_t Id(const LBLLINE& l) { return static_cast<uint32_t>(l.id); }

}  // namespace

IControl* MakeLabelFromTemplate(const char16_t** cursor, IControl** parent) {
  return FromTemplate(cursor, parent, kLabelWords, 3, [](IControl* owner, const LBLLINE& l) {
    return MakeLabelCtl(owner, Id(l), &l.loc, l.text, l.flags & 1, l.flags & 2, l.flags & 4);
  });
}

IControl* MakeLabel2FromTemplate(const char16_t** cursor, IControl** parent) {
  return FromTemplate(cursor, parent, kLabel2Words, 2, [](IControl* owner, const LBLLINE& l) {
    return MakeLabelCtl2(owner, Id(l), &l.loc, l.text, l.flags & 1, l.flags & 2);
  });
}

IControl* MakeGroupBoxFromTemplate(const char16_t** cursor, IControl** parent) {
  return FromTemplate(cursor, parent, nullptr, 0, [](IControl* owner, const LBLLINE& l) {
    return MakeGroupBox(owner, Id(l), &l.loc, l.text);
  });
}

IControl* MakeIconFromTemplate(const char16_t** cursor, IControl** parent) {
  return FromTemplate(cursor, parent, kIconWords, 1, [](IControl* owner, const LBLLINE& l) {
    return MakeIconCtl(owner, Id(l), &l.loc, l.text, l.flags & 1);
  });
}

IControl* MakeImageFromTemplate(const char16_t** cursor, IControl** parent) {
  return FromTemplate(cursor, parent, kImageWords, 2, [](IControl* owner, const LBLLINE& l) {
    return MakeImageCtl(owner, Id(l), &l.loc, l.text, l.flags & 1, l.flags & 2);
  });
}
