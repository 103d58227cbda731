/*
 * Shows a picture, either linked by file name or embedded in the drawing, in a box that can be
 * turned. The centre and the middle of the right side are the master data; OnChanged derives
 * width, angle, corners and the cached box from them and the picture's aspect. Linked pictures
 * come from the image manager and go back to it, embedded ones belong to the object. Saving needs
 * BodySize before WriteBody, because the former encodes the picture that the latter writes.
 * Embedded data that gives no picture is kept as bytes. Files that could not be read are collected
 * here for a message, and opening a target outside the program goes through the trust gate.
 */
#include "shapes/VelImageObj.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "doc/DocText.h"
#include "entities/VelHelpersImpl.h"
#include "layout/BoxGeom.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"
#include "tarnc/Image.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/Svc.h"
#include "tarnc/TMStack.h"
#include "tarne/Canvas.h"
#include "tarne/GFont.h"
#include "tarne/TrustGate.h"
#include "tarnw/BkImage.h"
#include "tarnw/Clipboard.h"
#include "tarnw/Dialog.h"
#include "tarnw/DocMgr.h"
#include "tarnw/ShellSvc.h"
#include "tarnw/WinMgr.h"

namespace veldb {
namespace {
// Three words for byte count, width and height, two more words and a zero byte: 5 * 4 + 1. The
// kind byte before them is counted in the 56 of BodySize.
constexpr uint32_t kImageDescSize = 21;
// To the parent: convert a box {x, y, w, h} into four template units.
constexpr MSGID kMsgBoxToTemplateUnits = 2598;
// The frame and name of an image without a picture when the object has no
// colour of its own: a dropped image frames in colour 0, which draws nothing.
constexpr uint32_t kUnreadFrame = 0xFF0000FFu;
// How many unread files the message on opening names one by one.
constexpr size_t kUnreadListed = 10;
// The handle of the current resize, shared by all image objects (one
// resize at a time): 1 the centre handle, 2 the right-side handle.
int g_imageResizeMode = 0;

bool VelImageObjStartsNoCase(std::u16string_view s, std::u16string_view prefix) {
  // The length test comes first, so a text shorter than the prefix answers false and the
  // comparison sees equal lengths.
  return s.size() >= prefix.size() && SameTextNoCase(s.substr(0, prefix.size()), prefix);
}

// Gives the path back unchanged when there is no service, the service refuses or its result is
// empty, so callers always have something to try.
std::u16string Expand(const std::u16string& path) {
  char16_t out[SVC_MAX_PATH] = {};
  MSGS_SvcExpandPath r{out, path.c_str()};
  if (IMObject* svc = pgp[hServices]; svc && svc->Msg(MSG_SvcExpandPath, MpPtr(&r)) && out[0]) return out;
  return path;
}
}  // namespace

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegularFile(const std::u16string& path) {
  struct stat st {};
  return !path.empty() && ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Decides which targets may be handed to the shell: web addresses as they stand, otherwise an
// existing directory or regular file. Other schemes, .desktop files and files with an execute bit
// are refused.
bool IsDataTarget(const char16_t* target) {
  if (!target || !*target) return false;
  const std::u16string_view t(target);
  if (VelImageObjStartsNoCase(t, u"http://") || VelImageObjStartsNoCase(t, u"https://")) return true;
  std::u16string_view path = t;
  // Dropping the seven characters of the prefix leaves the plain path that stat needs.
  if (VelImageObjStartsNoCase(t, u"file://")) path = t.substr(7);
  if (path.find(u"://") != std::u16string_view::npos) return false;  // another scheme
  if (path.size() >= 8 && SameTextNoCase(path.substr(path.size() - 8), u".desktop")) return false;
  const std::string p = ToUtf8(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  // The execute bit is tested for regular files alone, since on a directory it means permission to
  // enter. One bit for owner, group or others is enough to refuse.
  if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return false;
  return true;
}

// True means that the open request was sent, not that a program started. False covers both a
// refused target and a gate that has not allowed it; the receiver can still open it later from its
// MSG_TrustAllowed handler.
bool ShellOpenThroughGate(IMObject* document, const char16_t* target, IMObject* receiver) {
  if (!IsDataTarget(target)) return false;
  if (TrustGateCheck(TRUST_SHELL_OPEN, document, target, receiver, nullptr) != TRUST_ALLOWED) return false;
  MsgSlot(hWinMgr, MSG_WMgrShellOpen, MpPtr(target));
  return true;
}

// Walks the list and its sublists and adds each unread file name once, in the order met. Names
// already in the vector count as duplicates, which is how the recursive calls share one result.
void UnreadImageFiles(IDbObject* list, std::vector<std::u16string>* files) {
  if (!list || !files) return;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    // An erased object is skipped together with what it contains, as this comes before the
    // descent.
    if (o->DbIsErased()) continue;
    if (const auto* img = dynamic_cast<const CVelImageObj*>(o); img && !img->Image() && img->m_loadFailed) {
      const std::u16string name = img->m_fileName.Get();
      if (!name.empty() && std::find(files->begin(), files->end(), name) == files->end())
        files->push_back(name);
    }
    if (o->DbFirstSL()) UnreadImageFiles(o, files);  // sheets, groups, symbols and boxes hold objects
  }
}

// No files give an empty text. Twelve files give ten names and "(and 2 more)".
std::u16string UnreadImagesText(const std::vector<std::u16string>& files) {
  if (files.empty()) return {};
  std::u16string text = files.size() == 1
                            ? u"An image file of this drawing was not found or is not a picture:"
                            : u"Image files of this drawing were not found or are not pictures:";
  for (size_t i = 0; i < files.size() && i < kUnreadListed; ++i) text += u"\n" + files[i];
  if (files.size() > kUnreadListed)
    text += u"\n(and " + FromUtf8(std::to_string(files.size() - kUnreadListed)) + u" more)";
  text += files.size() == 1 ? u"\nIt shows as a frame with its file name."
                            : u"\nThey show as frames with their file names.";
  return text;
}

CVelImageObj::CVelImageObj(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {
  Msg(MSG_EntInitAttr, 0);
}

CVelImageObj::~CVelImageObj() { DropImage(); }

// m_cached tells who owns the picture: one from the image manager is returned there, another is
// released directly. Clearing both fields makes a second call harmless and leaves m_cached right
// for a picture the object owns.
void CVelImageObj::DropImage() {
  if (!m_image) return;
  if (m_cached && pgp[hImageMgr])
    pgp[hImageMgr]->Msg(MSG_ImgMgrRelease, MpPtr(m_image));
  else
    m_image->Release();
  m_image = nullptr;
  m_cached = false;
}

// Takes over the caller's reference; DropImage releases it later.
void CVelImageObj::SetLocalImage(IImage* image) {
  // Without this test, setting the same picture again would release it and then keep the dead
  // pointer.
  if (image == m_image) return;
  DropImage();
  m_image = image;
  m_localCopy = image ? 1 : 0;
  // The encoded bytes belong to the previous picture, and BodySize would reuse them. Kept bytes go
  // only when a real picture replaces them.
  m_png.clear();
  if (image) m_kept.clear();
}

void CVelImageObj::Load() {
  // An embedded picture must not be replaced by the file. An embedded copy that gave no picture
  // does not stop here, so the file is tried for it.
  if (m_localCopy && m_image) return;
  DropImage();
  const std::u16string name = m_fileName.Get();
  if (!name.empty() && pgp[hImageMgr]) {
    const std::u16string path = Expand(name);
    m_image = static_cast<IImage*>(pgp[hImageMgr]->Msg(MSG_ImgMgrGet, MpPtr(path.c_str())));
    m_cached = m_image != nullptr;
  }
  // An empty file name without an embedded picture counts as failed too.
  m_loadFailed = m_image ? 0 : 1;
}

bool CVelImageObj::ReadBody(CBDScan& c, uint32_t version) {
  // This word is skipped; WriteBody puts 0 in its place.
  c.Read16();
  for (double* d : {&m_origin.x, &m_origin.y, &m_origin.z, &m_right.x, &m_right.y, &m_right.z})
    *d = c.ReadDouble();
  m_scale = static_cast<int32_t>(c.Read32());
  m_factory = ReadFlag(c);
  std::u16string name;
  if (c.Failed() || !ReadText(c, version, &name)) return false;
  m_fileName.Set(name);
  // What the object held before must go before the image part is read, because ReadImage sets
  // these fields anew and a stale picture would stop its bytes from being kept.
  DropImage();
  m_localCopy = 0;
  m_loadFailed = 0;
  m_kept.clear();
  // A record may end after the file name; it then has no image part, and the message below loads
  // the file instead.
  if (c.Remaining() != 0 && !ReadImage(c)) return false;
  Msg(MSG_EntDataChanged, 0);
  return true;
}

// The image part after the file name: a kind byte, and for kinds 1 and 2
// the description and the pixels or the PNG file.
bool CVelImageObj::ReadImage(CBDScan& c) {
  // Taken before the kind byte is read, so kept bytes begin with it and can be written back as
  // they are.
  const uint8_t* part = c.GetPos();
  const size_t partSize = c.Remaining();
  const uint8_t kind = c.Read8();
  // Returns before the guard below exists, so an empty image part leaves nothing kept.
  if (kind == 0) return !c.Failed();
  // A copy this program cannot make a picture of (an unknown kind, pixels
  // that do not fit, a PNG it cannot decode) is kept as it was stored.
  struct KeepUnmade {
    CVelImageObj* obj;
    const uint8_t* part;
    size_t size;
    ~KeepUnmade() {
      if (!obj->m_image) obj->m_kept.assign(part, part + size);
    }
  } keep{this, part, partSize};
  m_localCopy = 1;
  const uint32_t count = c.Read32();
  const uint32_t w = c.Read32();
  const uint32_t h = c.Read32();
  c.Skip(9);  // two words of the description and a zero byte
  if (c.Failed()) return false;
  if (kind == 1) {
    // The sizes come from the file: the pixels must be whole, inside the
    // record and of a sane size, or the object has no image.
    const uint64_t bytes = 4ull * w * h;
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || bytes != count || bytes > c.Remaining())
      return true;
    // The new raster must hold the whole copy; its room is counted in pixels of 4 bytes. If it is
    // missing or too small, the image is released and the stored bytes are kept instead.
    if (IImage* img = MakeImage(w, h)) {
      if (IMGRASTER* r = img->ImgGetRaster();
          r && r->pixels && static_cast<uint64_t>(r->end - r->pixels) * 4 >= bytes) {
        std::memcpy(r->pixels, c.Take(static_cast<size_t>(bytes)), static_cast<size_t>(bytes));
        m_image = img;
      } else {
        img->Release();
      }
    }
  } else if (kind == 2) {
    // The PNG is the rest of the record. The count and the sizes read above play no part for this
    // kind.
    const size_t n = c.Remaining();
    const uint8_t* data = c.Take(n);
    m_image = data ? MakeImage(u"data.png", data, static_cast<uint32_t>(n)) : nullptr;
  }
  return !c.Failed();
}

// Not a mere query: for an embedded picture it fills m_png, which WriteBody then writes. The 56
// bytes are 2 for the first word, 48 for six doubles, 4 for the scale, 1 flag and 1 kind byte.
int64_t CVelImageObj::BodySize(uint32_t version) {
  int64_t size = 56 + TextSize(version, m_fileName.Get());
  if (m_localCopy && m_image) {
    // A repeated call before the write reuses the encoded bytes, so the size stays the one that
    // was announced.
    if (m_png.empty()) {
      void* mem = nullptr;
      const uint32_t n = SaveImgToMem(m_image, IMGFILETYPE_PNG, &mem);
      if (n && mem) m_png.assign(static_cast<uint8_t*>(mem), static_cast<uint8_t*>(mem) + n);
      std::free(mem);
    }
    // If encoding failed, nothing is added, and WriteBody then puts the single kind byte 0.
    if (!m_png.empty()) size += kImageDescSize + static_cast<int64_t>(m_png.size());
  } else if (!m_image && !m_kept.empty()) {
    size += static_cast<int64_t>(m_kept.size()) - 1;  // the kind byte is counted above
  }
  return size;
}

// Its branches must follow those of BodySize, or the record would not have the announced length.
// It does not encode by itself: with m_png empty, an embedded picture is left out.
void CVelImageObj::WriteBody(RecWriter& w, uint32_t version) {
  w.Put16(0);
  for (double v : {m_origin.x, m_origin.y, m_origin.z, m_right.x, m_right.y, m_right.z}) w.PutDouble(v);
  w.Put32(static_cast<uint32_t>(m_scale));
  w.Put8(m_factory ? 1 : 0);
  WriteRecStr(w, version, m_fileName.Get());
  if (m_localCopy && m_image && !m_png.empty()) {
    const IMGRASTER* r = m_image->ImgGetRaster();
    const uint32_t iw = r ? static_cast<uint32_t>(r->width) : 0,
                   ih = r ? static_cast<uint32_t>(r->height) : 0;
    // Embedded pictures are written as kind 2, including those that were read as the raw pixels of
    // kind 1.
    w.Put8(2);
    w.Put32(4 * iw * ih);
    w.Put32(iw);
    w.Put32(ih);
    w.Put32(0);
    w.Put32(0);
    w.Put8(0);
    w.PutBytes(m_png.data(), m_png.size());
  } else if (!m_image && !m_kept.empty()) {
    // The kept bytes already start with their kind byte, so none is put before them.
    w.PutBytes(m_kept.data(), m_kept.size());
  } else {
    w.Put8(0);
  }
  // Dropped after the write, so the next save encodes the picture as it is then.
  m_png.clear();
  m_png.shrink_to_fit();
}

void CVelImageObj::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelImageObj*>(copy);
  c->m_origin = m_origin;
  c->m_right = m_right;
  c->m_scale = m_scale;
  c->m_factory = m_factory;
  c->m_localCopy = m_localCopy;
  c->m_fileName.Set(m_fileName.Get());
  if (m_image) c->SetLocalImage(m_image->ImgCopy());
  // Has to follow SetLocalImage, which clears the kept bytes and sets the embedded flag.
  c->m_kept = m_kept;
  // For a linked picture this puts the flag back to 0, so the message below makes Load drop the
  // duplicate and ask the image manager. For an embedded one the flag stays 1 and Load leaves the
  // duplicate alone.
  c->m_localCopy = m_localCopy;
  c->Msg(MSG_EntDataChanged, 0);
}

void* CVelImageObj::OnChanged(void* field) {
  // Loads when the changed field is unknown or is the file name. Callers that pass another field,
  // such as &m_right during a drag, avoid fetching the picture again.
  if (!field || field == m_fileName.Field()) Load();
  // Without a picture m_aspect keeps its last value, so the box still has a height.
  if (m_image)
    if (const IMGRASTER* r = m_image->ImgGetRaster(); r && r->width > 0) {
      m_aspect = static_cast<double>(r->height) / r->width;
      m_loadFailed = 0;
    }
  // The right point is half a width away from the centre. Origin (0, 0), right (3, 4) and aspect
  // 0.5 give width 10, height 5 and an angle of about 53 degrees; the local corner (5, 2.5) lands
  // on (1, 5.5).
  const GPOINT2D o{m_origin.x, m_origin.y}, rs{m_right.x, m_right.y};
  m_w = 2 * Dist2Pts(&o, &rs);
  m_angle = Ang2Pts(&o, &rs);
  m_h = m_aspect * m_w;
  const double c = std::cos(m_angle), s = std::sin(m_angle);
  const double local[4][2] = {
      {-m_w / 2, -m_h / 2}, {m_w / 2, -m_h / 2}, {m_w / 2, m_h / 2}, {-m_w / 2, m_h / 2}};
  for (int i = 0; i < 4; ++i)
    m_corners[i] = {o.x + local[i][0] * c - local[i][1] * s, o.y + local[i][0] * s + local[i][1] * c};
  // The repeated first corner closes the outline for the five-point polygons in OnDraw and
  // DrawUnread.
  m_corners[4] = m_corners[0];
  GEXT3& b = m_cache.box;
  // Starts as a point at the first corner and grows over the other three; in the example above it
  // ends as (-5, -5.5) to (5, 5.5).
  b = {{m_corners[0].x, m_corners[0].y, 0}, {m_corners[0].x, m_corners[0].y, 0}, 1, {}};
  for (int i = 1; i < 4; ++i) {
    b.low.x = std::min(b.low.x, m_corners[i].x);
    b.low.y = std::min(b.low.y, m_corners[i].y);
    b.high.x = std::max(b.high.x, m_corners[i].x);
    b.high.y = std::max(b.high.y, m_corners[i].y);
  }
  m_cache.valid = 1;
  return nullptr;
}

void* CVelImageObj::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      OnChanged(MPARMPTR(void*));
      break;
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_EntDblClick:
      return OnDblClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 160, u"  file=%1 origin=%2 width=%3 height=%4 angle=%5\n", u"szddb",
                   m_fileName.Obj() ? m_fileName.Obj()->StrPtr() : u"", &m_origin, m_w, m_h, m_angle);
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(const TMATD*)) {
        TFormP3(tm, &m_origin);
        TFormP3(tm, &m_right);
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSetReadOnly:
      // The read-only state is held in m_factory, which is also stored with the object and stops
      // OnDblClick from opening the file.
      m_factory = mp ? 1 : 0;
      return IM_RTN_NOTHING;
    case MSG_EntIsReadOnly:
      return RtnBool(m_factory != 0);
    case MSG_EntSnapToGrid:
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*); r && r->grid && (r->flags & 1)) {
        SnapPt3(r->grid, &m_origin);
        // The right side snaps only if bits 1, 2 and 8 are all set: flags 11 move both points,
        // flags 3 just the origin.
        if ((r->flags & 11) == 11) SnapPt3(r->grid, &m_right);
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && (r->code == EGI_ORG_PT || r->code == EGI_CEN_PT) && r->output) {
        *static_cast<GPOINT3D*>(r->output) = m_origin;
        return RtnBool(true);
      }
      break;
    case MSG_ScriptRunText:
      return OnCommand(MPARMPTR(const char16_t*));
    case MSG_EntResizeStart:
      return OnResizeStart(MPARMPTR(MOUSEPKT*));
    case MSG_EntResizeTo:
      if (const auto* q = MPARMPTR(const GPOINT2D*); q && g_imageResizeMode) {
        // With origin (2, 2) and the pointer at (5, 6), the centre handle puts the right side at
        // (7, 2), level and 5 away; the right-side handle puts it at (5, 6). Both give width 10.
        const GPOINT2D o{m_origin.x, m_origin.y};
        if (g_imageResizeMode == 1)
          m_right = {m_origin.x + Dist2Pts(&o, q), m_origin.y, m_right.z};
        else
          m_right = {q->x, q->y, m_right.z};
        Msg(MSG_EntDataChanged, MpPtr(&m_right));
      }
      return IM_RTN_NOTHING;
    case MSG_TrustAllowed:
      return OnTrustAllowed(MPARMPTR(const TRUSTREQ*));
    case MSG_EntMakeRsc:
      if (auto* s = MPARMPTR(IStr*)) s->StrAppend(TemplateLine().c_str());
      return IM_RTN_NOTHING;
    case MSG_CtlTooltip:
      // The file name is shown when the base class has no tooltip of its own.
      if (!AsBool(CVelEntity::Msg(idMsg, mp))) ShowTooltipAt(MPARMPTR(const CTLHOVER*), m_fileName.Get());
      return IM_RTN_NOTHING;
    case MSG_DlgFileChosen:
      // The answer to the dialog that ExtractImage opened; without a path or a picture nothing is
      // saved.
      if (const auto* r = MPARMPTR(const MSGS_DlgFileChosen*); r && r->path && *r->path && m_image)
        m_image->ImgSaveFile(r->path);
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"scale", &m_scale, ENTDATA_INT);
        Report(p, svc, u"origin", &m_origin, ENTDATA_GPOINT3D);
        Report(p, svc, u"rightside", &m_right, ENTDATA_GPOINT3D);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
        Report(p, svc, u"localcopy", &m_localCopy, ENTDATA_BOOL);
        Report(p, svc, u"filename", m_fileName.Field(), ENTDATA_FNAME);
        Report(p, svc, u"image", &m_image, ENTDATA_IMAGE, nullptr, nullptr, MDF_ALIAS);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

