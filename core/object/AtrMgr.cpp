// The attribute registry.
#include "tarnc/AtrMgr.h"

#include <new>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/Index.h"

namespace {

// Keeps a table from attribute type to factory function and makes an attribute by calling its
// factory with the owner. Make publishes the registry in pgp[hAtrMgr] only once its index exists.
// A type must be registered before it can be made; a null slot answers null.
class CAtrMgr final : public IMObject {
 public:
  static CAtrMgr* Make() {
    auto* m = new (std::nothrow) CAtrMgr;
    if (!m) return nullptr;
    m->m_pFactories = MakeIndex(16, 64);
    if (!m->m_pFactories) {
      delete m;
      return nullptr;
    }
    pgp[hAtrMgr] = m;
    return m;
  }

  ~CAtrMgr() override {
    if (m_pFactories) m_pFactories->Release();
    // After a second Make the global names the newer registry, so an older one going away must
    // leave it alone.
    if (pgp[hAtrMgr] == this) pgp[hAtrMgr] = nullptr;
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_AtrRegType:
        OnRegType(MPARMPTR(const MSGS_AtrRegType*));
        return IM_RTN_NOTHING;
      case MSG_AtrMake:
        return OnMake(MPARMPTR(const MSGS_AtrMake*));
    }
    return IM_RTN_IGNORED;
  }

 private:
  CAtrMgr() = default;

  void OnRegType(const MSGS_AtrRegType* r) {
    if (!r || !r->factory) return;
    m_pFactories->IdxAdd(static_cast<uint32_t>(r->type), reinterpret_cast<void*>(r->factory));
  }

  void* OnMake(const MSGS_AtrMake* r) {
    if (!r) return nullptr;
    void* f = m_pFactories->IdxGet(static_cast<uint32_t>(r->type));
    if (!f) return nullptr;
    return reinterpret_cast<ATRFACTORY>(f)(r->owner);
  }

  IIndex* m_pFactories = nullptr;  // slot = attribute type
};

}  // namespace

IMObject* MakeAtrMgr() { return CAtrMgr::Make(); }
