// The renderer CGDraw: the geometry processor that draws on an IDraw.
//
// Invariants:
// - Every world point reaches the device as: through the transformation
//   stack (unless raw), then the world-to-view matrix, then the device
//   mapping, truncated toward zero. CDevMap (DevMapImpl.h) is the only place
//   that does it, through ToDev2, ToDev3 and the work points; a primitive
//   fetches the stack's matrix once (StackM).
// - The work array holds device points (POINT) and is reused by every
//   primitive; m_counts holds one vertex count per contour of the returned
//   fill area and grows with the area, so no contour is written past it.
// - Nothing is drawn before a device is bound; m_devW and m_devH stay at
//   least 1 so conversions never divide by zero.
// - The renderer never clips geometry itself; counts and sizes from records
//   are checked before any point is read.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/render/DevMapImpl.h"
#include "tarnc.h"
#include "tarne/GFont.h"
#include "tarne/GeoProc.h"
#include "tarne/StyleIB.h"
#include "tarnw.h"

class CGDraw final : public CGeoProc {
 public:
  static CGDraw* Make(IControl* owner);
  ~CGDraw() override;
  void* Msg(MSGDISPATCH) override;

  // Replaces the fill-area builder (tests stand one in); takes a reference.
  void SetFillBuilder(IGeoProc* builder);

  // Limits of what a record may ask for: counts above these are refused.
  static constexpr uint32_t kMaxPoints = 0x7FFFFFF0u / 3u;

 private:
  explicit CGDraw(IControl* owner);
  bool Init();

