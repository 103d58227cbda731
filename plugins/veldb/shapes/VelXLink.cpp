/*
 * Shows a link as a text box with a picture, as the picture alone or as a picture over text, and
 * finds that picture. Data changes run through OnChanged into SettleImage, which tries the
 * drawing's cache, the image manager, the web or the link's target, and the named file. A web
 * picture arrives later: OnFetchImage registers the link and starts the request, and OnReply takes
 * the result. The link holds one reference to m_image and the cache holds its own. DrawBoxed also
 * sets the picture's width and handle position, which the resize methods read.
 */
#include "shapes/VelXLink.h"

#include <cmath>
#include <string>

#include "entities/VelHelpersImpl.h"
#include "shapes/VelImageObj.h"
#include "tarnc/DataRec.h"
#include "tarnc/GMatrix.h"
#include "tarnc/Image.h"
#include "tarnc/MsgSend.h"
#include "tarnc/RefList.h"
#include "tarnc/Svc.h"
#include "tarne/Canvas.h"
#include "tarne/GTextEdit.h"
#include "tarne/ObjIndex.h"
#include "tarnw/BkImage.h"
#include "tarnw/Clipboard.h"
#include "tarnw/ShellSvc.h"
#include "tarnw/WinMgr.h"
#include "wirelink/NetMsgs.h"

