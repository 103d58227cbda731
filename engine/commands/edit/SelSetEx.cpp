// The extended selection set.
#include "tarne/SelSetEx.h"

#include <new>

#include "commands/CmdSettingsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"

using namespace cmdpeer;

namespace {

void RedrawAll() { MsgSlot(hDocMgr, MSG_DMgrRedrawAll); }

// The visible-reference flag on an entity and every object of its sub-list.
void SetVisRef(IDbObject* o, bool on) {
  o->DbSetVisRef(on);
  o->DbSendAll(MSG_DbSetVisRef, reinterpret_cast<void*>(static_cast<uintptr_t>(on)));
}

// Wraps a plain set and adds drawing, moving and copying of its entities. An SS-class message
// without a case of its own goes on to m_pSet, so the wrapper can stand where a plain set is used;
// messages of other classes get the empty answer.
class CSSetEx : public ISelSetEx {
 public:
  CSSetEx(IDocFile* doc, ISelSet* set) : m_pDoc(doc), m_pSet(set) {}
  // The copies that the last apply left stay in the drawing: only the set
  // that lists them goes.
  ~CSSetEx() override {
    if (m_pCopies) m_pCopies->Release();
    if (m_pSet) m_pSet->Release();
  }
  bool Ready() const { return m_pSet != nullptr; }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_SSHighlight:
        Each([](IDbObject* o) {
          o->DbSetSelected(false);
          SetVisRef(o, true);
        });
        RedrawAll();
        return IM_RTN_NOTHING;
      case MSG_SSDrawMoved:
        Draw(MPARMPTR(const MSGS_SSDraw*), true);
        return IM_RTN_NOTHING;
      case MSG_SSDrawCopies:
        Draw(MPARMPTR(const MSGS_SSDraw*), false);
        return IM_RTN_NOTHING;
      case MSG_SSMoveAll:
        All(MPARMPTR(const TMATD*), MSG_SSMoveEnt);
        return IM_RTN_NOTHING;
      case MSG_SSCopyAll:
        All(MPARMPTR(const TMATD*), MSG_SSCopyEnt);
        return IM_RTN_NOTHING;
      // All names this object as the target of MSG_SSApply, so the per-entity steps of a move or
      // copy come back in through these two cases.
      case MSG_SSMoveEnt:
        CopyEnt(MPARMPTR(IDbObject*), true);
        return IM_RTN_NOTHING;
      case MSG_SSCopyEnt:
        CopyEnt(MPARMPTR(IDbObject*), false);
        return IM_RTN_NOTHING;
      case MSG_SSUnhighlight:
        Each([](IDbObject* o) {
          o->DbSetSelected(false);
          SetVisRef(o, false);
        });
        RedrawAll();
        return IM_RTN_NOTHING;
      case MSG_SSDeselectAll:
        Each([](IDbObject* o) { o->DbSetSelected(false); });
        RedrawAll();
        return IM_RTN_NOTHING;
      case MSG_SSEraseAll:
        Each([](IDbObject* o) { o->DbSetErased(true); });
        RedrawAll();
        return IM_RTN_NOTHING;
      case MSG_SSDrawPreview:
        return OnPreview(MPARMPTR(const MSGS_SSDrawPreview*));
      case MSG_SSApplyCopies:
        return OnApply(MPARMPTR(const MSGS_SSApplyCopies*));
      // Answered here so that they do not fall through to the wrapped set.
      case MSG_SSCopyStart:
      case MSG_SSDone:
      case MSG_SSTransformEnt:
        return IM_RTN_NOTHING;
      default:
        if ((idMsg & MSGC_MASK) == MSGC_SS) return m_pSet->Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  // The walk position lives in the set itself, so fn must not start another walk of m_pSet. A null
  // from SSNext ends the loop, and an empty set makes no call.
  template <class Fn>
  void Each(Fn&& fn) {
    m_pSet->SSRestart();
    while (auto* o = static_cast<IDbObject*>(m_pSet->SSNext())) fn(o);
  }

  // Draws every entity under the matrix on top of the processor's own
  // transform, which is left as it was found.
  void Draw(const MSGS_SSDraw* r, bool moved) {
    if (!r || !r->gp) return;
    ITMStack* tms = r->gp->GPGetTMStack();
    // The push here and the pop below hang on the same test, which keeps the stack balanced. The
    // processor is told after both changes; without a matrix the entities draw under the transform
    // already in place.
    if (tms && r->matrix) {
      tms->Msg(MSG_TMSPush, 0);
      tms->Msg(MSG_TMSSet, MpPtr(r->matrix));
      r->gp->Msg(MSG_GPTMChanged, 0);
    }
    Each([&](IDbObject* o) {
      // The flag is off just around the draw and on afterwards, whatever it was before.
      if (moved) SetVisRef(o, false);
      o->Msg(MSG_EntDraw, MpPtr(r->gp));
      if (moved) SetVisRef(o, true);
    });
    if (tms && r->matrix) {
      tms->Msg(MSG_TMSPop, 0);
      r->gp->Msg(MSG_GPTMChanged, 0);
    }
  }