// Dragging the centre handle sets the half width, unrotated; dragging the
// right-side handle scales and turns the image.
void* CVelImageObj::OnResizeStart(MOUSEPKT* pkt) {
  // Cleared first, so after a start that fails the MSG_EntResizeTo messages change nothing.
  g_imageResizeMode = 0;
  IControl* view = pkt ? pkt->window : nullptr;
  auto* gd = view ? static_cast<IMObject*>(view->Msg(MSG_CnvGetGDraw, 0)) : nullptr;
  if (!gd) return RtnBool(false);
  const GPOINT2D o{m_origin.x, m_origin.y}, r{m_right.x, m_right.y};
  MSGS_GPPtAt atOrigin{&o, pkt->x, pkt->y}, atRight{&r, pkt->x, pkt->y};
  // The centre is tried first and wins where the two handles overlap, as on a very small image.
  if (AsBool(gd->Msg(MSG_GPPtInHandle, MpPtr(&atOrigin))))
    g_imageResizeMode = 1;
  else if (AsBool(gd->Msg(MSG_GPPtInHandle, MpPtr(&atRight))))
    g_imageResizeMode = 2;
  else
    return RtnBool(false);
  // Either handle starts by levelling the image at its present width; a right-side drag turns it
  // again with the next pointer position.
  m_right = {m_origin.x + Dist2Pts(&o, &r), m_origin.y, m_right.z};
  Msg(MSG_EntDataChanged, MpPtr(&m_right));
  return RtnBool(true);
}

