// The control factory: construction, registration and the table of the
// framework's own control kinds.
#include <new>

#include "controls/ButtonImpl.h"
#include "controls/CodeEditImpl.h"
#include "controls/ColorCtlImpl.h"
#include "controls/ComboCtlImpl.h"
#include "controls/DataGridImpl.h"
#include "controls/DividerBarImpl.h"
#include "controls/EditImpl.h"
#include "controls/LabelImpl.h"
#include "controls/ListCtlImpl.h"
#include "controls/MakeMgrImpl.h"
#include "controls/MenuBarImpl.h"
#include "controls/ProgBarImpl.h"
#include "controls/ScrollBarImpl.h"
#include "controls/SliderImpl.h"
#include "controls/TreeListImpl.h"
#include "controls/WindowTemplateImpl.h"
#include "controls/dialogs/DialogHostImpl.h"
#include "controls/dialogs/DirCtlImpl.h"
#include "controls/dialogs/PropSheetImpl.h"
#include "draw/text/MLTextImpl.h"
#include "draw/text/RTEditImpl.h"
#include "tarnw/Container.h"

namespace {

// Factories of kinds whose controls are not part of the framework yet stay
// null until they are.
constexpr MAKEKIND kBuiltIns[] = {
    {u"DIALOG2", 0x100F, MakeDialog2FromTemplate},
    {u"LABEL2", 0x1024, MakeLabel2FromTemplate},
    {u"SLIDER2", 0x100C, MakeSlider2FromTemplate},
    {u"RADIOBTN", 0x101C, MakeRadioBtnFromTemplate},
    {u"CHECKBOX", 0x101D, MakeCheckBoxFromTemplate},
    {u"PUSHBUTTON", 0x101E, MakePushButtonFromTemplate},
    {u"GROUPBOX", 0x101F, MakeGroupBoxFromTemplate},
    {u"TREELIST2", 0x1020, MakeTreeList2FromTemplate},
    {u"IMAGE", 0x1021, MakeImageFromTemplate},
    {u"ICON", 0x1022, MakeIconFromTemplate},
    {u"WINDOW", 0x1000, MakeWindowFromTemplate},
    {u"DIALOG", 0x100F, MakeDialogFromTemplate},
    {u"EDIT", 0x1001, MakeEditFromTemplate},
    {u"LABEL", 0x1004, MakeLabelFromTemplate},
    {u"CONTAINER", 0x1005, static_cast<TPLFACTORY>(MakeContainer)},
    {u"CONTAINEREX", 0x1023, static_cast<TPLFACTORY>(MakeContainerEx)},
    {u"MENUBAR", 0x1002, MakeMenuBarFromTemplate},
    {u"SCROLLBAR", 0x1006, MakeScrollBarFromTemplate},
    {u"MLTEXT", 0x1026, MakeMLTextFromTemplate},
    {u"MLEDIT", 0x1007, MakeMLEditFromTemplate},
    {u"RTEDIT", 0x1016, MakeRTEditFromTemplate},
    {u"CODEEDIT", 0x1025, MakeCodeEditFromTemplate},
    {u"COLORPICK", 0x1008, MakeColorCtlFromTemplate},
    {u"LISTBOX", 0x1009, MakeListCtlFromTemplate},
    {u"COMBOBOX", 0x100A, MakeComboCtlFromTemplate},
    {u"BUTTON", 0x100B, MakeButtonFromTemplate},
    {u"SLIDER", 0x100C, MakeSliderFromTemplate},
    {u"DIVIDERBAR", 0x1015, MakeDividerBarFromTemplate},
    {u"DATAGRID", 0x100E, MakeDataGridFromTemplate},
    {u"TREELIST", 0x1013, MakeTreeListFromTemplate},
    {u"PROGBAR", 0x1010, MakeProgBarFromTemplate},
    {u"DIRPATH", 0x1011, MakeDirPathFromTemplate},
    {u"DIRLIST", 0x1012, MakeDirListFromTemplate},
    {u"PSHEET", 0x1014, MakePropSheetFromTemplate},
};
// Adding or removing a row breaks the build until this number is changed with it, so a row cannot
// get lost unnoticed.
static_assert(sizeof kBuiltIns / sizeof kBuiltIns[0] == 34);

}  // namespace

// The table is static, so the caller must not free it. It is handed out whole: a row with a null
// factory would be listed here although the constructor skips it. The count pointer may be null.
const MAKEKIND* CMakeMgr::BuiltIns(uint32_t* count) {
  if (count) *count = sizeof kBuiltIns / sizeof kBuiltIns[0];
  return kBuiltIns;
}

// Either table may be null here. Each registration then answers 0, and MakeMakeMgr finds the
// manager incomplete and drops it.
CMakeMgr::CMakeMgr() : m_pKeywords(MakeNameTree()), m_pKinds(MakeIndex(256, 256)) {
  // In the slot first, so registrations made while building already find it.
  pgp[hMakeMgr] = this;
  // The framework's own kinds take the same path, with the same checks, as later registrations.
  // Rows may share a kind id: DIALOG2 and DIALOG both use 0x100F, so each keyword has its own
  // factory while both write the same kinds slot, DIALOG last. The order of the rows therefore
  // matters.
  for (const MAKEKIND& k : kBuiltIns) {
    if (!k.factory) continue;
    MSGS_MakeRegister r{k.kind, k.keyword, k.factory};
    Msg(MSG_MakeRegister, MpPtr(&r));
  }
}

CMakeMgr::~CMakeMgr() {
  if (m_pKeywords) m_pKeywords->Release();
  if (m_pKinds) m_pKinds->Release();
  // The slot is cleared only while it still holds this manager, so one that has taken its place
  // stays reachable.
  if (pgp[hMakeMgr] == this) pgp[hMakeMgr] = nullptr;
}

void* CMakeMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_MakeFromTemplate:
      return OnFromTemplate(MPARMPTR(const MSGS_MakeFromTemplate*));
    case MSG_MakeRegister:
      return OnRegister(MPARMPTR(const MSGS_MakeRegister*));
  }
  return IM_RTN_IGNORED;
}

// Answers the kind id, or 0 when the registration is refused.
void* CMakeMgr::OnRegister(const MSGS_MakeRegister* r) {
  if (!r || !r->keyword || !*r->keyword || !r->factory || !m_pKeywords || !m_pKinds) return RtnU32(0);
  uint32_t kind = r->kind;
  // A kind of 0 asks for the next free id. The counter moves on before the keyword is tried, so a
  // keyword refused below leaves a gap in the ids.
  if (kind == 0) {
    if (m_nNextKind >= MAKE_KIND_LIMIT) return RtnU32(0);
    kind = m_nNextKind++;
  }
  // The lower bound also keeps the subtraction below from wrapping round to a huge slot number.
  if (kind < MAKE_KIND_BASE || kind >= MAKE_KIND_LIMIT) return RtnU32(0);
  void* f = reinterpret_cast<void*>(r->factory);
  // The keyword goes in first, so that a refused one leaves the kinds table untouched.
  if (m_pKeywords->NameAdd(r->keyword, f) == reinterpret_cast<void*>(NAME_REFUSED)) return RtnU32(0);
  m_pKinds->IdxSet(kind - MAKE_KIND_BASE, f);
  return RtnU32(kind);
}

IMObject* MakeMakeMgr() {
  auto* mgr = new (std::nothrow) CMakeMgr();
  // Releasing the half-built manager also empties the slot that its constructor filled and frees
  // whichever table was made.
  if (mgr && !mgr->Complete()) {
    mgr->Release();
    return nullptr;
  }
  return mgr;
}
