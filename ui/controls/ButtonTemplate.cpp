// Template lines of the four buttons. A line that lacks a field makes
// nothing; whatever follows the flags token is not read.
#include "controls/ButtonImpl.h"
#include "tarnw/MakeMgr.h"

namespace {

constexpr const char16_t* kKindWords = u"BTN3D\0SWITCH\0TRAY\0CHECKBOX\0RADIOBTN\0NOFRAME\0FLAT\0";

// The fields every button line shares, read in order.
struct BTNLINE {
  int32_t id = 0;
  CTRLLOC loc{};
  char16_t caption[SVC_MAX_TOKEN] = {};
  char16_t caption2[SVC_MAX_TOKEN] = {};
  bool endDlg = false, dflt = false;
};

bool ScanFlags(IServices* svc, const char16_t** p, BTNLINE* line) {
  if (!svc->SvcSkipToken(p, nullptr)) return false;
  line->endDlg = svc->SvcTokenStartsWith(u"ENDDLG");
  line->dflt = svc->SvcTokenStartsWith(u"DEFAULT");
  return true;
}

IControl* Parent(IControl** parent) { return parent ? *parent : nullptr; }

}  // namespace

IControl* MakeButtonFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  BTNLINE l;
  int32_t kind = 0, value = 0;
  if (!MakeScanHead(&p, &l.id, &l.loc) || !svc->SvcScanKeyword(&p, &kind, nullptr, kKindWords))
    return nullptr;
  if (kind == BUTTONTYPE_RADIOBTN && !svc->SvcScanInt(&p, &value, nullptr)) return nullptr;
  if (!svc->SvcScanQuoted(&p, l.caption, nullptr) || !svc->SvcScanQuoted(&p, l.caption2, nullptr) ||
      !ScanFlags(svc, &p, &l))
    return nullptr;
  IButtonCtl* b =
      MakeButtonCtl(Parent(parent), static_cast<uint32_t>(l.id), &l.loc, static_cast<BUTTONTYPE>(kind), value,
                    l.caption, l.caption2, l.endDlg, l.dflt);
  if (b) *cursor = p;
  return b;
}

namespace {

// The line of a check box and of a push button: head, caption, flags. The
// cursor moves on only when the button was made.
template <class Make>
IControl* MakeCaptionedFromTemplate(const char16_t** cursor, IControl** parent, Make make) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  BTNLINE l;
  if (!MakeScanHead(&p, &l.id, &l.loc) || !svc->SvcScanQuoted(&p, l.caption, nullptr) ||
      !ScanFlags(svc, &p, &l))
    return nullptr;
  IButtonCtl* b = make(Parent(parent), l);
  if (b) *cursor = p;
  return b;
}

}  // namespace

IControl* MakeCheckBoxFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeCaptionedFromTemplate(cursor, parent, [](IControl* owner, const BTNLINE& l) {
    return MakeCheckBox(owner, static_cast<uint32_t>(l.id), &l.loc, l.endDlg, l.dflt, l.caption);
  });
}

IControl* MakePushButtonFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeCaptionedFromTemplate(cursor, parent, [](IControl* owner, const BTNLINE& l) {
    return MakePushButton(owner, static_cast<uint32_t>(l.id), &l.loc, l.caption, l.endDlg, l.dflt);
  });
}

IControl* MakeRadioBtnFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  BTNLINE l;
  int32_t value = 0;
  // The second quoted string is read and not used.
  if (!MakeScanHead(&p, &l.id, &l.loc) || !svc->SvcScanInt(&p, &value, nullptr) ||
      !svc->SvcScanQuoted(&p, l.caption, nullptr) || !svc->SvcScanQuoted(&p, l.caption2, nullptr) ||
      !ScanFlags(svc, &p, &l))
    return nullptr;
  IButtonCtl* b =
      MakeRadioButton(Parent(parent), static_cast<uint32_t>(l.id), &l.loc, value, l.endDlg, l.dflt);
  if (!b) return nullptr;
  b->BtnSetText(l.caption);
  *cursor = p;
  return b;
}