namespace veldb {
namespace {
// One drag for all links: OnResizeStart fills it and OnResizeTo reads it. A start sets its code to
// 0 first, so that moves after a refused start do nothing.
BoxResize g_xlinkResize;
// One setting for all links. While it is off, a data change fetches nothing from the web; a double
// click or a fetch message still does.
bool g_autoFetch = false;

// The names pair with the values below by position, so both lists must change together. OnDraw
// also handles the value 2, which has no name here.
const char16_t kDisplayNames[] = u"Boxed Link\0Image Only\0";
const int32_t kDisplayValues[] = {0, 1, -1};
// Set once the search for an icon is done, so that later data changes do not repeat it. Reading, a
// double click and the arrival of a fetched image clear it.
constexpr uint32_t kFlagLooked = 1;
constexpr uint32_t kFlagShadow = 2;
constexpr uint32_t kVelXLinkEventDblClick = 4;
constexpr uint32_t kEventLeftClick = 1;
// The factory flag of the common header's flag word.
constexpr uint32_t kHeaderFactory = 2;

// The length is tested first, so a text shorter than the prefix is simply refused and substr
// yields exactly prefix.size() characters.
bool VelXLinkStartsNoCase(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && SameTextNoCase(s.substr(0, prefix.size()), prefix);
}

// A picture file named by a drawing: only a regular file is read (never a
// device or a pipe, which could block), and web addresses are fetched, not
// read here.
IImage* LoadImageFile(const std::u16string& name) {
  if (name.empty() || name.find(u"://") != std::u16string::npos) return nullptr;
  char16_t path[SVC_MAX_PATH] = {};
  MSGS_SvcExpandPath e{path, name.c_str()};
  if (!MsgSlot(hServices, MSG_SvcExpandPath, MpPtr(&e)) || !path[0]) return nullptr;
  // Tested on the expanded path, the same one that MakeImage gets, and before that call reads it.
  if (!IsRegularFile(path)) return nullptr;
  return MakeImage(path);
}
}  // namespace

void CVelXLink::SetAutoFetch(bool allowed) { g_autoFetch = allowed; }
bool CVelXLink::AutoFetch() { return g_autoFetch; }

std::u16string CVelXLink::FaviconUrl(std::u16string_view text) {
  const std::u16string t = std::u16string(text) + u"/";
  for (std::u16string_view scheme : {u"http://", u"https://"}) {
    // The address must begin with its scheme: a scheme inside a path or a
    // query names no host of this link.
    if (!VelXLinkStartsNoCase(t, scheme)) continue;
    const size_t hostStart = scheme.size();
    const size_t slash = t.find(u'/', hostStart);
    std::u16string host = t.substr(hostStart, slash - hostStart);
    // Callers take an empty answer to mean that the text is not a web address with a host.
    if (host.empty()) return {};
    return std::u16string(scheme) + host + u"/favicon.ico";
  }
  return {};
}

CVelXLink::CVelXLink(IDocFile* doc, IEntity* parent) : CVelBoxObj(doc, parent, 0.138) {
  Msg(MSG_EntDataChanged, 0);
}

// Takes the link off the reference list if a request is still pending, so that the list keeps no
// pointer to a destroyed object, and gives back the link's own reference to the image.
CVelXLink::~CVelXLink() {
  if (m_request) MsgSlot(hRefList, MSG_RefRemove, m_request);
  if (m_image) m_image->Release();
}

BoxResize& CVelXLink::Resizer() { return g_xlinkResize; }

// The id is cleared so that the next SettleImage puts the new image into the cache instead of
// taking the old entry as up to date.
void CVelXLink::SetImage(IImage* image) {
  TakeImage(image);
  m_cacheId = 0;
}

// Takes over the caller's reference; a caller that must keep one adds it first. If the link
// already holds this very image, the extra reference is released and one remains. Null drops the
// image.
void CVelXLink::TakeImage(IImage* image) {
  if (image == m_image) {
    if (image) image->Release();
    return;
  }
  if (m_image) m_image->Release();
  m_image = image;
}

// Puts the image into the drawing's cache and remembers the entry's id. It needs an image, a
// document and an id of the link's own; when it returns false, m_cacheId is as before.
bool CVelXLink::CacheImage() {
  IMObject* doc = DocObj();
  if (!m_image || !doc || DbId() == 0) return false;
  const char16_t* name = m_hasImageName ? m_imageName.c_str() : nullptr;
  uint32_t id = m_cacheId;
  // An entry of the same name is this image's entry: it is updated rather
  // than a second one made.
  if (!id && name) id = AsU32(doc->Msg(MSG_OCFind, MpPtr(name)));
  // Asking for the name also tests that the entry exists: an id without an entry falls through to
  // AddToCache, which makes a new one.
  if (id && doc->Msg(MSG_OCGetName, MpPtr(&id))) {
    if (name) {
      MSGS_OCSetName n{id, 0, name};
      doc->Msg(MSG_OCSetName, MpPtr(&n));
    }
    m_image->AddRef();  // the cache's own reference
    MSGS_OCSetData s{id, 0, m_image, 1, 2};
    doc->Msg(MSG_OCSetData, MpPtr(&s));
    m_cacheId = id;
    return true;
  }
  return AddToCache(doc, name);
}

// The reference is added before the call because the cache keeps the one it is handed. The caller
// must have checked doc and m_image.
bool CVelXLink::AddToCache(IMObject* doc, const char16_t* name) {
  m_image->AddRef();
  MSGS_OCAdd a{m_image, name, nullptr, 1, 2};
  const uint32_t added = AsU32(doc->Msg(MSG_OCAdd, MpPtr(&a)));
  if (!added) {
    // No cache took it: the reference stays the link's.
    m_image->Release();
    return false;
  }
  m_cacheId = added;
  return true;
}

// Moved into another drawing: the cache entry is the old drawing's, so the
// new one gets a copy of the image in its own cache.
void CVelXLink::OnMoved() {
  // Cleared even when there is no image, since in the new drawing the old id could name an
  // unrelated entry.
  m_cacheId = 0;
  if (!m_image) return;
  // A copy replaces the shared image, so that the two drawings do not hold the same object. If
  // copying fails, the link goes on with the image it has.
  if (IImage* copy = m_image->ImgCopy()) TakeImage(copy);
  // Added without a name and without a search by name, so that an entry of the same name in the
  // new drawing is not overwritten.
  if (IMObject* doc = DocObj()) AddToCache(doc, nullptr);
}

// Layout 0 has neither cache id nor display, and both become 0; any other layout carries them
// after the font. The order of the reads must match WriteBody.
bool CVelXLink::ReadBody(CBDScan& c, uint32_t version) {
  const uint16_t layout = c.Read16();
  for (double* d : {&m_box.origin.x, &m_box.origin.y, &m_box.w, &m_box.h, &m_txHeight}) *d = c.ReadDouble();
  m_textColor = c.Read32();
  // The looked flag is dropped, so a link read from a record searches for its icon afresh. The
  // shadow bit moves into m_dropShadow, which drawing uses from here on.
  m_flags = c.Read32() & ~kFlagLooked;
  m_dropShadow = m_flags & kFlagShadow ? 1 : 0;
  m_font = c.Read32();
  m_cacheId = layout != 0 ? c.Read32() : 0;
  m_display = layout != 0 ? static_cast<int32_t>(c.Read32()) : 0;
  std::u16string text, image;
  if (c.Failed() || !ReadText(c, version, &text) || !ReadText(c, version, &image)) return false;
  m_text.Set(text);
  m_hasImageName = !image.empty();
  m_imageName = image;
  // Sent once the fields are in place, since SettleImage reads the cache id, the display and the
  // image name.
  Msg(MSG_EntDataChanged, MpPtr(&m_font));
  return true;
}

// 2 + 5 * 8 + 5 * 4 = 62 bytes of fixed fields, then the two texts. This must follow WriteBody
// field by field.
int64_t CVelXLink::BodySize(uint32_t version) {
  return 62 + TextSize(version, m_text.Get()) + TextSize(version, m_imageName);
}

void CVelXLink::WriteBody(RecWriter& w, uint32_t version) {
  w.Put16(1);
  for (double v : {m_box.origin.x, m_box.origin.y, m_box.w, m_box.h, m_txHeight}) w.PutDouble(v);
  w.Put32(m_textColor);
  // The attribute list edits m_dropShadow and not the bit, so the bit is rebuilt from it on each
  // write.
  w.Put32((m_flags & ~kFlagShadow) | (m_dropShadow ? kFlagShadow : 0));
  w.Put32(m_font);
  w.Put32(m_cacheId);
  w.Put32(static_cast<uint32_t>(m_display));
  WriteRecStr(w, version, m_text.Get());
  WriteRecStr(w, version, m_imageName);
}

// The cache id goes along with the shared image, so link and copy refer to one entry until OnMoved
// separates them. A pending request is not handed on: its reply belongs to the original.
void CVelXLink::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelXLink*>(copy);
  CopyBoxTo(c);
  c->m_imageHeight = m_imageHeight;
  c->m_imageWidth = m_imageWidth;
  c->m_flags = m_flags;
  c->m_display = m_display;
  c->m_dropShadow = m_dropShadow;
  c->m_text.Set(m_text.Get());
  c->m_imageName = m_imageName;
  c->m_hasImageName = m_hasImageName;
  c->m_cacheId = m_cacheId;
  // The image is shared; each link holds its own reference.
  if (m_image) m_image->AddRef();
  c->TakeImage(m_image);
  c->Msg(MSG_EntDataChanged, 0);
}

