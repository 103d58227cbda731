// The "EMail Account" page: the account holder's fields in a Tag/Value grid.
// Edits go into the account's fields in place; the holder saves the
// account as a whole when it ends.
#include <new>

#include "shell/tagvalue/TagValuePageImpl.h"

namespace {

constexpr uint32_t kEMAcctPSPagePageTemplate = 902;

class CEMAcctPSPage : public CTagValuePage {
 public:
  CEMAcctPSPage(IDocFile* document, IPSheetCtl* sheet)
      : CTagValuePage(sheet, pgp[hEMAcctMgr], u"EMail Account", kEMAcctPSPagePageTemplate),
        m_document(document) {}

 private:
  [[maybe_unused]] IDocFile* m_document;  // kept, not used
};

}  // namespace

IPSPage* MakeEMAcctPSPage(IDocFile* document, IPSheetCtl* sheet) {
  auto* page = new (std::nothrow) CEMAcctPSPage(document, sheet);
  return page ? page->AsPage() : nullptr;
}