void* CVelImageObj::OnHitTest(const MSGS_EntHitTest* r) {
  if (!r) return nullptr;
  const double dx = r->pt.x - m_origin.x, dy = r->pt.y - m_origin.y;
  // Turns the point back by the angle, so the tilted box can be tested as a level one. With width
  // 10, height 5 and 53 degrees around (0, 0), the point (4, -3) becomes about (0, -5) and misses,
  // although it lies inside the cached box.
  const double c = std::cos(-m_angle), s = std::sin(-m_angle);
  const double x = dx * c - dy * s, y = dx * s + dy * c;
  return std::fabs(x) <= m_w / 2 && std::fabs(y) <= m_h / 2 ? static_cast<IMObject*>(this) : nullptr;
}

void* CVelImageObj::OnDblClick(MOUSEPKT* pkt) {
  // A click taken by the base handling and a read-only image both end here, before the file is
  // touched.
  if (AsBool(CDbEntity::OnDblClick(pkt)) || m_factory) return RtnBool(false);
  const std::u16string name = m_fileName.Get();
  if (name.empty()) return RtnBool(true);
  const std::u16string path = Expand(name);
  MSGS_DMgrOpenDoc open{path.c_str(), nullptr, 1};
  // The document manager gets the first chance; the shell is asked only when it does not take the
  // path.
  if (!MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&open))) ShellOpenThroughGate(DocObj(), path.c_str(), this);
  return RtnBool(true);
}

