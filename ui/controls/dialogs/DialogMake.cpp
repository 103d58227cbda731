// Making hosts: the template lines "DIALOG2" and "DIALOG", and the exported
// factories.
#include <new>

#include "controls/dialogs/DialogHostImpl.h"
#include "tarnw/MakeMgr.h"

namespace {

// Where the next "DIALOG2" host opens, when set.
bool g_hasNextPos = false;
// Meaningful only while g_hasNextPos is true; clearing the position leaves the old value here.
POINT g_nextPos{};

struct HOSTLINE {
  int32_t id = 0, w = 0, h = 0;
  char16_t title[SVC_MAX_TOKEN] = {};
  bool modal = true, embedded = false;
};

// Reads id, width, height, quoted title and one more token, in that order. It scans with a copy,
// so a line refused at any point leaves the caller's cursor where it was.
bool ScanHostLine(const char16_t** cursor, HOSTLINE* l) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return false;
  const char16_t* p = *cursor;
  if (!svc->SvcScanInt(&p, &l->id, nullptr) || !svc->SvcScanInt(&p, &l->w, nullptr) ||
      !svc->SvcScanInt(&p, &l->h, nullptr) || !svc->SvcScanQuoted(&p, l->title, nullptr) ||
      !svc->SvcSkipToken(&p, nullptr))
    return false;
  // A zero or negative size is refused before the cursor moves, so no host is made from it.
  if (l->w <= 0 || l->h <= 0) return false;
  // The two tests take no cursor: they rely on the token the service holds since SvcSkipToken, so
  // no other scan may come between. As one token is tested for both words, a line with EMBEDCTLS
  // there stays modal.
  l->modal = !svc->SvcTokenStartsWith(u"NONMODAL");
  l->embedded = svc->SvcTokenStartsWith(u"EMBEDCTLS");
  *cursor = p;
  return true;
}

// A host whose window could not be made is of no use.
template <class Host>
IDlgCtl* Keep(Host* host) {
  if (!host) return nullptr;
  // The host is released here, so callers that get null have nothing left to free.
  if (!host->Win()) {
    host->Release();
    return nullptr;
  }
  return static_cast<IDlgCtl*>(host->Ctl());
}

}  // namespace

// Sorts out what a template produced: a dialog is passed on, a window is closed, and any other
// object is released unless it has a parent, which is then left to hold it. Null therefore means
// the caller has nothing to clean up.
IDlgCtl* DlgHostOf(IMObject* first) {
  if (!first) return nullptr;
  const uint32_t type = AsU32(first->Msg(MSG_DbOType, 0));
  if (type == DLG_OTYPE) return static_cast<IDlgCtl*>(first);
  // Not a dialog: nothing may stay of it.
  if (type == CTLTYPE_WINDOW)
    static_cast<IWindow*>(first)->WinClose();
  else if (!static_cast<IDbObject*>(first)->DbParent())
    first->Release();
  return nullptr;
}

const POINT* DlgNextPos() { return g_hasNextPos ? &g_nextPos : nullptr; }

// The point is copied, so the caller's may go at once. Reading it through DlgNextPos does not use
// it up: it holds until the next call here, and null clears it.
void DlgSetNextPos(const POINT* pos) {
  g_hasNextPos = pos != nullptr;
  if (pos) g_nextPos = *pos;
}

IControl* MakeDialog2FromTemplate(const char16_t** cursor, IControl** /*parent*/) {
  HOSTLINE l;
  const char16_t* p = cursor ? *cursor : nullptr;
  if (!ScanHostLine(&p, &l)) return nullptr;
  IDlgCtl* host = Keep(new (std::nothrow) CDialog2(static_cast<uint32_t>(l.id), l.w, l.h, l.title, l.modal,
                                                   DlgNextPos(), l.embedded));
  // A null cursor has already failed the scan, so a host here implies a cursor to move. If the
  // window could not be made, the cursor stays on the line.
  if (host) *cursor = p;
  return host;
}

// Takes the same line as the "DIALOG2" maker, but the plain host gets neither the stored position
// nor the EMBEDCTLS flag.
IControl* MakeDialogFromTemplate(const char16_t** cursor, IControl** /*parent*/) {
  HOSTLINE l;
  const char16_t* p = cursor ? *cursor : nullptr;
  if (!ScanHostLine(&p, &l)) return nullptr;
  IDlgCtl* host =
      Keep(new (std::nothrow) CDialog(static_cast<uint32_t>(l.id), l.w, l.h, l.title, l.modal, nullptr));
  if (host) *cursor = p;
  return host;
}

IDlgCtl* MakeDlgCtl2(IMObject* owner, const char16_t* text, const POINT* pos, bool /*flag*/) {
  IMObject* make = pgp[hMakeMgr];
  if (!text || !make) return nullptr;
  // The template message carries only the text, so the position travels through the stored one and
  // must be set before the message. Setting it even when null keeps an earlier caller's position
  // out of this dialog.
  DlgSetNextPos(pos);
  MSGS_MakeFromTemplate r{nullptr, text};
  IDlgCtl* host = DlgHostOf(static_cast<IMObject*>(make->Msg(MSG_MakeFromTemplate, MpPtr(&r))));
  if (!host) return nullptr;
  // The owner is set before the run, so the host already has it when DlgRun starts.
  host->CtlSetNotify(owner);
  host->DlgRun();
  return host;
}

IDlgCtl* MakeDlgCtl(IMObject* owner, const char16_t* text, const POINT* pos) {
  return MakeDlgCtl2(owner, text, pos, false);
}

// Unlike the form that takes a template text, this one does not call DlgRun; the caller gets an
// empty host to fill and run.
IDlgCtl* MakeDlgCtl(IMObject* owner, uint32_t id, uint32_t width, uint32_t height, const char16_t* title,
                    bool modal, const POINT* pos) {
  IDlgCtl* host = Keep(new (std::nothrow) CDialog(id, static_cast<int32_t>(width),
                                                  static_cast<int32_t>(height), title, modal, pos));
  if (host) host->CtlSetNotify(owner);
  return host;
}

IDlgCtl* MakeDlgCtl2(IMObject* owner, uint32_t id, uint32_t width, uint32_t height, const char16_t* title,
                     bool modal, const POINT* pos, bool embedded) {
  IDlgCtl* host = Keep(new (std::nothrow) CDialog2(
      id, static_cast<int32_t>(width), static_cast<int32_t>(height), title, modal, pos, embedded));
  if (host) host->CtlSetNotify(owner);
  return host;
}
