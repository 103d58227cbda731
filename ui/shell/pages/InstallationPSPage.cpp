// The "Installation" page: the installation manager's facts in a Tag/Value
// grid. Every row is read-only; an edit notice still reaches the manager,
// which ignores it.
#include <new>

#include "shell/tagvalue/TagValuePageImpl.h"
#include "tarnw/InstMgr.h"

namespace {

constexpr uint32_t kPageTemplate = 902;

class CInstallationPSPage : public CTagValuePage {
 public:
  CInstallationPSPage(IDocFile* document, IPSheetCtl* sheet)
      : CTagValuePage(sheet, pgp[hInstMgr], u"Installation", kPageTemplate), m_document(document) {}

 protected:
  IMObject* DataOwner() override { return pgp[hInstMgr]; }

 private:
  [[maybe_unused]] IDocFile* m_document;  // kept, not used
};

}  // namespace

IPSPage* MakeInstallationPSPage(IDocFile* document, IPSheetCtl* sheet) {
  auto* page = new (std::nothrow) CInstallationPSPage(document, sheet);
  return page ? page->AsPage() : nullptr;
}
