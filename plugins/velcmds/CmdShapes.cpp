// Shape, connector, image, index and data-grid commands: the page-layout
// objects placed in a drawing. Each builds one temporary object in the
// dynamic-entity slot, shows it as a rubber band while the cursor moves and
// commits it; a new shape's in-place text editor starts once the command
// has ended.
#include <algorithm>
#include <cmath>
#include <string>

#include "CmdEditImpl.h"
#include "PointCmdImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Attributes.h"
#include "tarne/GetInfo.h"

namespace velcmds {

namespace {

constexpr int32_t ENTDATA_FNAME = 51;

void ShapeCrossHair(const MSGS_CmdDrawCsr* r) {
  if (r && r->gdraw && r->pt) r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
}

// Starts the object of the class in the command document, kept temporary
// in the dynamic-entity slot; null (the command then ended) when the
// document refuses it.
IMObject* Begin(CCmd* cmd, uint32_t code) {
  // BeginDynEnt's extra answer is dropped: the callers here need only the entity and return
  // IM_RTN_NOTHING themselves when it is null.
  void* answer = nullptr;
  return BeginDynEnt(cmd, code, &answer);
}

// ---------------------------------------------------------------------------

class CCmdGShape final : public CPointCmd2 {
 public:
  // State 0 waits for the centre, state 1 for a point that sets the size. Only the pointer to the
  // shape name is kept, so the string must outlive the command; the starters below pass literals.
  explicit CCmdGShape(const char16_t* shape) : CPointCmd2(PassOn::ObjectIds), m_shape(shape) {}
  // The slot is shared by the commands of this file, so it is emptied here; otherwise it would
  // still point at this command's entity after the command has gone.
  ~CCmdGShape() override { pgp[hDynEnt] = nullptr; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdAbort:
      case MSG_CmdBreak:
        CommonAbort(this);
        return IM_RTN_NOTHING;
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 3 : 17; }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      IMObject* e = Begin(this, veldb::kClassGShape);
      // On refusal Begin has already ended the command, so the method returns without touching any
      // member.
      if (!e) return IM_RTN_NOTHING;
      m_centre = p;
      SetPt2(e, u"center", m_centre);
      SetEnum(e, u"shape", m_shape);
      DataChanged(e);
      // Prompt and DrawCsr both choose by m_state, so it moves on before the request for the
      // second point starts.
      m_state = 1;
      RunRequest(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    IMObject* e = pgp[hDynEnt];
    // The size is set again from the click itself, since the last rubber-band size came from a
    // cursor position that may differ.
    SizeTo(e, p);
    NewEntityAdded(e, true);
    PostTextEdit(e);
    // Release may destroy the command, so it comes last and no member is used after it.
    Release();
    return IM_RTN_NOTHING;
  }
  // The shape grows symmetrically about its centre.
  void SizeTo(IMObject* e, const GPOINT2D& p) {
    // The distance from the centre is half the size, and fabs lets the point lie on any side of
    // it. With the centre at (10, 5) and p at (13, 3) the size is 6 by 4.
    SetSize(e, u"size", {2 * std::fabs(p.x - m_centre.x), 2 * std::fabs(p.y - m_centre.y)});
    DataChanged(e);
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    if (m_state == 1 && pgp[hDynEnt]) {
      SizeTo(pgp[hDynEnt], To2(*r->pt));
      RedrawEnt(r->view, pgp[hDynEnt], true);
    }
  }