void* CVelImageObj::OnTrustAllowed(const TRUSTREQ* r) {
  // The target is tested again, since the file may have changed between the question and the
  // permission.
  if (r && r->kind == TRUST_SHELL_OPEN && r->count == 1 && IsDataTarget(r->targets[0]))
    MsgSlot(hWinMgr, MSG_WMgrShellOpen, MpPtr(r->targets[0]));
  return IM_RTN_NOTHING;
}

void* CVelImageObj::OnCommand(const char16_t* text) {
  const ObjCommand c = SplitObjCommand(text);
  switch (FindKeyword(c.keyword, {u"ZOBJWIN;", u"IMGRELOAD;", u"IMGEXTRACT;", u"CLIPIMG;"})) {
    case 0:
      OpenImageWindow();
      return RtnBool(true);
    case 1:
      // Reloading applies to an embedded picture: it is replaced by the present content of its
      // file.
      if (m_localCopy && m_image) {
        const std::u16string path = Expand(m_fileName.Get());
        // The new picture is made before the old one is dropped, so a missing or unreadable file
        // leaves the old one in place.
        if (IImage* fresh = path.empty() ? nullptr : MakeImage(path.c_str())) {
          DropImage();
          m_image = fresh;
          m_png.clear();
          // Naming m_image as the field keeps OnChanged from calling Load; it just takes the new
          // aspect and rebuilds the box.
          Msg(MSG_EntDataChanged, MpPtr(&m_image));
          MsgTo(DocObj(), MSG_DocFileInvalidate, 0);
        }
        m_loadFailed = 0;
      }
      return RtnBool(true);
    case 2:
      ExtractImage();
      return RtnBool(true);
    case 3:
      if (m_image)
        if (IImage* copy = MakeImage(m_image)) {
          MsgSlot(hWinMgr, MSG_WMgrCopyImage, MpPtr(copy));
          // The copy is released as soon as the message returns, so the receiver must have what it
          // needs by then.
          copy->Release();
        }
      return RtnBool(true);
  }
  return OnDfltScriptText(text);
}