// Works through the sources in order: the cache entry, the image manager or the web for Image
// Only, the target's icon for a boxed link, then the named file. userAction permits web access for
// this one call even while g_autoFetch is off.
void CVelXLink::SettleImage(void* field, bool userAction) {
  IMObject* doc = DocObj();
  // Cache entries belong to a document, and CacheImage refuses a link without an id, so nothing is
  // settled until both exist.
  if (!doc || DbId() == 0) return;
  if (m_cacheId && !m_image)
    if (auto* cached = static_cast<IImage*>(doc->Msg(MSG_OCGetData, m_cacheId))) {
      // The image stays the cache's, so the link adds a reference of its own for TakeImage to take
      // over.
      cached->AddRef();
      TakeImage(cached);
    }
  // A new image given through the attribute list replaces the cache entry's.
  if (field == &m_image && m_image && m_cacheId) {
    // This reference is for the cache, as in CacheImage. The entry gets the new image while its id
    // stays the same.
    m_image->AddRef();
    MSGS_OCSetData s{m_cacheId, 0, m_image, OC_KEEP, OC_KEEP};
    doc->Msg(MSG_OCSetData, MpPtr(&s));
  }
  if (m_image && !m_cacheId) CacheImage();
  const bool mayFetch = userAction || g_autoFetch;
  if (m_display == 1 && !m_image && !m_cacheId && m_hasImageName && mayFetch) {
    if (auto* found = static_cast<IImage*>(MsgSlot(hImageMgr, MSG_ImgMgrGet, MpPtr(m_imageName.c_str())))) {
      TakeImage(found);
      CacheImage();
    } else {
      // The picture comes later through MSG_NetReply, so m_image can still be null after this
      // line.
      Msg(MSG_XLinkFetchImage, MpPtr(m_imageName.c_str()));
    }
  }
  if (m_display == 0 && !m_image && !(m_flags & kFlagLooked)) {
    const char16_t* target = nullptr;
    // The double-click event is asked before the left-click one, and the first that yields a text
    // supplies the target.
    for (uint32_t kind : {kVelXLinkEventDblClick, kEventLeftClick}) {
      if (IAttribute* ev = Ent()->DbFindEvent(kind, nullptr)) {
        target = static_cast<const char16_t*>(AsObj(ev)->Msg(MSG_AtrGetText, 0));
        if (target) break;
      }
    }
    // Local files give their icon at once; web icons wait for the user or
    // the setting.
    if (target && (mayFetch || FaviconUrl(target).empty())) Msg(MSG_XLinkFetchIcon, MpPtr(target));
    if (m_image) {
      CacheImage();
      // The icon takes 0.8 of the box height, so 0.4 in a box 0.5 high. It starts out square;
      // DrawBoxed then sets the width from the raster's proportions.
      m_imageHeight = m_imageWidth = 0.8 * m_box.h;
      Redraw();
    } else if (mayFetch || !target) {
      // The search counts as done when there is no target or when all that is allowed was tried, a
      // web request under way included. A web target that may not be fetched yet leaves the flag
      // clear, so the next data change looks again.
      m_flags |= kFlagLooked;
    }
  }
  // An image name that names a picture file is loaded from it when it
  // changed, or while the link has no image.
  if (m_hasImageName && (!m_image || field == &m_imageName))
    if (IImage* loaded = LoadImageFile(m_imageName)) {
      // CacheImage must follow, so that the entry under m_cacheId holds the picture just loaded
      // and not the earlier one.
      TakeImage(loaded);
      CacheImage();
    }
}

