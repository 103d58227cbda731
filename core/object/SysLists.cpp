// The master list and the system lists, made first and ended last by the
// system object.
#include <new>

#include "tarnc/DbList.h"
#include "tarnc/DbMasterList.h"
#include "tarnc/GlobalPtrs.h"

namespace {

struct SysList {
  const char16_t* name;
  uint32_t type;
  uint32_t slot;
};

// In the order they are made, which is their order in the chain.
constexpr SysList kSysLists[] = {
    {u"Controls", DBLIST_CONTROLS, hControlList},
    {u"Commands", DBLIST_COMMANDS, hCommandList},
    {u"Documents", DBLIST_DOCUMENTS, hDocumentList},
    {u"Images", DBLIST_IMAGES, hImageList},
    {u"XP Plug-Ins", DBLIST_XPLUGINS, hXPList},
    {u"Integer Fonts", DBLIST_INTFONTS, hIntFontList},
    {u"Integer Font Faces", DBLIST_INTFONTS, hIntFaceList},
    {u"UI Styles", DBLIST_UISTYLES, hUIStyleList},
};

}  // namespace

IDbMasterList* MakeMasterLists() {
  if (!pgp[hDbMasterList]) {
    auto* pMaster = new (std::nothrow) CDbMasterList;  // registers itself
    if (pMaster) {
      for (const SysList& l : kSysLists) pgp[l.slot] = DbMakeList(pMaster, l.type, l.name);
    }
  }
  return reinterpret_cast<IDbMasterList*>(pgp[hDbMasterList]);
}

void FreeMasterLists() {
  IMObject* pMaster = pgp[hDbMasterList];
  for (const SysList& l : kSysLists) pgp[l.slot] = nullptr;
  if (pMaster) pMaster->Release();
  if (pgp[hDbMasterList] == pMaster) pgp[hDbMasterList] = nullptr;
}