// The dialog-template line of the image: its scale, its box in template
// units as the parent converts it (left at 0 by parents that do not), and
// its file name.
std::u16string CVelImageObj::TemplateLine() {
  const double w = m_right.x - m_origin.x;
  const double box[4] = {m_origin.x, m_origin.y, w, w * m_aspect};
  int32_t units[4] = {0, 0, 0, 0};
  // The parent gets the address of this pair through the message, so its handler must expect the
  // same two pointers in the same order.
  struct {
    const double* box;
    int32_t* out;
  } convert{box, units};
  if (IMObject* parent = Parent()) parent->Msg(kMsgBoxToTemplateUnits, MpPtr(&convert));
  // Scale 0, units 10, 20, 30, 40 and the file a.png give
  // LABEL,0,PARENT,10,20,30,40,0,"a.png",IMAGE and a line end.
  std::u16string line = u"LABEL,";
  auto number = [&](int32_t v) {
    for (char c : std::to_string(v)) line += static_cast<char16_t>(c);
  };
  number(m_scale);
  line += u",PARENT";
  for (int32_t v : units) {
    line += u',';
    number(v);
  }
  line += u",0,\"" + m_fileName.Get() + u"\",IMAGE\r\n";
  return line;
}

// A window of its own that shows the object, sized to the image's pixels
// where the screen allows.
void CVelImageObj::OpenImageWindow() {
  WINPLACE place{};
  MsgSlot(hDocMgr, MSG_DMgrDefWinPlace, MpPtr(&place));
  if (const IMGRASTER* r = m_image ? m_image->ImgGetRaster() : nullptr; r && r->width > 0 && r->height > 0) {
    place.width = r->width;
    place.height = r->height;
    MsgSlot(hDocMgr, MSG_DMgrFitWinPlace, MpPtr(&place));
  }
  // A width still at 0 means that no place is known, and the view is opened without one.
  MSGS_DocFileOpenView v{place.width > 0 ? &place : nullptr, 1, this};
  MsgTo(DocObj(), MSG_DocFileOpenView, MpPtr(&v));
}