void* CVelXLink::OnChanged(void* field) {
  // The factory flag travels in the common header's flag word.
  m_factory = (m_props.flags & kHeaderFactory) ? 1 : 0;
  BoxChanged(field);
  // m_imageNameField is the editable copy offered to the attribute list. An edit is carried into
  // m_imageName, and the pointer is switched so that SettleImage sees the name as the changed
  // field.
  if (field == m_imageNameField.Field()) {
    m_imageName = m_imageNameField.Get();
    m_hasImageName = !m_imageName.empty();
    field = &m_imageName;
  }
  SettleImage(field, false);
  return nullptr;
}

// A web address is turned into its host's icon address and goes on to OnFetchImage; other text is
// expanded as a path and its file icon taken. The icon is not cached here: SettleImage does that
// when the message returns.
void* CVelXLink::OnFetchIcon(const char16_t* text) {
  if (!text) return IM_RTN_NOTHING;
  const std::u16string url = FaviconUrl(text);
  if (!url.empty()) return Msg(MSG_XLinkFetchImage, MpPtr(url.c_str()));
  char16_t path[SVC_MAX_PATH] = {};
  MSGS_SvcExpandPath e{path, text};
  if (!MsgSlot(hServices, MSG_SvcExpandPath, MpPtr(&e)) || !path[0]) return IM_RTN_NOTHING;
  if (auto* icon = static_cast<IImage*>(MsgSlot(hWinMgr, MSG_WMgrGetFileIcon, MpPtr(path)))) TakeImage(icon);
  return IM_RTN_NOTHING;
}

void* CVelXLink::OnFetchImage(const char16_t* url) {
  if (!url) return IM_RTN_NOTHING;
  const std::u16string_view u(url);
  // Only web addresses are fetched, each over its own scheme.
  if (!VelXLinkStartsNoCase(u, u"http://") && !VelXLinkStartsNoCase(u, u"https://")) return IM_RTN_NOTHING;
  // url can point into m_imageName itself, as when SettleImage sends it, so the code below reads
  // the stored name and no longer url.
  m_imageName = u;
  m_hasImageName = true;
  m_imageHeight = 2.2 * m_txHeight;
  IMObject* net = pgp[hWireLink];
  IMObject* refs = pgp[hRefList];
  // One request at a time: m_request stays nonzero until the reply comes.
  if (!net || !refs || m_request) return IM_RTN_NOTHING;
  IData* d = MakeData();
  if (!d) return IM_RTN_NOTHING;
  // The request carries this number and not a pointer to the link, so the destructor can end the
  // connection by removing the entry.
  m_request = AsU32(refs->Msg(MSG_RefAdd, MpPtr(static_cast<IMObject*>(this))));
  MSGS_NetHttpGet g{m_imageName.c_str(), nullptr, d, m_request};
  // A request that does not start gives back its list entry and data object here; after a
  // successful start OnReply does so.
  if (!m_request || !net->Msg(MSG_NetHttpGet, MpPtr(&g))) {
    if (m_request) refs->Msg(MSG_RefRemove, m_request);
    m_request = 0;
    d->Release();
  }
  return IM_RTN_NOTHING;
}

// The request is ended first, so that a new one can start whatever the reply holds. Past the null
// test, d is released on each path.
void* CVelXLink::OnReply(IData* d) {
  if (m_request) MsgSlot(hRefList, MSG_RefRemove, m_request);
  m_request = 0;
  if (!d) return IM_RTN_NOTHING;
  if (d->DataGetError() != 0) {
    // The link lets go of its own reference; the cache keeps its entry.
    TakeImage(nullptr);
  } else if (d->DataType() == 2) {
    if (IImage* img = d->DataTakeImage()) {
      // Sides from 1 to kMaxFetchedSide are accepted. DataTakeImage hands over a reference, so a
      // refused image must be released here.
      const IMGRASTER* r = img->ImgGetRaster();
      if (!r || r->width <= 0 || r->height <= 0 || r->width > kMaxFetchedSide ||
          r->height > kMaxFetchedSide) {
        img->Release();
      } else {
        TakeImage(img);
        // The fetched image goes into the link's cache entry (a new one when
        // it has none), so that a save keeps it under the link's id.
        CacheImage();
        m_flags &= ~kFlagLooked;
        RepaintAll();
      }
    }
  }
  d->Release();
  return IM_RTN_NOTHING;
}

