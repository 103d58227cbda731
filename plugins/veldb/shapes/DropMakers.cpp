#include "shapes/DropMakers.h"

#include <string>

#include "entities/VelPeersImpl.h"
#include "tarnc/Image.h"
#include "tarnc/Svc.h"
#include "tarne/Attributes.h"
#include "tarnw/ShellSvc.h"

namespace veldb {
namespace {
constexpr uint32_t kEventDblClick = 4;
constexpr uint32_t kEventDropRcv = 5;

template <class T>
T* MakeByDocument(IDocFile* doc, uint32_t code) {
  velpeer::MSGS_DocFileMakeEntity make{code, nullptr};
  auto* made =
      static_cast<IMObject*>(velpeer::ToObj(AsObj(doc), velpeer::MSG_DocFileMakeEntity, MpPtr(&make)));
  T* obj = dynamic_cast<T*>(made);
  if (!obj) {
    if (made) made->Release();
    return nullptr;
  }
  velpeer::ToObj(AsObj(doc), velpeer::MSG_DocFileAssignId, MpPtr(made));
  return obj;
}

// The name of a file without its folder and extension.
std::u16string BareName(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\\\");
  std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) name.erase(dot);
  return name;
}

IImage* FileIcon(const char16_t* file) {
  char16_t path[SVC_MAX_PATH] = {};
  MSGS_SvcExpandPath e{path, file};
  if (!velpeer::ToObj(pgp[hServices], MSG_SvcExpandPath, MpPtr(&e)) || !path[0]) return nullptr;
  return static_cast<IImage*>(velpeer::ToObj(pgp[hWinMgr], MSG_WMgrGetFileIcon, MpPtr(path)));
}

double Aspect(IImage* image) {
  const IMGRASTER* r = image ? image->ImgGetRaster() : nullptr;
  return r && r->width > 0 ? static_cast<double>(r->height) / r->width : 1.0;
}
}  // namespace

CVelImageObj* MakeImageObjAt(IDocFile* doc, const GPOINT3D& p, IImage* image, const char16_t* file,
                             const char16_t* text) {
  auto* o = MakeByDocument<CVelImageObj>(doc, kCodeImageObj);
  if (!o) {
    if (image) image->Release();
    return nullptr;
  }
  o->m_origin = p;
  o->m_right = {p.x + 1.0, p.y, p.z};
  if (file) o->m_fileName.Set(file);
  if (image) o->SetLocalImage(image);
  o->Msg(MSG_EntDataChanged, image ? MpPtr(&o->m_origin) : 0);
  if (file) {
    MakeAtrEvent(o->Ent(), kEventDblClick, ACTION_OPENDOC, file, u"File Name");
    MakeAtrTooltip(o->Ent(), file);
  } else if (text) {
    MakeAtrTooltip(o->Ent(), text);
  }
  o->Props().color = 0;  // no frame
  return o;
}

CVelXLink* MakeXLinkAt(IDocFile* doc, const GPOINT2D& p, const XLinkSource& s) {
  auto* l = MakeByDocument<CVelXLink>(doc, kCodeXLink);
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
    if (!image) {
      image = FileIcon(s.file);
      fileIcon = image != nullptr;
    }
  }
  bool ownTarget = false;
  if (image) {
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
    ownTarget = s.imageName && s.url && SameTextNoCase(s.imageName, s.url);
  } else if (!s.url && s.file) {
    image = FileIcon(s.file);
    l->m_imageHeight = 2.2 * 0.22;
  }
  l->SetImage(image);
  if (s.url && !ownTarget)
    MakeAtrEvent(l->Ent(), kEventDblClick, ACTION_OPENURL, s.url, s.title ? s.title : u"Follow Link");
  if (s.file) MakeAtrEvent(l->Ent(), kEventDblClick, ACTION_OPENDOC, s.file, u"Open File");
  if (s.source) MakeAtrEvent(l->Ent(), kEventDblClick, ACTION_OPENURL, s.source, u"Go To Source");
  if (const char16_t* tip = s.url ? s.url : s.source ? s.source : s.imageName) MakeAtrTooltip(l->Ent(), tip);
  if (l->Image() && l->m_display != 0) {
    MakeAtrEvent(l->Ent(), kEventDropRcv, ACTION_MOVETOCONTAINER, nullptr, nullptr);
    MakeAtrEvent(l->Ent(), kEventDblClick, ACTION_OPENCONTAINER, nullptr, u"Open Container");
  }
  l->Msg(MSG_EntDataChanged, 0);
  return l;
}

}  // namespace veldb