  const char16_t* m_shape;
  GPOINT2D m_centre{};
};

// ---------------------------------------------------------------------------

class CCmdGSLink final : public CCmd {
 public:
  // Two link picks make one connector, after which the state returns to 0 and the same command
  // object starts the next one. It therefore goes on making connectors until it is ended from
  // outside OnLink.
  CCmdGSLink() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }
  ~CCmdGSLink() override { pgp[hDynEnt] = nullptr; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 60 : 61);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdLinkId:
        return OnLink(MPARMPTR(const LINKID*));
      case MSG_CmdAbort:
        CommonAbort(this);
        return IM_RTN_NOTHING;
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnLink(const LINKID* l) {
    if (!l) return IM_RTN_NOTHING;
    // A local copy, because the id in it is cleared below to make the loose end while the caller's
    // record is const.
    LINKID link = *l;
    if (m_state == 0) {
      IMObject* c = Begin(this, veldb::kClassGSLink);
      if (!c) return IM_RTN_NOTHING;
      m_first = static_cast<IMObject*>(MsgSlot(hCmdDoc, MSG_IdxGet, MpU32(link.objId)));
      m_end1 = reinterpret_cast<IMObject*>(MakeAtrLinkRef(AsEntity(c), &link, 1));
      // The second end starts loose, at the first link point.
      link.objId = 0;
      m_end2 = reinterpret_cast<IMObject*>(MakeAtrLinkRef(AsEntity(c), &link, 2));
      DataChanged(c);
      m_state = 1;
      RunRequest(u"$REQLINKPT");
      return IM_RTN_NOTHING;
    }
    if (m_state != 1) {
      Msg(MSG_CmdBreak, 0);
      return IM_RTN_NOTHING;
    }
    IMObject* c = pgp[hDynEnt];
    // The reference made for the loose end is kept and given the picked link, with the same end
    // number 2 that it was made with.
    MSGS_AtrSetLink set{&link, 2};
    MsgTo(m_end2, MSG_AtrSetData, MpPtr(&set));
    DataChanged(c);
    auto* second = static_cast<IDbObject*>(MsgSlot(hCmdDoc, MSG_IdxGet, MpU32(link.objId)));
    NewEntityAdded(c, false);
    // The connector joins the container that holds the second object. If that object is not found
    // or has no parent, the connector stays where NewEntityAdded left it.
    if (second && second->DbParent()) second->DbParent()->DbAppend(c);
    // Both ends are executed only now, when the second link is set and the connector has its final
    // parent.
    MsgTo(m_end1, MSG_AtrExecute);
    MsgTo(m_end2, MSG_AtrExecute);
    // The committed connector is let go completely: slot, end pointers and command document are
    // cleared before the next link point is requested, so the next round begins as a new command
    // would.
    pgp[hDynEnt] = nullptr;
    m_end1 = m_end2 = nullptr;
    m_first = nullptr;
    m_state = 0;
    pgp[hCmdDoc] = nullptr;
    RunRequest(u"$REQLINKPT");
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    if (m_state == 0) ShapeCrossHair(r);
    IMObject* c = pgp[hDynEnt];
    if (m_state == 1 && c && m_end2) {
      DataChanged(c);
      // The message gives the address of the loose end's point, and the cursor position is written
      // straight into it. This happens before the draw below, so the band reaches the present
      // cursor; a null address is skipped.
      if (auto* loose = static_cast<GPOINT3D*>(m_end2->Msg(MSG_AtrGetEvent, MpU32(2)))) *loose = *r->pt;
      if (r->gdraw) c->Msg(MSG_EntDraw, MpPtr(r->gdraw));
    }
    return IM_RTN_NOTHING;
  }

