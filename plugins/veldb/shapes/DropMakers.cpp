/*
 * Turns what a drop, a paste or a bookmark list brings into new objects of a drawing.
 * DropOnDocument reads the dropped formats and sends bookmark markup to MakeBookmarkObjects, and
 * the rest, gathered in a DropContent, to MakeDroppedObject, which picks one maker by what is
 * present. The makers for images, links and paragraph text get their object through
 * MakeByDocument, then set its fields and attach its events and tooltip. An image pointer travels
 * down this chain with its ownership, so a step that ends early has to release it.
 */
#include "shapes/DropMakers.h"

#include <string>
#include <utility>
#include <vector>

#include "doc/DocText.h"
#include "entities/VelHelpersImpl.h"
#include "entities/VelTexts.h"
#include "shapes/VelGShape.h"
#include "tarnc/Image.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Svc.h"
#include "tarne/Attributes.h"
#include "tarnw/BkImage.h"
#include "tarnw/Clipboard.h"
#include "tarnw/ShellSvc.h"
#include "tarnw/WinMgr.h"

namespace veldb {
namespace {
constexpr uint32_t kDropMakersEventDblClick = 4;
constexpr uint32_t kEventDropRcv = 5;

// Asks the document for an object of the class code and answers it as T. An object of another type
// is released and answered as null, so callers test a single pointer. The id is assigned only
// after that check, so a rejected object never gets one.
template <class T>
T* MakeByDocument(IDocFile* doc, uint32_t code) {
  MSGS_DocFileMakeEntity make{static_cast<int32_t>(code), nullptr};
  auto* made = static_cast<IMObject*>(MsgTo(AsObj(doc), MSG_DocFileMakeEntity, MpPtr(&make)));
  T* obj = dynamic_cast<T*>(made);
  if (!obj) {
    if (made) made->Release();
    return nullptr;
  }
  MsgTo(AsObj(doc), MSG_DocFileAssignId, MpPtr(made));
  return obj;
}

// The name of a file without its folder and extension.
std::u16string BareName(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\\\");
  std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
  const size_t dot = name.rfind(u'.');
  // A dot in first place belongs to the name: ".profile" stays whole, while "plan.v2.txt" loses
  // only its last part and gives "plan.v2".
  if (dot != std::u16string::npos && dot > 0) name.erase(dot);
  return name;
}

// Null when the path cannot be expanded or expands to nothing; the callers then go on without an
// icon.
IImage* FileIcon(const char16_t* file) {
  char16_t path[SVC_MAX_PATH] = {};
  MSGS_SvcExpandPath e{path, file};
  if (!MsgSlot(hServices, MSG_SvcExpandPath, MpPtr(&e)) || !path[0]) return nullptr;
  return static_cast<IImage*>(MsgSlot(hWinMgr, MSG_WMgrGetFileIcon, MpPtr(path)));
}

// A text with its escapes undone (MSG_StrUnescape).
std::u16string Unescaped(std::u16string_view text) {
  MRef<IStr> s(MakeStr(std::u16string(text).c_str()));
  if (!s) return std::u16string(text);
  s->StrUnescape();
  return s->StrPtr() ? std::u16string(s->StrPtr()) : std::u16string();
}

// The position of a case-blind match of an ASCII pattern, or npos.
size_t FindNoCase(std::u16string_view s, std::u16string_view what, size_t from = 0) {
  // A start beyond the end simply finds nothing, but npos must not be passed in: adding the
  // pattern's length would wrap round and pass the test. Callers therefore check a found position
  // before they search on from it.
  for (size_t i = from; i + what.size() <= s.size(); ++i)
    if (SameTextNoCase(s.substr(i, what.size()), what)) return i;
  return std::u16string_view::npos;
}

bool StartsNoCase(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && SameTextNoCase(s.substr(0, prefix.size()), prefix);
}

// Height over width, so that a box of a chosen width keeps the picture's proportions: 400 by 300
// gives 0.75. Without an image, a raster or a width it answers 1.0, a square, and so avoids a
// division by zero.
double Aspect(IImage* image) {
  const IMGRASTER* r = image ? image->ImgGetRaster() : nullptr;
  return r && r->width > 0 ? static_cast<double>(r->height) / r->width : 1.0;
}
// One bookmark of a folder's list.
struct Bookmark {
  std::u16string address, name;
};

// The folder's title (its markup left out) and its links, from the first
// "<DL><DT>" on: each link is "<A HREF=" with a quoted address, the rest of
// the tag, and its name up to "</A>".
std::u16string ParseBookmarks(std::u16string_view html, std::vector<Bookmark>* links) {
  const size_t start = FindNoCase(html, u"<DL><DT>");
  if (start == std::u16string_view::npos) return {};
  // 8 is the length of "<DL><DT>", and of "<A HREF=" in the loop below; each must change together
  // with its pattern.
  const size_t from = start + 8;
  const size_t titleEnd = FindNoCase(html, u"</DT>", from);
  std::u16string title;
  bool inTag = false;
  // Without a closing "</DT>" the range is empty and so is the title, but the links are still
  // collected. Otherwise only characters outside angle brackets are kept: "<H3>News</H3>" gives
  // "News".
  for (char16_t c : html.substr(from, titleEnd == std::u16string_view::npos ? 0 : titleEnd - from)) {
    if (c == u'<' || c == u'>') {
      inTag = c == u'<';
      continue;
    }
    if (!inTag) title += c;
  }
  for (size_t at = FindNoCase(html, u"<A HREF=", from); at != std::u16string_view::npos;
       at = FindNoCase(html, u"<A HREF=", at + 1)) {
    size_t q = at + 8;
    // An unquoted address is passed over and the search goes on one character later. The breaks
    // below instead end the whole scan when a tag or name is not closed; links found before that
    // stay in the list.
    if (q >= html.size() || (html[q] != u'"' && html[q] != u'\'')) continue;
    const char16_t quote = html[q];
    const size_t close = html.find(quote, q + 1);
    if (close == std::u16string_view::npos) break;
    const size_t gt = html.find(u'>', close);
    if (gt == std::u16string_view::npos) break;
    const size_t end = FindNoCase(html, u"</A>", gt + 1);
    if (end == std::u16string_view::npos) break;
    links->push_back({std::u16string(html.substr(q + 1, close - q - 1)),
                      std::u16string(html.substr(gt + 1, end - gt - 1))});
    // Goes on from the closing tag, so text inside a link's name is not searched for further
    // links. Name and address are stored raw; MakeBookmarkObjects undoes their escapes.
    at = end;
  }
  return title;
}

// The window manager's text of a dropped format, empty when absent.
std::u16string DropText(IMObject* wm, IMObject* data, int32_t format) {
  MSGS_WMgrDropGet g{data, format};
  MRef<IStr> s(static_cast<IStr*>(wm->Msg(MSG_WMgrDropGetText, MpPtr(&g))));
  return s && s->StrPtr() ? std::u16string(s->StrPtr()) : std::u16string();
}
// Like DropText, for messages that take the data object itself instead of a pair of data and
// format.
std::u16string DropStr(IMObject* wm, MSGID id, IMObject* data) {
  MRef<IStr> s(static_cast<IStr*>(wm->Msg(id, MpPtr(data))));
  return s && s->StrPtr() ? std::u16string(s->StrPtr()) : std::u16string();
}

// An address a drawing may keep: http, https, mailto or file.
bool KeepsAddress(std::u16string_view address) {
  // The prefixes are compared without regard to case. The two web schemes need their slashes, the
  // other two only the colon, and an address without a scheme is refused.
  for (const char16_t* scheme : {u"http://", u"https://", u"mailto:", u"file:"})
    if (StartsNoCase(address, scheme)) return true;
  return false;
}

// Redraws what a new object names, or every view.
void RedrawNew(IDocFile* doc, IMObject* o) {
  // The variable is passed by address so that the object can name another one to redraw in its
  // place; if it is null afterwards, the whole document is redrawn.
  IMObject* drawn = o;
  o->Msg(MSG_EntChgDrawsObj, MpPtr(&drawn));
  if (drawn) {
    MSGS_DocFileRedrawEnt r{drawn, 1};
    MsgTo(AsObj(doc), MSG_DocFileRedrawEnt, MpPtr(&r));
  } else {
    MsgTo(AsObj(doc), MSG_DocFileInvalidate, 0);
  }
}

// The slot holds a pointer to a point, not an object; an empty slot gives the origin.
GPOINT3D CursorPoint(uint32_t slot) {
  const auto* p = reinterpret_cast<const GPOINT3D*>(pgp[slot]);
  return p ? *p : GPOINT3D{0, 0, 0};
}
}  // namespace

// Takes over the image: it goes to the new object, or is released here when none could be made.
CVelImageObj* MakeImageObjAt(IDocFile* doc, const GPOINT3D& p, IImage* image, const char16_t* file,
                             const char16_t* text) {
  auto* o = MakeByDocument<CVelImageObj>(doc, kClassImageObj);
  if (!o) {
    if (image) image->Release();
    return nullptr;
  }
  o->m_origin = p;
  o->m_right = {p.x + 1.0, p.y, p.z};
  if (file) o->m_fileName.Set(file);
  if (image) o->SetLocalImage(image);
  o->Msg(MSG_EntDataChanged, image ? MpPtr(&o->m_origin) : 0);
  // The file name wins over the text: when both are given, the text is not used.
  if (file) {
    MakeAtrEvent(o->Ent(), kDropMakersEventDblClick, ACTION_OPENDOC, file, u"File Name");
    MakeAtrTooltip(o->Ent(), file);
  } else if (text) {
    MakeAtrTooltip(o->Ent(), text);
  }
  o->Props().color = 0;  // no frame
  return o;
}

// Takes over the image in s, even on failure. The text is the title, else the address, else the
// bare file name. The box starts as a 6.0 by 0.5 text line and is resized below when a picture
// decides the layout.
CVelXLink* MakeXLinkAt(IDocFile* doc, const GPOINT2D& p, const XLinkSource& s) {
  auto* l = MakeByDocument<CVelXLink>(doc, kClassXLink);
  IImage* image = s.image;
  if (!l) {
    if (image) image->Release();
    return nullptr;
  }
  l->m_box = {p, 6.0, 0.5};
  l->m_txHeight = 0.22;
  l->m_display = 0;
  bool fileIcon = false;
  if (s.title)
    l->m_text.Set(s.title);
  else if (s.url)
    l->m_text.Set(s.url);
  else if (s.file) {
    l->m_text.Set(BareName(s.file));
    // An icon is fetched here only when the link has neither title nor address and no picture came
    // with it; fileIcon then selects the small layout below.
    if (!image) {
      image = FileIcon(s.file);
      fileIcon = image != nullptr;
    }
  }
  bool ownTarget = false;
  if (image) {
    // The width is fixed and the height follows the picture: one of 400 by 300 gets a box of 2.0
    // by 1.5, and a square file icon one of 0.8 by 0.8.
    const double aspect = Aspect(image);
    l->m_imageName = s.imageName ? s.imageName : u"";
    l->m_hasImageName = s.imageName != nullptr;
    if (fileIcon) {
      l->m_display = 2;
      l->m_txHeight = 0.18;
      l->m_box.w = 0.8;
      l->m_box.h = 0.8 * aspect;
    } else {
      l->m_display = 1;
      l->m_box.w = 2.0;
      l->m_box.h = 2.0 * aspect;
    }
    // When the address is that of the picture itself, the link gets no "Follow Link" event below.
    ownTarget = s.imageName && s.url && SameTextNoCase(s.imageName, s.url);
  } else if (!s.url && s.file) {
    // Reached, for example, by a file with a title, for which no icon was fetched above. m_display
    // stays 0, so the link keeps its text box and the icon gets a height of 0.484.
    image = FileIcon(s.file);
    l->m_imageHeight = 2.2 * 0.22;
  }
  l->SetImage(image);
  if (s.url && !ownTarget)
    MakeAtrEvent(l->Ent(), kDropMakersEventDblClick, ACTION_OPENURL, s.url,
                 s.title ? s.title : u"Follow Link");
  // These events add up: a link with an address, a file and a source gets a double click event for
  // each.
  if (s.file) MakeAtrEvent(l->Ent(), kDropMakersEventDblClick, ACTION_OPENDOC, s.file, u"Open File");
  if (s.source) MakeAtrEvent(l->Ent(), kDropMakersEventDblClick, ACTION_OPENURL, s.source, u"Go To Source");
  if (const char16_t* tip = s.url ? s.url : s.source ? s.source : s.imageName) MakeAtrTooltip(l->Ent(), tip);
  // Has to follow SetImage, since it asks the link for its picture. A link with m_display 0 does
  // not become a container, even with an icon.
  if (l->Image() && l->m_display != 0) {
    MakeAtrEvent(l->Ent(), kEventDropRcv, ACTION_MOVETOCONTAINER, nullptr, nullptr);
    MakeAtrEvent(l->Ent(), kDropMakersEventDblClick, ACTION_OPENCONTAINER, nullptr, u"Open Container");
  }
  // Sent last, when box, text, picture and events are all in place.
  l->Msg(MSG_EntDataChanged, 0);
  return l;
}

// Sends no MSG_EntDataChanged itself, unlike the image and link makers; DropOnDocument sends it to
// whatever was made.
IMObject* MakePTextAt(IDocFile* doc, const GPOINT3D& p, const char16_t* text, const char16_t* source) {
  auto* t = MakeByDocument<CVelPText>(doc, kClassPText);
  if (!t) return nullptr;
  t->m_t.box = {{p.x, p.y}, 5.8, 0.4};
  t->m_t.style.height = 0.22;
  if (source && *source) {
    MakeAtrEvent(t->Ent(), kDropMakersEventDblClick, ACTION_OPENURL, source, u"From URL");
    MakeAtrTooltip(t->Ent(), source);
  }
  t->Props().color = 0xFF000000u;
  t->m_fill = {AsU32(MsgTo(AsObj(doc), MSG_FSGetSolidId, 0)), 0xFFFFFFFFu, 0};
  t->SetText(text ? text : u"");
  return t;
}

IMObject* MakeDroppedObject(IDocFile* doc, const GPOINT3D& p, DropContent& c) {
  // Moves the image out of c, so the caller is left with no pointer to it. From here each path
  // either passes it to a maker or releases it.
  IImage* image = std::exchange(c.image, nullptr);
  // Answers a pointer into the string itself, so c must stay unchanged until the maker returns.
  auto opt = [](const std::u16string& s) { return s.empty() ? nullptr : s.c_str(); };
  if (c.mail) {
    if (image) image->Release();
    return nullptr;
  }
  // The order of these tests decides the kind: an address comes before an image, so a picture
  // dropped with its web address becomes a link showing it. A "file:" address is skipped here and
  // the drop is judged by its image, file or text.
  if (!c.url.empty() && !StartsNoCase(c.url, u"file:")) {
    XLinkSource s;
    s.url = c.url.c_str();
    s.title = opt(c.title);
    s.file = opt(c.file);
    s.source = opt(c.source);
    s.image = image;
    s.imageName = opt(c.imageUrl);
    return MakeXLinkAt(doc, {p.x, p.y}, s);
  }
  if (image) return MakeImageObjAt(doc, p, image, opt(c.file), opt(c.imageUrl));
  if (!c.file.empty()) {
    XLinkSource s;
    s.file = c.file.c_str();
    return MakeXLinkAt(doc, {p.x, p.y}, s);
  }
  if (!c.text.empty()) return MakePTextAt(doc, p, c.text.c_str(), opt(c.source));
  return nullptr;
}

IMObject* MakeBookmarkObjects(IDocFile* doc, const GPOINT3D& p, const GPOINT3D& snapped,
                              std::u16string_view html) {
  std::vector<Bookmark> links;
  const std::u16string title = ParseBookmarks(html, &links);
  if (links.empty()) return nullptr;
  CVelGShape* shape = nullptr;
  // The shape is made only for two or more links. If that fails, shape stays null and the links
  // are placed directly in the drawing.
  if (links.size() >= 2 && (shape = MakeGShapeAt(doc, {snapped.x, snapped.y}, {1.0, 0.7}))) {
    if (!title.empty()) shape->m_label.Set(title);
    auto* list = static_cast<IDbObject*>(MsgTo(AsObj(doc), MSG_DocFileGetInsertList, 0));
    if (list) list->DbAppend(shape);
    MsgTo(AsObj(doc), MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(shape)));
    shape->Msg(MSG_EntDataChanged, 0);
  }
  GPOINT2D at{p.x, p.y};
  CVelXLink* last = nullptr;
  for (const Bookmark& b : links) {
    // Moves down before the address is checked, so a refused link leaves its row empty: from p.y =
    // 5 the rows are 4.4, 3.8 and so on, whichever are kept.
    at.y -= 0.6;
    const std::u16string address = Unescaped(b.address), name = Unescaped(b.name);
    if (!KeepsAddress(address)) continue;
    XLinkSource s;
    s.url = address.c_str();
    s.title = name.empty() ? nullptr : name.c_str();
    CVelXLink* l = MakeXLinkAt(doc, at, s);
    if (!l) continue;
    l->m_box.w = 5.0;
    l->m_box.h = 0.504;
    l->m_txHeight = 0.12;
    l->m_imageHeight = 0.504;
    if (shape) {
      // The document has already placed the link among its own objects, so it must leave that list
      // before it joins the shape's.
      l->Ent()->DbRemove();
      shape->Ent()->DbAppend(l);
    }
    // A second notice is needed because the sizes changed after the one MakeXLinkAt sent.
    l->Msg(MSG_EntDataChanged, 0);
    last = l;
  }
  if (shape) return shape;
  return last;
}