  // The apply record carries a target and a step but no matrix, so the matrix waits in m_pMatrix
  // for CopyEnt. It is the caller's pointer and is cleared once the apply returns. The redraw
  // comes once, after the whole set.
  void All(const TMATD* m, MSGID step) {
    m_pMatrix = m;
    if (m_pDoc) m_pDoc->Msg(MSG_DocFileEraseCsr, MpBool(false));
    MSGS_SSApply a{this, step};
    m_pSet->Msg(MSG_SSApply, MpPtr(&a));
    m_pMatrix = nullptr;
    RedrawAll();
  }

  // A move's copy takes the entity's place and id, the entity erased with
  // undo; a copy's is a new entity beside it.
  void CopyEnt(IDbObject* o, bool replace) {
    if (!o) return;
    if (replace) SetVisRef(o, false);
    MSGS_EntCopy c{replace ? 1u : 0u, nullptr};
    auto* copy = static_cast<IMObject*>(o->Msg(MSG_EntCopy, MpPtr(&c)));
    // The matrix is applied to the copy, not to the source; with no matrix the copy stays where
    // the source lies.
    if (copy && m_pMatrix) copy->Msg(MSG_EntTransform, MpPtr(m_pMatrix));
  }

  // Releases the listed copies and then empties the list, because m_pCopies is kept for the next
  // build and must not name entities already let go.
  void DropCopies() {
    if (!m_pCopies) return;
    m_pCopies->SSRestart();
    while (auto* c = static_cast<IDbObject*>(m_pCopies->SSNext())) {
      c->DbSetId(0);
      c->Release();
    }
    m_pCopies->SSClear();
  }

  // Asks the maker for the result of each source, passing m_pCopies as the set that receives it.
  // Copies still listed from an earlier call are dropped first, even when there is no maker and
  // the answer is false.
  bool BuildCopies(IMObject* maker) {
    if (m_pCopies)
      DropCopies();
    else
      m_pCopies = MakeSelSet(m_pDoc);
    if (!m_pCopies || !maker) return false;
    Each([&](IDbObject* o) {
      MSGS_SSTransformEnt t{o, m_pCopies};
      maker->Msg(MSG_SSTransformEnt, MpPtr(&t));
    });
    return true;
  }

  // Shows the copies for one redraw and drops them again; the sources keep their flags. Without a
  // view they are built and dropped undrawn.
  void* OnPreview(const MSGS_SSDrawPreview* r) {
    if (!r || !BuildCopies(r->maker)) return IM_RTN_NOTHING;
    m_pCopies->SSRestart();
    while (auto* c = static_cast<IDbObject*>(m_pCopies->SSNext())) {
      c->DbSetErased(false);
      c->DbSetTemp(true);
      if (r->view) {
        MSGS_DocFileRedrawEnt d{c, 0};
        r->view->Msg(MSG_DocFileRedrawEnt, MpPtr(&d));
      }
    }
    DropCopies();
    return IM_RTN_NOTHING;
  }

  void* OnApply(const MSGS_SSApplyCopies* r) {
    if (!r || !BuildCopies(r->maker)) return IM_RTN_NOTHING;
    // Sources are erased after the build, so the maker still meets them unerased.
    if (r->eraseSources) Each([](IDbObject* o) { o->DbErase(true); });
    m_pCopies->SSRestart();
    while (auto* c = static_cast<IDbObject*>(m_pCopies->SSNext())) c->DbSetErased(false);
    return IM_RTN_NOTHING;
  }

  // Borrowed: not released here, and may be null in All.
  IDocFile* m_pDoc;
  // One reference, owned by this object and released in the destructor.
  ISelSet* m_pSet;
  ISelSet* m_pCopies = nullptr;
  const TMATD* m_pMatrix = nullptr;
};

}  // namespace

// Takes over the caller's reference to set, also when the allocation fails, so the caller must not
// release it afterwards. A null set is replaced by a new one made for the document.
ISelSetEx* MakeSelSetEx(IDocFile* doc, ISelSet* set) {
  if (!set) set = MakeSelSet(doc);
  if (!set) return nullptr;
  auto* ex = new (std::nothrow) CSSetEx(doc, set);
  if (!ex) set->Release();
  return ex;
}
