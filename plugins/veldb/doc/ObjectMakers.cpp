#include "doc/ObjectMakers.h"

#include <array>

#include "doc/DocFileMsgs.h"
#include "tables/TableMsgs.h"
#include "views/VelView.h"

namespace veldb {

namespace {

// Record types and table kinds are below 256; one table each, used on the
// user-interface thread only.
struct Makers {
  std::array<EntityMaker, 256> entities{};
  std::array<BlockMaker, 256> blocks{};
  ViewMaker view = nullptr;
};

Makers& Table() {
  static Makers m;
  return m;
}

}  // namespace

void RegisterEntityMaker(uint32_t classCode, EntityMaker maker) {
  const uint32_t type = classCode - 0x60000;
  if (type < 256) Table().entities[type] = maker;
}

EntityMaker FindEntityMaker(uint32_t classCode) {
  const uint32_t type = classCode - 0x60000;
  return type < 256 ? Table().entities[type] : nullptr;
}

void RegisterBlockMaker(uint32_t kind, BlockMaker maker) {
  if (kind < 256) Table().blocks[kind] = maker;
}

BlockMaker FindBlockMaker(uint32_t kind) { return kind < 256 ? Table().blocks[kind] : nullptr; }

void RegisterViewMaker(ViewMaker maker) { Table().view = maker; }

ViewMaker FindViewMaker() { return Table().view; }

IMObject* MakeDocView(IMObject* document, IMObject* canvas, IMObject* object) {
  IMObject* view = nullptr;
  if (ViewMaker make = FindViewMaker())
    view = make(document, canvas, object);
  else
    view = new CVelView(document, static_cast<IControl*>(canvas), object);
  // The view draws the document's current grid and the cursor snaps to it.
  if (view && document) view->Msg(MSG_ViewSetGrid, MpPtr(document->Msg(MSG_GridGetCur, 0)));
  return view;
}

}  // namespace veldb
