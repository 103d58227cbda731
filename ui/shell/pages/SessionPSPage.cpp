// The "Session Data" page: the session manager's settings in a Tag/Value
// grid. An edited cell writes the setting in place and tells the manager,
// which reacts to the main menu and the user-interface document.
#include <new>

#include "shell/tagvalue/TagValuePageImpl.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/SessionPage.h"

namespace {

constexpr uint32_t kSessionPSPagePageTemplate = 902;

class CSessionPSPage : public CTagValuePage {
 public:
  CSessionPSPage(IDocFile* document, IPSheetCtl* sheet)
      : CTagValuePage(sheet, pgp[hSessionMgr], u"Session Data", kSessionPSPagePageTemplate),
        m_document(document) {}

 protected:
  IMObject* DataOwner() override { return pgp[hSessionMgr]; }

 private:
  [[maybe_unused]] IDocFile* m_document;  // kept, not used
};

}  // namespace

IPSPage* MakeSessionPSPage(IDocFile* document, IPSheetCtl* sheet) {
  auto* page = new (std::nothrow) CSessionPSPage(document, sheet);
  return page ? page->AsPage() : nullptr;
}