void* CVelXLink::OnDblClick(MOUSEPKT* pkt) {
  if (m_factory) return RtnBool(false);
  // A double click is the user's own action: a link without its image may
  // fetch it now.
  if (!m_image) {
    m_flags &= ~kFlagLooked;
    SettleImage(nullptr, true);
  }
  // Shift goes straight to editing the text. Without it the base class comes first, and editing
  // starts only if that did not handle the click.
  if (AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown, 0)) || !AsBool(CDbEntity::OnDblClick(pkt)))
    StartCmdTxEdit(Ent(), m_text.Obj(), false);
  return RtnBool(true);
}

// Most cases return and so answer for the link alone. MSG_EntDataChanged leaves the switch
// instead, so that the base class hears it too, after the link has settled.
void* CVelXLink::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      OnChanged(MPARMPTR(void*));
      break;
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    // The base class merges first; OnMoved then puts the image into the cache of the document that
    // DocObj gives by that time.
    case MSG_EntMergeIds: {
      void* r = CVelBoxObj::Msg(idMsg, mp);
      OnMoved();
      return r;
    }
    case MSG_EntDblClick:
      return OnDblClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntHitTest:
      if (const auto* r = MPARMPTR(const MSGS_EntHitTest*); r && m_box.Contains({r->pt.x, r->pt.y}))
        return static_cast<IMObject*>(this);
      return nullptr;
    case MSG_EntEditText:
      StartCmdTxEdit(Ent(), m_text.Obj(), false);
      return IM_RTN_NOTHING;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 198,
                   u"  origin=%1 size=%2 text=%3 txheight=%4 txcolor=%5 image=%6 imgheight=%7 flags=%8 %9 "
                   u"cache=%10\n",
                   u"ppsdxsdxsi", &m_box.origin, &m_box.w, m_text.Obj() ? m_text.Obj()->StrPtr() : u"",
                   m_txHeight, m_textColor, m_imageName.c_str(), m_imageHeight, m_flags,
                   m_display == 1   ? u"Image Only"
                   : m_display == 0 ? u"Boxed Link"
                                    : u"Icon",
                   m_cacheId);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(TMATD*)) {
        TFormP2(tm, &m_box.origin);
        // w and h are passed as one GSIZE2, which holds only while they stay next to each other in
        // this order. The size entry of the attribute list relies on the same layout.
        TFormSZ2(tm, reinterpret_cast<GSIZE2*>(&m_box.w));
        TFormD(tm, 0.0, 1.0, 0.0, &m_txHeight);
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSetReadOnly:
      m_factory = mp ? 1 : 0;
      // The flag travels in the common header.
      if (m_factory)
        m_props.flags |= kHeaderFactory;
      else
        m_props.flags &= ~kHeaderFactory;
      return IM_RTN_NOTHING;
    // Answered without any change, so that the message leaves the link's text in place.
    case MSG_EntClearText:
      return IM_RTN_NOTHING;
    case MSG_EntHasPoint:
      if (const auto* r = MPARMPTR(const MSGS_EntGetPt*)) {
        GPOINT3D p{};
        return RtnBool(m_box.Point(r->index, r->out ? r->out : &p));
      }
      return RtnBool(false);
    case MSG_EntResizeStart:
      return OnResizeStart(MPARMPTR(MOUSEPKT*));
    case MSG_EntResizeTo:
      OnResizeTo(MPARMPTR(const GPOINT2D*));
      return IM_RTN_NOTHING;
    case MSG_XLinkFetchIcon:
      return OnFetchIcon(MPARMPTR(const char16_t*));
    case MSG_XLinkFetchImage:
      return OnFetchImage(MPARMPTR(const char16_t*));
    case MSG_NetReply:
      return OnReply(MPARMPTR(IData*));
    // The link refers to its entry by id, so it must report the entry as used whenever the cache
    // is collected.
    case MSG_OCCollect:
      if (m_cacheId) MsgTo(DocObj(), MSG_OCMarkUsed, MpPtr(&m_cacheId));
      return RtnBool(true);
    case MSG_DlgEntEdited:
      RepaintAll();
      return IM_RTN_NOTHING;
    case MSG_ScriptRunText:
      return OnCommand(MPARMPTR(const char16_t*));
    case MSG_MDMEnumDataEx:
      return EnumShortList(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"text", m_text.Field(), ENTDATA_STG);
      });
    case MSG_MDMEnumData:
      // Refreshed before the fields are listed, so that editing starts from the current name.
      m_imageNameField.Set(m_imageName);
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_box.origin, ENTDATA_GPOINT2D);
        Report(p, svc, u"size", &m_box.w, ENTDATA_GSIZE2);
        Report(p, svc, u"text", m_text.Field(), ENTDATA_STG);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DIST);
        Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
        Report(p, svc, u"font", &m_font, ENTDATA_FONTID);
        Report(p, svc, u"flags", &m_flags, ENTDATA_HEX);
        Report(p, svc, u"image", &m_image, ENTDATA_IMAGE, nullptr, nullptr, MDF_ALIAS);
        Report(p, svc, u"image_name", m_imageNameField.Field(), ENTDATA_STG);
        Report(p, svc, u"image_height", &m_imageHeight, ENTDATA_DIST);
        Report(p, svc, u"display_as", &m_display, ENTDATA_ENUM, kDisplayValues, kDisplayNames);
        Report(p, svc, u"drop_shadow", &m_dropShadow, ENTDATA_BOOL);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
  }
  return CVelBoxObj::Msg(idMsg, mp);
}