// The save dialog proposes the file name, or "$screen.png" for a web
// address or a name too long for the dialog; the chosen path comes back as
// MSG_DlgFileChosen.
void CVelImageObj::ExtractImage() {
  MsgSlot(hWinMgr, MSG_WMgrEndTooltip, 0);
  const std::u16string name = m_fileName.Get();
  const bool web = VelImageObjStartsNoCase(name, u"http://") || VelImageObjStartsNoCase(name, u"https://");
  const std::u16string proposed =
      !name.empty() && !web && name.size() < DLG_PATH_MAX ? name : Expand(u"$screen.png");
  // copy adds no terminator, so the buffer is zeroed first and at most DLG_PATH_MAX - 1 characters
  // go in. It is a member because the choice arrives in a later message, when a local buffer would
  // be gone.
  std::fill(std::begin(m_extractPath), std::end(m_extractPath), u'\0');
  proposed.copy(m_extractPath, DLG_PATH_MAX - 1);
  MSGS_DMgrFileDlg r{this, nullptr, m_extractPath, m_extractPath, FDLG_SAVEAS, &m_extractFilter, m_pDoc};
  MsgSlot(hDocMgr, MSG_DMgrFileDlg, MpPtr(&r));
}

void* CVelImageObj::OnDraw(IGeoProc* gp) {
  // Attributes are set before the test against the view, and the steps stop at the first that ends
  // the draw.
  if (!gp || SOWinDraw(gp) || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp))) || IsOutside(gp, m_cache))
    return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  // The drawing angle is taken between the origin and the right side as
  // the processor's transformation places them.
  double angle = m_angle;
  if (auto* tms = static_cast<IMObject*>(p->Msg(MSG_GPGetTMStack, 0))) {
    GPOINT2D o{m_origin.x, m_origin.y}, rs{m_right.x, m_right.y};
    tms->Msg(MSG_TMSTformP2, MpPtr(&o));
    tms->Msg(MSG_TMSTformP2, MpPtr(&rs));
    angle = Ang2Pts(&o, &rs);
  }
  MSGS_GPPoints2 poly{5, 0, m_corners};
  // A processor that does not render, such as one that picks or measures, gets the outline instead
  // of the picture, whether the picture was loaded or not.
  const bool renderer = AsBool(p->Msg(MSG_GPIsDraw, 0));
  if (m_loadFailed || !m_image || !renderer) {
    if (renderer) {
      DrawUnread(p);
    } else {
      p->Msg(MSG_GPPgon2, MpPtr(&poly));
    }
    return IM_RTN_NOTHING;
  }
  if (Ent()->DbIsErased()) {
    p->Msg(MSG_GPFillPgon2, MpPtr(&poly));
    return IM_RTN_NOTHING;
  }
  // A visible reference is shown dimmed.
  IMObject* pal = pgp[hPaletteMgr];
  // Dimming is switched on only if it was off, so the matching switch below cannot end a dimming
  // that someone else began.
  const bool dim = Ent()->DbIsVisRef() && pal && !AsBool(pal->Msg(MSG_PalIsDim, 0));
  if (dim) pal->Msg(MSG_PalDimOn, 0);
  // A scale other than 0 draws by that factor and passes no angle; with 0 the picture is fitted to
  // the box and turned.
  if (m_scale != 0) {
    MSGS_GPImageScaled2 r{m_image, {m_origin.x, m_origin.y}, m_scale, 0};
    p->Msg(MSG_GPImageScaled2, MpPtr(&r));
  } else {
    MSGS_GPImageRot2 r{m_image, {m_origin.x, m_origin.y}, m_w, m_h, angle};
    p->Msg(MSG_GPImageRot2, MpPtr(&r));
  }
  if (dim) pal->Msg(MSG_PalDimOff, 0);
  // An image without a colour gets no frame, except while it is shown as a drag frame, when a
  // fixed colour stands in.
  if (m_props.color != 0 || Ent()->DbDragFrame()) {
    p->Msg(MSG_GPSetLColor, m_props.color != 0 ? m_props.color : 0xFF0000FFu);
    p->Msg(MSG_GPPgon2, MpPtr(&poly));
  }
  if (AsBool(Msg(MSG_DbResizeFrame, 0))) {
    p->Msg(MSG_GPSetLColor, 0xFFEE0000u);
    p->Msg(MSG_GPSetFColor, 0xAFEE673Bu);
    GPOINT2D right{m_right.x, m_right.y}, centre{m_origin.x, m_origin.y};
    p->Msg(MSG_GPDrawHandle, MpPtr(&right));
    p->Msg(MSG_GPDrawHandle, MpPtr(&centre));
  }
  return IM_RTN_NOTHING;
}

