// Switching to another document, reverting to the backup copy, and closing
// a document's view windows.
#include "shell/ChildrenImpl.h"
#include "shell/docs/DocMgrImpl.h"

namespace {

constexpr char16_t kPrior[] = u".prior";

// Copies the view list, so a caller can close windows while it goes through the result. A null
// document or one without a view list gives an empty vector.
std::vector<IDbObject*> ViewsOf(IDocFile* doc) {
  std::vector<IDbObject*> out;
  auto* list = doc ? static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetViews, 0)) : nullptr;
  shell::FindChild(list, [&out](IDbObject* v) {
    out.push_back(v);
    return false;
  });
  return out;
}

int32_t DocSwitchICmp(const char16_t* a, const char16_t* b) {
  auto* svc = GPObj<IServices>(hServices);
  return svc ? svc->SvcStrICmp(a, b) : 1;
}

}  // namespace

bool CDocMgr::PlaceOfDoc(IDocFile* doc, WINPLACE* out) {
  if (!doc) return false;
  // A document without a view list is asked for its own placement. One that has a list but no
  // first view, or no canvas in it, gives false and leaves out as it was.
  if (!doc->Msg(MSG_DocFileGetViews, 0)) {
    doc->Msg(MSG_DocFileGetWinPlace, MpPtr(out));
    return true;
  }
  const std::vector<IDbObject*> views = ViewsOf(doc);
  auto* canvas = views.empty() ? nullptr : static_cast<IControl*>(views[0]->Msg(MSG_ViewGetCanvas, 0));
  if (!canvas) return false;
  MSGS_DMgrCtlWinPlace r{canvas, out};
  OnCtlWinPlace(&r);
  return true;
}