  // 0 waits for the first link point, 1 for the second.
  int32_t m_state = 0;
  IMObject* m_end1 = nullptr;  // the link references belong to the connector
  IMObject* m_end2 = nullptr;
  IMObject* m_first = nullptr;
};

// ---------------------------------------------------------------------------

// The filters of the image dialog: label and pattern alternating.
constexpr const char16_t* kImageFilters[] = {
    u"0-All files",  u"*.*",          u"0+All Images", u"*.bmp;*.ico;*.jpeg;*.jpg;*.doror;*.png;*.tiff;*.tif",
    u"1+BMP Files",  u"*.bmp",        u"1+JPEG Files", u"*.jpeg;*.jpg",
    u"1+ICO Files",  u"*.ico;*.icns", u"1+PNG Files",  u"*.png",
    u"1+TIFF Files", u"*.tiff;*.tif",
};

// Runs in three stages: state 0 waits for the file dialog, state 1 for the origin and state 2 for
// the right side. The entity is made only once a file is chosen, so a cancelled dialog leaves
// nothing in the drawing.
class CCmdImage final : public CPointCmd3 {
 public:
  CCmdImage() : CPointCmd3(PassOn::ObjectIds) {
    // A double-zero list of the labels and patterns.
    for (const char16_t* f : kImageFilters) {
      m_filters += f;
      // Appending a literal leaves out its terminating zero, so it is added by hand. No label or
      // pattern may be empty, as it would read as the end of the list.
      m_filters.push_back(0);
    }
    m_filters.push_back(0);
    const std::u16string start = u"%Documents/fishbowl.png";
    // copy() writes no terminator; m_path starts zero-filled and at most SVC_MAX_PATH - 1
    // characters are copied, so a zero always remains at the end.
    start.copy(m_path, SVC_MAX_PATH - 1);
    // The filters and the path are members, not locals, so these pointers stay valid for as long
    // as the command lives, also after the constructor returns.
    MSGS_DMgrFileDlg r{this, m_filters.c_str(), m_path, m_path, 0, &FilterIndex(), nullptr};
    MsgSlot(hDocMgr, MSG_DMgrFileNameDlg, MpPtr(&r));
  }
  ~CCmdImage() override { pgp[hDynEnt] = nullptr; }
  static int32_t& FilterIndex() {
    // Static, so its address outlives the command, and an index stored there is the one the next
    // image command starts with.
    static int32_t index = 0;
    return index;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgFileNameOk:
        return OnChosen(MPARMPTR(const MSGS_DlgFileChosen*));
      case MSG_CmdAbort:
      case MSG_CmdBreak:
      case MSG_DlgFileNameCancel:
        CommonAbort(this);
        return IM_RTN_NOTHING;
    }
    return CPointCmd3::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 1 ? 45 : m_state == 2 ? 46 : 0; }
  void* OnChosen(const MSGS_DlgFileChosen* r) {
    // A second answer after the first would begin another entity over the one in the slot, so only
    // state 0 accepts a file.
    if (!r || !r->path || m_state != 0) return IM_RTN_NOTHING;
    IMObject* e = Begin(this, veldb::kClassImageObj);
    if (!e) return IM_RTN_NOTHING;
    MRef<IStr> name(MakeStr(r->path));
    // The field is set through the address of an IStr pointer, hence this local; the MRef keeps
    // the string alive during the call.
    IStr* p = name.get();
    MDMObjSetData(e, u"filename", &p, ENTDATA_FNAME);
    m_state = 1;
    RunRequest(u"$REQPT3");
    return IM_RTN_NOTHING;
  }
  void* OnPoint(const GPOINT3D& p) override {
    IMObject* e = pgp[hDynEnt];
    if (!e) return IM_RTN_NOTHING;
    if (m_state == 1) {
      SetPt3(e, u"origin", p);
      DataChanged(e);
      m_state = 2;
      RunRequest(u"$REQPT3");
      return IM_RTN_NOTHING;
    }
    if (m_state != 2) return IM_RTN_NOTHING;
    SetPt3(e, u"rightside", p);
    DataChanged(e);
    // The properties are changed in place, before the entity is committed.
    if (auto* props = static_cast<ENTPROPS*>(e->Msg(MSG_EntGetProps, 0))) props->color = 0;
    NewEntityAdded(e, true);
    Release();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (m_state == 1) ShapeCrossHair(r);
    IMObject* e = pgp[hDynEnt];
    if (m_state == 2 && e) {
      SetPt3(e, u"rightside", *r->pt);
      DataChanged(e);
      RedrawEnt(r->view, e, true);
      if (r->gdraw) {
        r->gdraw->Msg(MSG_GPSetLColor, MpU32(0xFFEE0000u));
        r->gdraw->Msg(MSG_GPSetFColor, MpU32(0xAFEE673Bu));
        GPOINT2D at{r->pt->x, r->pt->y};
        r->gdraw->Msg(MSG_GPDrawHandle, MpPtr(&at));
      }
    }
  }