// An image without a picture (its file gone, unreadable or no picture)
// still shows where it stands, so that it can be found, picked and given
// its file again: the frame of its box, and the file's name along the top
// inside it, turned with it.
void CVelImageObj::DrawUnread(IMObject* p) {
  // Colour 0 would draw nothing, so the frame gets one that shows; the name reads it back below
  // and matches the frame.
  if (AsU32(p->Msg(MSG_GPGetLColor, 0)) == 0) p->Msg(MSG_GPSetLColor, kUnreadFrame);
  MSGS_GPPoints2 poly{5, 0, m_corners};
  p->Msg(MSG_GPPgon2, MpPtr(&poly));
  // The name without its folder, read in place: nothing is allocated for
  // a draw.
  const char16_t* name = m_fileName.Obj() ? m_fileName.Obj()->StrPtr() : nullptr;
  if (!name) return;
  // The start moves past each separator of either kind, so the last one decides. A name that ends
  // in a separator leaves nothing, and just the frame is drawn.
  for (const char16_t* c = name; *c; ++c)
    if (*c == u'/' || *c == u'\\') name = c + 1;
  const size_t length = std::char_traits<char16_t>::length(name);
  // Written as negated comparisons, so a size that is not a number is turned away as well.
  if (length == 0 || !(m_w > 0) || !(m_h > 0)) return;
  uint32_t fontId = 0;
  IMObject* gfont = nullptr;
  IMObject* font = BoxFontEntry(DocObj(), &fontId, &gfont);
  if (!font) return;
  // Sized to fit the box: a character is taken as wide as 0.6 of its height.
  const double margin = 0.05 * std::min(m_w, m_h);
  // For a box of 10 by 5 the margin is 0.25. A name of 10 characters gets 0.75, the limit from the
  // box height; one of 40 gets 9.5 / 24, about 0.4, so that it fits the width.
  const double height = std::min(0.15 * m_h, (m_w - 2 * margin) / (0.6 * static_cast<double>(length)));
  if (!(height > 0)) return;
  const double c = std::cos(m_angle), s = std::sin(m_angle);
  // The upper-left corner in the image's own frame, moved inwards by the margin; the origin below
  // turns it with the box.
  const double lx = -m_w / 2 + margin, ly = m_h / 2 - margin;
  GTEXT2D rec{};
  rec.height = height;
  rec.spacing = 1.0;
  rec.angle = m_angle;
  rec.just = GJUST_TOP_LEFT;
  rec.origin = {m_origin.x + lx * c - ly * s, m_origin.y + lx * s + ly * c, 0};
  p->Msg(MSG_GPSetTColor, MpU32(AsU32(p->Msg(MSG_GPGetLColor, 0))));
  MSGS_GPText2 t{font, &rec, name, 0, {}};
  p->Msg(MSG_GPText2, MpPtr(&t));
}

}  // namespace veldb
