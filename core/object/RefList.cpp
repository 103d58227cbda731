// The object-number registry.
#include "tarnc/RefList.h"

#include <algorithm>
#include <new>

#include "object/StrAllocImpl.h"

namespace {

class CRefList final : public IRefList {
 public:
  static CRefList* Make(uint32_t n) {
    auto* r = new (std::nothrow) CRefList;
    if (!r) return nullptr;
    const size_t bytes = static_cast<size_t>(n ? n : 1) * sizeof(void*);
    r->m_ppNumbers = static_cast<void**>(StrMemAlloc(bytes));
    if (!r->m_ppNumbers) {
      delete r;
      return nullptr;
    }
    std::fill_n(r->m_ppNumbers, n, nullptr);
    r->m_n = n;
    return r;
  }

  ~CRefList() override { StrMemFree(m_ppNumbers); }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_RefAdd:
        return RtnU32(OnAdd(MPARMPTR(void*)));
      case MSG_RefGet:
        return OnGet(static_cast<uint32_t>(mp));
      case MSG_RefRemove:
        OnRemove(static_cast<uint32_t>(mp));
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

 private:
  CRefList() = default;

  // Round-robin from the slot after the last one handed out, so that a freed
  // number is not handed out again until the search has gone round.
  uint32_t OnAdd(void* p) {
    // A null pointer would leave its number looking free.
    if (!p || m_n < 2) return 0;
    uint32_t i = m_nNext;
    for (uint32_t looked = 1; looked < m_n; ++looked) {
      if (i >= m_n) i = 1;
      if (!m_ppNumbers[i]) {
        m_ppNumbers[i] = p;
        m_nNext = i + 1;
        return i;
      }
      ++i;
    }
    return 0;
  }

  void* OnGet(uint32_t n) const { return n < m_n ? m_ppNumbers[n] : nullptr; }

  void OnRemove(uint32_t n) {
    if (n < m_n) m_ppNumbers[n] = nullptr;
  }

  void** m_ppNumbers = nullptr;
  uint32_t m_n = 0;
  uint32_t m_nNext = 1;
};

}  // namespace

IRefList* MakeRefList(uint32_t n) { return CRefList::Make(n); }

IMObject* MakeSysRefList() { return CRefList::Make(REF_SYSTEM_COUNT); }