  std::u16string m_filters;
  char16_t m_path[SVC_MAX_PATH] = {};
};

// ---------------------------------------------------------------------------
// The index box and the data grid: a box from two corners, its origin the
// upper left corner and its size positive.

class CCmdBoxObj final : public CPointCmd2 {
 public:
  // The class code and the flag are all that separates the index box from the data grid.
  CCmdBoxObj(uint32_t code, bool textEdit)
      : CPointCmd2(PassOn::ObjectIds), m_code(code), m_textEdit(textEdit) {}
  ~CCmdBoxObj() override { pgp[hDynEnt] = nullptr; }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdAbort) {
      CommonAbort(this);
      MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
      return IM_RTN_NOTHING;
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 17 : 18; }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      IMObject* e = Begin(this, m_code);
      if (!e) return IM_RTN_NOTHING;
      // Kept as the fixed corner; BoxTo measures from it for every cursor move and for the final
      // click.
      m_first = p;
      StartFrame(e, m_first);
      return IM_RTN_NOTHING;
    }
    IMObject* e = pgp[hDynEnt];
    BoxTo(e, p);
    NewEntityAdded(e, true);
    if (m_textEdit) PostTextEdit(e);
    Release();
    return IM_RTN_NOTHING;
  }
  void BoxTo(IMObject* e, const GPOINT2D& b) {
    // y grows upwards, so the upper left corner is the smallest x and the largest y. Corners (8,
    // 2) and (3, 6) give the origin (3, 6) and the size 5 by 4, whichever is clicked first.
    SetPt2(e, u"origin", {std::min(m_first.x, b.x), std::max(m_first.y, b.y)});
    SetSize(e, u"size", {std::fabs(m_first.x - b.x), std::fabs(m_first.y - b.y)});
    DataChanged(e);
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (m_state == 0) ShapeCrossHair(r);
    if (m_state == 1 && pgp[hDynEnt]) {
      BoxTo(pgp[hDynEnt], To2(*r->pt));
      RedrawEnt(r->view, pgp[hDynEnt], true);
    }
  }

  uint32_t m_code;
  bool m_textEdit;
  GPOINT2D m_first{};
};

}  // namespace

IMObject* StartGSRect() { return StartCmd<CCmdGShape>(u"$REQPT2", u"Rect"); }
IMObject* StartGSRRect() { return StartCmd<CCmdGShape>(u"$REQPT2", u"RRect"); }
IMObject* StartGSDiamond() { return StartCmd<CCmdGShape>(u"$REQPT2", u"Diamond"); }
IMObject* StartGSTerminal() { return StartCmd<CCmdGShape>(u"$REQPT2", u"Terminal"); }
IMObject* StartGSCircle() { return StartCmd<CCmdGShape>(u"$REQPT2", u"Circle"); }
IMObject* StartGSEllipse() { return StartCmd<CCmdGShape>(u"$REQPT2", u"Ellipse"); }
IMObject* StartGSFolder() { return StartCmd<CCmdGShape>(u"$REQPT2", u"Folder"); }
IMObject* StartGSLink() { return StartCmd<CCmdGSLink>(u"$REQLINKPT"); }
// No first request is given: the constructor opens the file dialog, and OnChosen asks for the
// first point.
IMObject* StartImage() { return StartCmd<CCmdImage>(nullptr); }
// true starts the text editor on the new index box; the data grid below is placed without it.
IMObject* StartIndex() { return StartCmd<CCmdBoxObj>(u"$REQPT2", veldb::kClassIndex, true); }
IMObject* StartDGrid() { return StartCmd<CCmdBoxObj>(u"$REQPT2", veldb::kClassDGrid, false); }

}  // namespace velcmds