// In the image displays only the centre handle counts; a boxed link with an
// image has a handle of its own on the image's right edge.
void* CVelXLink::OnResizeStart(MOUSEPKT* pkt) {
  BoxResize& r = Resizer();
  r.code = 0;
  IControl* view = pkt ? pkt->window : nullptr;
  auto* gd = view ? static_cast<IMObject*>(view->Msg(MSG_CnvGetGDraw, 0)) : nullptr;
  if (!gd) return RtnBool(false);
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrGrid]);
  const GPOINT2D centre{m_box.origin.x + m_box.w / 2, m_box.origin.y - m_box.h / 2};
  // Both values come from the last DrawBoxed, so the handle is tested where it was last drawn.
  const GPOINT2D imageHandle{m_imageRight, m_imageMiddle};
  const auto inHandle = [&](const GPOINT2D& p) {
    MSGS_GPPtAt a{&p, pkt->x, pkt->y};
    return AsBool(gd->Msg(MSG_GPPtInHandle, MpPtr(&a)));
  };
  // Code 0x100 stands for the centre handle and 0x101 for the image's right edge; the box's own
  // handles are left to Start. The image handle is tested before those, so it wins where they
  // overlap.
  if (m_display == 1 || m_display == 2) {
    if (!inHandle(centre)) return RtnBool(false);
    r.code = 0x100;
  } else if (m_image && inHandle(imageHandle)) {
    r.code = 0x101;
  } else {
    return RtnBool(r.Start(pkt, m_box, ppt3CsrGrid));
  }
  if (csr) r.last = {csr->x, csr->y};
  return RtnBool(true);
}

void CVelXLink::OnResizeTo(const GPOINT2D* p) {
  BoxResize& r = Resizer();
  if (!p || r.code == 0) return;
  const double dx = p->x - r.last.x, dy = p->y - r.last.y;
  const IMGRASTER* raster = m_image ? m_image->ImgGetRaster() : nullptr;
  // Height over width, or 0 without a usable raster, which the tests for aspect > 0 below use to
  // skip proportional sizing.
  const double aspect =
      raster && raster->width > 0 ? static_cast<double>(raster->height) / raster->width : 0.0;
  if (r.code == 0x101 && m_display == 0) {
    r.last = *p;
    // With a raster of 200 by 100 the aspect is 0.5: a width of 1.0 dragged by 0.2 becomes 1.2
    // with a height of 0.6. In a box 0.5 high that is cut back to height 0.5 and width 1.0.
    m_imageWidth += dx;
    if (aspect > 0) m_imageHeight = m_imageWidth * aspect;
    if (m_imageHeight > m_box.h && aspect > 0) {
      m_imageHeight = m_box.h;
      m_imageWidth = m_imageHeight / aspect;
    }
  } else if (r.code == 0x100 && (m_display == 1 || m_display == 2) && aspect > 0) {
    // The box keeps the image's aspect and its centre.
    r.last = *p;
    const GPOINT2D c{m_box.origin.x + m_box.w / 2, m_box.origin.y - m_box.h / 2};
    // The larger movement leads and counts double, because both sides move away from the fixed
    // centre. A box of 2 by 1 with aspect 0.5 and dx 0.1 becomes 2.2 by 1.1, its origin moving 0.1
    // left and 0.05 up.
    if (std::fabs(dx) > std::fabs(dy)) {
      m_box.w += 2 * dx;
      m_box.h = m_box.w * aspect;
    } else {
      m_box.h += 2 * dy;
      m_box.w = m_box.h / aspect;
    }
    m_box.origin = {c.x - m_box.w / 2, c.y + m_box.h / 2};
  } else {
    r.To(p, &m_box);
  }
  Msg(MSG_EntDataChanged, 0);
}