void* CDocMgr::OnSwitchDoc(const MSGS_DMgrSwitchDoc* r) {
  if (!r) return nullptr;
  IDocFile* old = r->old;
  // The document to replace is chosen in order: the one named in the request, the one under the
  // cursor, then the current one. It may still be null, and then nothing is saved or closed.
  if (!old) old = static_cast<IDocFile*>(pgp[hCsrDoc]);
  if (!old) old = CurDoc();
  if (old) old->Msg(MSG_DocFileSavePrior, 0);

  WINPLACE place{};
  bool placed = false;
  if (auto* hover = static_cast<IControl*>(pgp[hHoverWin])) {
    MSGS_DMgrCtlWinPlace c{hover, &place};
    OnCtlWinPlace(&c);
    placed = true;
  } else {
    placed = PlaceOfDoc(old, &place);
  }
  WINPLACE* where = placed ? &place : nullptr;

  IMObject* doc = nullptr;
  if (r->path) {
    // The first switch also records where the user came from, so that a later switch without a
    // path has a document to go back to.
    if (m_history.empty() && old)
      if (const auto* p = static_cast<const char16_t*>(old->Msg(MSG_DocFileGetPath, 0)))
        m_history.emplace_back(p);
    // An earlier entry for the same path is removed before the path is appended, so each path
    // stands once, at its latest place: [A, B, C] with a switch to A becomes [B, C, A].
    for (size_t i = m_history.size(); i-- > 0;)
      if (DocSwitchICmp(m_history[i].c_str(), r->path) == 0) {
        m_history.erase(m_history.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    m_history.emplace_back(r->path);
    // The history may change while the document opens.
    const std::u16string path = m_history.back();
    MSGS_DMgrOpenDoc o{path.c_str(), where, 1};
    doc = static_cast<IMObject*>(Msg(MSG_DMgrOpenDoc, MpPtr(&o)));
  } else {
    // Without a path the history is turned by one: [A, B, C] becomes [C, A, B] and B is opened.
    // Fewer than two entries leave nothing to switch to.
    if (m_history.size() < 2) return nullptr;
    std::u16string last = std::move(m_history.back());
    m_history.pop_back();
    m_history.insert(m_history.begin(), std::move(last));
    const std::u16string path = m_history.back();
    MSGS_DMgrOpenDoc o{path.c_str(), where, 1};
    doc = static_cast<IMObject*>(Msg(MSG_DMgrOpenDoc, MpPtr(&o)));
  }
  if (!doc) return nullptr;
  Msg(MSG_DMgrSetCurDoc, MpPtr(doc));
  // The old views are closed only after the new document is open and counted. The other way round,
  // the last counted document could close and OnDocClosed would ask the program to end.
  if (old) Msg(MSG_DMgrCloseDocViews, MpPtr(old));
  MarkUndoLimit();
  return doc;
}

void* CDocMgr::OnRevert() {
  IDocFile* doc = static_cast<IDocFile*>(pgp[hCsrDoc]);
  if (!doc) doc = CurDoc();
  if (!doc) return nullptr;
  const auto* p = static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0));
  auto* svc = GPObj<IServices>(hServices);
  if (!p || !*p || !svc) return nullptr;
  const std::u16string path = p;
  // S is the path without its extension; E is the extension S itself has.
  const char16_t* extP = svc->SvcFindExt(path.c_str());
  const std::u16string stem = path.substr(0, static_cast<size_t>(extP - path.c_str()));
  const std::u16string ext = extP;
  const char16_t* extS = svc->SvcFindExt(stem.c_str());
  // For "plan.abc" the stem is "plan" and the candidate "plan.prior.abc". For "plan.prior.abc" the
  // stem already ends in ".prior", so the path itself is used and no second ".prior" is added.
  std::u16string candidate = DocSwitchICmp(extS, kPrior) == 0 ? path : stem + kPrior + ext;
  char16_t full[SVC_MAX_PATH];
  // Falls back on the document's own path when the backup's name is too long, can't be expanded or
  // has no file.
  if (candidate.size() >= SVC_MAX_PATH || !docs::Expand(candidate.c_str(), full) || !docs::FileExists(full))
    candidate = path;

  WINPLACE place{};
  bool placed = false;
  if (auto* active = static_cast<IControl*>(pgp[hActiveWin])) {
    MSGS_DMgrCtlWinPlace c{active, &place};
    OnCtlWinPlace(&c);
    placed = true;
  } else {
    placed = PlaceOfDoc(doc, &place);
  }
  MSGS_DMgrOpenDoc o{candidate.c_str(), placed ? &place : nullptr, 1};
  IMObject* fresh = static_cast<IMObject*>(Msg(MSG_DMgrOpenDoc, MpPtr(&o)));
  if (!fresh) return nullptr;
  Msg(MSG_DMgrSetCurDoc, MpPtr(fresh));
  // The content may come from the backup, so the new document is given the original path again and
  // does not go on under the backup's name.
  fresh->Msg(MSG_DocFileSetPath, MpPtr(path.c_str()));
  Msg(MSG_DMgrCloseDocViews, MpPtr(doc));
  MarkUndoLimit();
  return nullptr;
}

void* CDocMgr::OnCloseDocViews(IDocFile* doc) {
  EndTooltip();
  if (!doc) doc = CurDoc();
  if (!doc) return IM_RTN_NOTHING;
  // Any answer but null stops the closing here, with all windows still open.
  if (doc->Msg(MSG_DocFileAskSave, 0)) return IM_RTN_NOTHING;
  // Windows first, closed afterwards: a close may take the view out of its list.
  std::vector<IControl*> windows;
  for (IDbObject* v : ViewsOf(doc)) {
    auto* canvas = static_cast<IControl*>(v->Msg(MSG_ViewGetCanvas, 0));
    if (IControl* win = canvas ? canvas->CtlGetWindow() : nullptr) windows.push_back(win);
  }
  for (IControl* win : windows) win->Msg(MSG_WinClose, 0);
  return IM_RTN_NOTHING;
}