  // Families of messages, each answering whether it handled the id; the
  // answer depends on the id alone (Msg keeps which family took an id).
  static constexpr uint8_t kFamilies = 7;
  // Family 0 .. kFamilies - 1, in the order they are asked.
  void* MsgFamily(uint8_t family, MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgPrims(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgView(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgStyle(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgText(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgFill(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgShadow(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgHandles(MSGID idMsg, MPPTR mp, bool* handled);

  // --- view (GDrawView.cpp)
  void OnSetDevice(const MSGS_GPSetDevice* r);
  void OnSetView(GVIEW* v);
  void ApplyView() { OnSetView(nullptr); }
  void OnPanDev(const MSGS_GPPanDev* r);
  void OnPan3(const MSGS_GPPan3* r);
  void OnZoomAt(const MSGS_GPZoomAt* r);
  void OnZoomExt(const GEXT3* e);
  void OnStdView(const MSGS_GPStdView* r);
  void OnGetViewInfo(GPVIEWINFO* out);
  void OnToXYPlane(GPOINT3D* p);
  int32_t DistToDev(double d);
  bool IsOutside(const GEXT3* e);
  bool BoxOffDevice(const GEXT3* e, int32_t margin);
  GPOINT3D* WinCorners(const MSGS_GPWinCorners* r);
  GPOINT3D* ViewOnPlane(const GPLANE3* plane);
  void DevToWorld3(POINT in, GPOINT3D* out);

 public:
  // --- conversions (used by every family)
  // The stack's current matrix for the primitive at hand; null when the raw
  // flag is set or the stack is at its identity level.
  const TMATD* StackM();
  POINT ToDev2(const TMATD* m, GPOINT2D p) const { return DevMap(m).To2(p); }
  POINT ToDev3(const TMATD* m, GPOINT3D p) const { return DevMap(m).To3(p); }
  // The conversion for a run of points with the stack's matrix m.
  CDevMap DevMap(const TMATD* m) const { return {m, &m_w2v, m_winW, m_winH, m_devW, m_devH, m_x0, m_y0}; }
  POINT WorldToDev2(GPOINT2D p) { return ToDev2(StackM(), p); }
  POINT WorldToDev3(GPOINT3D p) { return ToDev3(StackM(), p); }
  double PixelSize() const { return m_winH / m_devH; }
  // True when world x and y reach the device by one scale and a shift (a
  // view straight down the z axis, not turned, no stack): a circle stays a
  // circle of its radius over PixelSize, and an arc keeps its angles.
  bool PlainScale();
  // True when the stack (if any) draws 2-D shapes the same shape, larger or
  // smaller: a circle stays a circle of DistToDev's radius. Turned or
  // mirrored placements keep circles but not an arc's or an ellipse's
  // angles, so those ask with turnable false.
  bool StackKeepsShape(bool turnable);

 private:
  // --- colours, widths and styles (GDrawStyle.cpp)
  void* SetLColor(uint32_t c);
  void* SetFColor(uint32_t c);
  void* SetTColor(uint32_t c);
  void SetLWidth(uint32_t w);
  uint32_t GetLWidth();
  int32_t LWFactor();
  void SetLStyle(const void* rec);
  void SetFillProps(const MSGS_GPSetFillProps* r);
  bool SetAttrs(const MSGS_GPSetAttrs* r);
  void SetFStyle(const void* rec);
  void Clear(uint32_t c);
  void ClearFStyle(const MSGS_GPClearFStyle* r);
  bool PainterPlain();
  bool Antialiasing();

  // --- primitives (GDrawPrims.cpp, GDrawCurves.cpp, GDrawDash.cpp)
  void DrawPiece(POINT a, POINT b, bool inDash);
  void GLine2(const GLINE2D* l);
  void Poly2(const MSGS_GPPoints2* r);
  void Pgon2(const MSGS_GPPoints2* r);
  void FillPgon2(const MSGS_GPPoints2* r);
  void FillPgon3(const MSGS_GPPoints3* r);
  void DashLine2(const GLINE2D* l);
  void DashPoly2(uint32_t n, const GPOINT2D* p);
  void SolidPoly2(uint32_t n, const GPOINT2D* p);
  // The device points of a solid 2-D polyline, drawn as SolidPoly2 draws.
  void SolidDev(uint32_t n, const POINT* d);
  void Point2(const GPOINT2D* p);
  void Point3(const GPOINT3D* p);
  void GLine3(const GLINE3D* l);
  void Poly3(const MSGS_GPPoints3* r, bool closed);
  void Box3(const GPOINT3D* c);
  void Cir2(const GCIR2D* c);
  void FillCir2(const GCIR2D* c);
  void Arc2(const GARC2D* a);
  void Elip2(const GELIP2D* e);
  void FillElip2(const GELIP2D* e);
  void ElA2(const GELA2D* e);
  void Curve3(MSGID gc, const void* shape, bool closed);
  void FillCurve3(MSGID gc, const void* shape);
  void CurveAsPoly2(MSGID gc, const void* shape, MSGID as);
  POINT* OnePixelCurve2(MSGID gc, const void* shape, uint32_t* count);
  bool FewPixelCurve2(MSGID gc, const void* shape);
  void Rect2(const GPRECT2* r);
  void FillRect2(const GPRECT2* r);
  void RRect2(const GPRRECT2* r);
  void FillRRect2(const GPRRECT2* r);
  void Frame3D2(const MSGS_GPFrame3D2* r);
  void Rect4Color2(const MSGS_GPRect4Color2* r);
  RECT DevRect(double x, double y, double w, double h);
  void ImageRect2(const MSGS_GPImageRect2* r);
  void ImageAt2(const MSGS_GPImageAt2* r);
  void ImageRot2(const MSGS_GPImageRot2* r);
  void ImageScaled2(const MSGS_GPImageScaled2* r);
  void Triangles2(const MSGS_GPTriangles2* r);
  // Device points of n world points into the work array; null when refused.
  POINT* WorkPoints2(uint32_t n, const GPOINT2D* p, const TMATD* m);
  POINT* WorkPoints3(uint32_t n, const GPOINT3D* p, const TMATD* m);
  POINT* WorkPoints(uint32_t n);
  void Device(MSGID id, const void* rec) {
    if (m_pDev) m_pDev->Msg(id, MpPtr(rec));
  }

  // --- fill groups (GDrawFill.cpp)
  bool InFill() const { return m_nFill > 0; }
  void ToBuilder(MSGID id, const void* points, uint32_t n);
  void BeginFill();
  void EndFill();
  void PathBegin();
  void PathVertex(const GPOINT3D* p);
  void PathEnd();

  // --- text (GDrawText.cpp)
  int32_t PixelHeight(double h) const;
  IMObject* OutlineFont(IMObject* font);
  void Text2(const MSGS_GPText2* r);
  // The record's box kept for its later draws: the font's ink box, with the
  // background's far box when one is filled; left invalid when the font
  // cannot bound its strokes.
  void KeepTextBox(IMObject* font, const MSGS_GPText2* r);
  void Text3(const MSGS_GPText3* r);
  void* TextBox(const MSGS_GPTextBox* r);
  void* TextLine(const MSGS_GPTextLine* r);
  void TextDflt(const MSGS_GPTextDflt* r);
  void TextCB(const MSGS_GPTextCB* r);

  // --- shadows (GDrawShadow.cpp)
  const GSHADOW* Shadow();
  bool ShadowBegin(const GEXT3* box);
  void ShadowEnd();
  void SaveForShadow(uint32_t alpha);
  void RestoreAfterShadow();
  void ShadowRect2(const GPRECT2* r);
  void ShadowRRect2(const GPRRECT2* r);
  void ShadowCir2(const GCIR2D* c);
  void ShadowElip2(const GELIP2D* e);
  void ShadowPgon2(const MSGS_GPShadowPgon2* r);
  static uint32_t NextAlpha(uint32_t a, float fade);

  // --- handles, cursors and window services (GDrawHandles.cpp)
  void DrawHandles(const MSGS_GPDrawHandles* r);
  void DrawHandle(const GPOINT2D* p);
  int32_t HitHandles(const MSGS_GPHitHandles* r);
  bool PtInHandle(const MSGS_GPPtAt* r);
  bool NearPt(const MSGS_GPPtAt* r);
  void XHCsr2(const GPOINT3D* p);
  void XHCsr3(const GPOINT3D* p);
  void PickCsr(const GPOINT3D* p);
  void LineCsr(const MSGS_GPLineCsr* r);
  void WinCsr(const MSGS_GPWinCsr* r);
  void* ToOwner(MSGID id, MPPTR mp);

  // Owner and device.
  IControl* m_pOwner = nullptr;  // not counted: the owner owns the renderer
  IDraw* m_pDev = nullptr;       // not counted
  DEVICE m_devInfo{};
  RECT m_devRect{};
  int32_t m_x0 = 0;
  int32_t m_y0 = 0;
  double m_devW = 400;
  double m_devH = 300;
  int32_t m_dpiX = 0;
  int32_t m_dpiY = 0;

  // View.
  GVIEW m_view{};
  GVIEW* m_pView = &m_view;
  double m_winL = 0;
  double m_winB = 0;
  double m_winW = 8;
  double m_winH = 6;
  TMATD m_w2v{};
  TMATD m_v2w{};
  TMATD m_rot{};
  TMATD m_rotT{};
  GPOINT3D m_xAxis{1, 0, 0};
  GPOINT3D m_yAxis{0, 1, 0};
  GPOINT3D m_zAxis{0, 0, -1};
  bool m_is2D = false;
  bool m_anchorTL = false;
  bool m_raw = false;
  const TMATD* m_pLevel0 = nullptr;  // the stack's identity level
  GPOINT3D m_corners[5]{};

  // Attributes.
  IMObject* m_pDoc = nullptr;
  IMObject* m_pStyleDoc = nullptr;
  uint32_t m_idObj = 0;
  uint32_t m_lColor = 0xFF000000;
  uint32_t m_fColor = 0;
  uint32_t m_tColor = 0xFF000000;
  uint32_t m_bkColor = 0xFFFFFFFF;
  int32_t m_nLock = 0;
  uint32_t m_lWidth = 0;  // as sent to the device: times the document's factor
  ILStyleIB* m_pDash = nullptr;
  IMObject* m_pPainter = nullptr;
  IMObject* m_pStyleSrc = nullptr;
  GFILLREC m_fill{};
  ILStyleIB* m_pDirectL = nullptr;  // owned
  IFStyleIB* m_pDirectF = nullptr;  // owned

  // Work arrays and fill groups.
  IArray* m_pWork = nullptr;       // owned: POINT elements
  IGeoProc* m_pBuilder = nullptr;  // owned
  int32_t m_nFill = 0;
  std::vector<int32_t> m_counts;  // vertex counts of the returned area, the open one last

  // Shadows.
  uint32_t m_shLColor = 0;
  uint32_t m_shFColor = 0;
  IMObject* m_shPainter = nullptr;

  // Handles.
  double m_handle = 0;  // half size in world units, kept after drawing

  // Which family took an id lately, by the id's remainder; kFamilyUnknown
  // for none yet, kFamilies for the renderer's own ids and its base's.
  static constexpr uint8_t kFamilyUnknown = 0xFF;
  static constexpr uint32_t kFamilyHits = 64;
  struct FamilyHit {
    MSGID id = 0;
    uint8_t family = kFamilyUnknown;
  };
  FamilyHit m_familyHits[kFamilyHits];
};