void* CVelXLink::OnCommand(const char16_t* text) {
  const ObjCommand c = SplitObjCommand(text);
  // The case numbers are positions in this list, so the two must change together. The image
  // commands count as handled even without an image; unknown text goes to the default handler.
  switch (FindKeyword(c.keyword, {u"TXEDIT;", u"CVT2IMAGE;", u"CLIPIMG;"})) {
    case 0:
      StartCmdTxEdit(Ent(), m_text.Obj(), false);
      return RtnBool(true);
    case 1:
      if (m_image) ConvertToImage();
      return RtnBool(true);
    case 2:
      if (m_image)
        if (IImage* copy = MakeImage(m_image)) {
          MsgSlot(hWinMgr, MSG_WMgrCopyImage, MpPtr(copy));
          copy->Release();
        }
      return RtnBool(true);
  }
  return OnDfltScriptText(text);
}

// Puts an image object in the link's place and erases the link. The undo mark is set before the
// first change, so that it covers both.
void CVelXLink::ConvertToImage() {
  MsgSlot(hDbMasterList, MSG_DbMLMarkUndo, 0);
  MsgTo(DocObj(), MSG_DocFileSetChanged, 0);
  MSGS_DocFileMakeEntity make{kClassImageObj, nullptr};
  auto* made = static_cast<IMObject*>(MsgTo(DocObj(), MSG_DocFileMakeEntity, MpPtr(&make)));
  // The class is checked before any field is touched; an object of another class is released and
  // the link stays.
  auto* img = dynamic_cast<CVelImageObj*>(made);
  if (!img) {
    if (made) made->Release();
    return;
  }
  // A box with origin (1, 4), width 2 and height 1 gives the centre (2, 3.5) and the right point
  // (3, 3.5).
  img->m_origin = {m_box.origin.x + m_box.w / 2, m_box.origin.y - m_box.h / 2, 0.0};
  img->m_right = {m_box.origin.x + m_box.w, m_box.origin.y - m_box.h / 2, 0.0};
  img->m_fileName.Set(m_hasImageName ? m_imageName : u"$image.png");
  // Given a copy because the object becomes its owner, while the erased link keeps its own image
  // for an undo.
  img->SetLocalImage(m_image->ImgCopy());
  MsgTo(DocObj(), MSG_DocFileAssignId, MpPtr(made));
  img->Msg(MSG_EntDataChanged, MpPtr(&img->m_origin));
  // Taken out of the list it was made in and put right after the link, so that it follows the
  // link's place in the order.
  static_cast<IDbObject*>(img)->DbRemove();
  static_cast<IDbObject*>(img)->DbInsAfter(this);
  MSGS_EntCopySL sl{Ent(), 1, 1};
  img->Msg(MSG_EntCopySL, MpPtr(&sl));
  // Erased undoably: the id stays in the document's index until the erased
  // link is purged, so an undo finds it again.
  Ent()->DbErase(true);
  img->Props().color = 0;
  RepaintAll();
}