bool DropOnDocument(IDocFile* doc, IMObject* data) {
  IMObject* wm = pgp[hWinMgr];
  if (!doc || !data || !wm) return false;
  const GPOINT3D p = CursorPoint(ppt3Csr);
  IMObject* made = nullptr;
  MSGS_WMgrDropGet place{data, CLIPIDX_MOZPLACE};
  MRef<IArray> moz(static_cast<IArray*>(wm->Msg(MSG_WMgrDropGetData, MpPtr(&place))));
  // The markup is read only when the bookmark format is there too; other drops that carry HTML
  // take the ordinary path below.
  const std::u16string html = moz ? DropText(wm, data, CLIPIDX_TEXTHTML) : std::u16string();
  if (!html.empty()) {
    made = MakeBookmarkObjects(doc, p, CursorPoint(ppt3CsrGrid), html);
  } else {
    DropContent c;
    MSGS_WMgrDropGet dib{data, CLIPIDX_DIB};
    c.image = static_cast<IImage*>(wm->Msg(MSG_WMgrDropGetFile, MpPtr(&dib)));
    c.text = DropText(wm, data, CLIPIDX_UNICODETEXT);
    // For text, file and address alike, the first format wins and the second is asked only when
    // the first gave nothing.
    if (c.text.empty()) c.text = DropText(wm, data, CLIPIDX_TEXT);
    c.file = DropText(wm, data, CLIPIDX_FILENAMEW);
    if (c.file.empty()) c.file = DropText(wm, data, CLIPIDX_FILENAME);
    c.url = DropText(wm, data, CLIPIDX_URLW);
    if (c.url.empty()) c.url = DropText(wm, data, CLIPIDX_URL);
    // Some drops give a web address as the file name; it is then used as the address as well.
    if (c.url.empty() && StartsNoCase(c.file, u"http")) c.url = c.file;
    MSGS_WMgrDropGet mail{data, CLIPIDX_MOZMESSAGE};
    MRef<IArray> message(static_cast<IArray*>(wm->Msg(MSG_WMgrDropGetData, MpPtr(&mail))));
    c.mail = static_cast<bool>(message);
    c.source = DropStr(wm, MSG_WMgrDropGetSourceUrl, data);
    c.imageUrl = DropStr(wm, MSG_WMgrDropGetImageUrl, data);
    if (!c.file.empty() && !c.image && pgp[hImageMgr] && IsRegularFile(Unescaped(c.file))) {
      // An image file is kept as the drawing's own copy of the picture.
      const std::u16string name = Unescaped(c.file);
      if (auto* cached = static_cast<IImage*>(pgp[hImageMgr]->Msg(MSG_ImgMgrGet, MpPtr(name.c_str())))) {
        // The manager's image goes back to it right after the copy; only the copy is handed on.
        c.image = cached->ImgCopy();
        pgp[hImageMgr]->Msg(MSG_ImgMgrRelease, MpPtr(cached));
      }
    }
    // The address format may carry a title on its second line: "A\r\nB" becomes address "A" and
    // title "B". This must come before the address check and the making of the link.
    if (const size_t nl = c.url.find(u'\n'); nl != std::u16string::npos) {
      c.title = c.url.substr(nl + 1);
      c.url.erase(nl);
      while (!c.url.empty() && c.url.back() == u'\r') c.url.pop_back();
      while (!c.title.empty() && (c.title.back() == u'\r' || c.title.back() == u'\n')) c.title.pop_back();
    }
    if (!c.imageUrl.empty()) c.title += DropStr(wm, MSG_WMgrDropGetDescription, data);
    // Addresses other than http, https, mailto and file are refused: a
    // drawing keeps no link that the desktop would run.
    if (!c.url.empty() && !KeepsAddress(c.url)) {
      // MakeDroppedObject, which would take the image over, is not reached on this path.
      if (c.image) c.image->Release();
      LogLine(u"Dropped address refused: ", c.url);
      return false;
    }
    made = MakeDroppedObject(doc, p, c);
    // A mail message makes no object but still answers true; any other drop that made nothing
    // answers false.
    if (!made) return c.mail;
  }
  if (!made) return false;
  made->Msg(MSG_EntDataChanged, 0);
  made->Msg(MSG_EntNewEntityDrop, 0);
  RedrawNew(doc, made);
  return true;
}

IMObject* MakeFromText(IDocFile* doc, const GPOINT3D* p, IMObject* content, int32_t kind) {
  const GPOINT3D at = p ? *p : GPOINT3D{0, 0, 0};
  if (kind == 1) {
    auto* image = dynamic_cast<IImage*>(content);
    if (!image) {
      // The cast failed, so no maker will take the content over and it is released here.
      if (content) content->Release();
      return nullptr;
    }
    return MakeImageObjAt(doc, at, image, nullptr, nullptr);
  }
  MRef<IStr> text(dynamic_cast<IStr*>(content));
  // The reference holds the content only when it is a string; anything else must be released by
  // hand. The text pointer below stays good until the return because the reference lives that
  // long.
  if (!text && content) content->Release();
  const char16_t* t = text && text->StrPtr() ? text->StrPtr() : u"";
  if (kind == 0) return MakePTextAt(doc, at, t, nullptr);
  if (kind != 2) return nullptr;
  XLinkSource s;
  s.url = t;
  s.title = t;
  return MakeXLinkAt(doc, {at.x, at.y}, s);
}

}  // namespace veldb
