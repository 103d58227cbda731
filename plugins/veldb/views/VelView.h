// A document view: one drawing document shown in one canvas. It owns the
// renderer that draws into the canvas's back buffer (the engine's own, or
// one from the draw-engine service of slot 35), keeps the view record that
// says what part of the drawing is seen, the grid it draws and snaps to,
// and what it shows: the whole drawing or the contents of one object.
//
// Invariants: m_gp is never null after construction and is released only
// when replaced or when the view goes; single objects are drawn only once
// the canvas gave the view its device.
#pragma once

#include <cstdint>

#include "tarnc/DbObject.h"
#include "tarne/Canvas.h"
#include "tarne/GeoProc.h"
#include "tarnw/Control.h"

namespace veldb {

class CVelView final : public CDbObject {
 public:
  static constexpr uint32_t kOType = 0x60096;
  static constexpr uint32_t kViewListId = 4096;
  using MakeRenderer = IGeoProc* (*)(IControl*);

  // Joins the document's "Views" list, hands the document to the canvas,
  // makes its renderer, attaches itself to the canvas and shows the object
  // (or, with null, the document's entity list).
  CVelView(IMObject* doc, IControl* canvas, IMObject* shown, MakeRenderer make = MakeGDraw);
  ~CVelView() override;
  void* Msg(MSGDISPATCH) override;

  IGeoProc* Renderer() const { return m_gp; }
  GVIEW* State() { return &m_view; }
  bool OutsideRenderer() const { return m_view.spare[0] != 0; }

 private:
  void* OnRegen(bool refresh);
  void* OnDrawTo(IGeoProc* target);
  void DrawGrid(IGeoProc* target);
  void* OnRedrawEnt(const MSGS_DocFileRedrawEnt* r);
  void* OnGetExtents(GEXT3* out);
  void* OnZoomExt(const MSGS_ViewSetKind* r);
  void* OnSetRenderer(bool outside);
  void* OnSetObjId(uint32_t id);
  void* OnSetState(const GVIEW* v);
  void* OnSetDevice(const MSGS_CnvSetDevice* r);
  void* OnDrawCsr(const MSGS_DocFileDrawCsr* r);
  void* OnEraseCsr(bool refresh);
  void* OnSaveViews(IStr* text);
  void* OnGetEntList();
  void* OnDataChanged();

  void Apply() { m_gp->Msg(MSG_GPSetView, MpPtr(&m_view)); }
  void Bind();
  void UseDocColours();
  // Every object of the shown list that is not temporary and is visible.
  template <class F>
  void ForEachShown(F&& f);
  IMObject* Window();
  IDbObject* ShownList();

  IMObject* m_doc;
  IControl* m_canvas;
  MakeRenderer m_make;
  IGeoProc* m_gp = nullptr;
  IMObject* m_device = nullptr;
  RECT m_rect{};
  IMObject* m_grid = nullptr;  // a grid of the document's grid table
  IMObject* m_list = nullptr;  // the document's entity list
  uint32_t m_objId = 0;
  IMObject* m_obj = nullptr;
  GVIEW m_view{};
  int32_t m_pendingZoom = 0;
  bool m_saved = false;
};

}  // namespace veldb