void* CVelXLink::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp) || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  GPRECT2 rect = m_box.Rect();
  // Erased links, picks and extents use the filled box whatever the display, so the link can be
  // picked over its whole area.
  if (Ent()->DbIsErased() || gp->GPIsPick() || gp->GPIsExtents()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  if (IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  const double xmin = m_box.origin.x, ymax = m_box.origin.y, xmax = xmin + m_box.w, ymin = ymax - m_box.h;
  const IMGRASTER* r = m_image ? m_image->ImgGetRaster() : nullptr;
  const bool shadow = m_dropShadow && AsU32(p->Msg(MSG_GPGetFColor, 0)) != 0;
  // A link without a raster is drawn boxed whatever its display, and so is one whose display is
  // neither 1 nor 2.
  if (!r || m_display == 0 || (m_display != 1 && m_display != 2)) {
    DrawBoxed(gp);
  } else if (m_display == 1) {
    if (shadow) p->Msg(MSG_GPShadowRect2, MpPtr(&rect));
    MSGS_GPImageRect2 ir{m_image, {xmin, ymax}, {xmax, ymin}};
    p->Msg(MSG_GPImageRect2, MpPtr(&ir));
  } else {
    if (shadow) p->Msg(MSG_GPShadowRect2, MpPtr(&rect));
    // A strip one text height high is left at the bottom for the text. A box 1.0 high with text of
    // 0.2 gives an image 0.8 high, which a raster of 200 by 100 makes 1.6 wide. A raster without
    // height gives a square.
    const double t = m_txHeight, ih = m_box.h - t, iw = r->height > 0 ? r->width * ih / r->height : ih;
    const double cx = (xmin + xmax) / 2;
    MSGS_GPImageRect2 ir{m_image, {cx - iw / 2, ymax}, {cx + iw / 2, ymin + t}};
    p->Msg(MSG_GPImageRect2, MpPtr(&ir));
    const GPOINT2D area[2] = {{cx - iw / 2, ymin + t}, {cx + 1.4 * iw, ymin}};
    MSGS_GPTextBox tb{FontEntry(), t, m_text.Obj(), area, nullptr, nullptr, nullptr, nullptr, 0, 0};
    p->Msg(MSG_GPTextBox, MpPtr(&tb));
  }
  // Display 2 goes without an outline except while its text is edited.
  if (m_display != 2 || m_editing) {
    if (m_editing) p->Msg(MSG_GPSetLColor, 0xFF0000FFu);
    p->Msg(MSG_GPRect2, MpPtr(&rect));
  }
  if (AsBool(Msg(MSG_DbResizeFrame, 0))) {
    // Boxed: the box's handles and one on the image's right edge; the image
    // displays: one handle at the centre.
    p->Msg(MSG_GPSetLColor, 0xFFEE0000u);
    p->Msg(MSG_GPSetFColor, 0xAFEE673Bu);
    GPOINT2D handle{(xmin + xmax) / 2, (ymin + ymax) / 2};
    if (m_display == 0 || !r) {
      DrawBoxHandles(this, gp, m_box);
      handle = {m_imageRight, m_imageMiddle};
    }
    p->Msg(MSG_GPDrawHandle, MpPtr(&handle));
    GLINE2D edge{{m_imageRight, ymax}, {m_imageRight, ymin}};
    p->Msg(MSG_GPGLine2, MpPtr(&edge));
  }
  return IM_RTN_NOTHING;
}

// Besides drawing, this limits m_imageHeight to the box and sets m_imageWidth, m_imageRight and
// m_imageMiddle from the raster. OnDraw places the image handle from them, so it must call this
// first.
void CVelXLink::DrawBoxed(IGeoProc* gp) {
  IMObject* p = AsObj(gp);
  GPRECT2 rect = m_box.Rect();
  const double xmin = m_box.origin.x, ymax = m_box.origin.y, xmax = xmin + m_box.w, ymin = ymax - m_box.h;
  const double t = m_txHeight, f = 0.25 * t;
  if (m_dropShadow && AsU32(p->Msg(MSG_GPGetFColor, 0)) != 0) p->Msg(MSG_GPShadowRect2, MpPtr(&rect));
  p->Msg(MSG_GPFillRect2, MpPtr(&rect));
  GPOINT2D area[2] = {{xmin + f, ymax - f}, {xmax - f, ymin + f}};
  // An image reaching below the box is cut to the box height: 0.8 in a box 0.5 high becomes 0.5
  // and ends at the lower edge.
  double bottom = ymax - m_imageHeight;
  if (bottom < ymin) {
    m_imageHeight = m_box.h;
    bottom = ymin;
  }
  const IMGRASTER* r = m_image ? m_image->ImgGetRaster() : nullptr;
  if (r && r->height > 0) {
    // The width follows from the height: a raster of 200 by 100 at height 0.5 is 1.0 wide. The
    // text area then starts a quarter of the text height to the right of it.
    m_imageWidth = r->width * m_imageHeight / r->height;
    if (m_imageHeight > m_box.h) {
      m_imageHeight = m_box.h;
      m_imageWidth = r->width * m_imageHeight / r->height;
    }
    m_imageRight = xmin + m_imageWidth;
    m_imageMiddle = ymax - m_box.h / 2;
    area[0].x = m_imageRight + f;
  }
  // Replaces the top edge set above: the text starts half a text height below the top of the box,
  // 0.1 for a text height of 0.2.
  area[0].y = ymax - 2 * f;
  p->Msg(MSG_GPSetTColor, m_textColor);
  // During an edit the text editor draws the text in the same area, so the plain text box is left
  // out.
  if (m_editing && pgp[hTextEdit]) {
    MSGS_GTEDraw d{gp, FontEntry(), t, m_text.Obj(), area, 0, 0};
    pgp[hTextEdit]->Msg(MSG_GTEDraw, MpPtr(&d));
  } else if (!m_text.Get().empty()) {
    MSGS_GPTextBox tb{FontEntry(), t, m_text.Obj(), area, nullptr, nullptr, nullptr, nullptr, 0, 0};
    p->Msg(MSG_GPTextBox, MpPtr(&tb));
  }
  if (r) {
    MSGS_GPImageRect2 ir{m_image, {xmin, ymax}, {m_imageRight, bottom}};
    p->Msg(MSG_GPImageRect2, MpPtr(&ir));
  }
}

}  // namespace veldb
