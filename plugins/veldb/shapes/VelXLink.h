// An external link: a box that stands for a web address or a file, with a
// small image beside its text (the site's icon, the file's icon) or only an
// image. Its image lives in the document's object cache; one fetched from
// the web comes through the network service.
//
// Nothing is fetched while a drawing is read or redrawn unless the setting
// allows it: a boxed link without an image asks for its icon only when the
// user works on it (the fetch message, a double click) or automatic fetches
// are allowed. Fetches keep the link's own scheme, take http and https
// addresses only, and drop replies beyond the size limits below.
#pragma once

#include <string>

#include "layout/BoxObj.h"

class IImage;

namespace veldb {

// The largest image side a reply may bring.
inline constexpr int32_t kMaxFetchedSide = 4096;

class CVelXLink : public CVelBoxObj {
 public:
  CVelXLink(IDocFile* doc, IEntity* parent);
  ~CVelXLink() override;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassXLink>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  // Whether links may fetch icons and images on their own (reading and
  // drawing); off unless the user allowed it.
  static void SetAutoFetch(bool allowed);
  static bool AutoFetch();
  // The favicon address of a link text: the link's scheme and host with
  // "/favicon.ico"; empty for a text that is no http or https address.
  static std::u16string FaviconUrl(std::u16string_view text);

  IImage* Image() const { return m_image; }
  // Takes an image of its own over (not yet in the object cache).
  void SetImage(IImage* image);
  // Puts the link's image into the document's object cache: into the entry
  // of the link's cache id, or the entry of its image name, else a new
  // entry; false when no cache took it.
  bool CacheImage();
  uint32_t RequestNumber() const { return m_request; }

  double m_imageHeight = 0.276;
  double m_imageWidth = 0.276;
  OwnedStr m_text;
  std::u16string m_imageName;
  bool m_hasImageName = false;
  // The image name as the attribute list shows and edits it, taken from
  // and given back to m_imageName.
  OwnedStr m_imageNameField;
  uint32_t m_flags = 0;
  uint32_t m_cacheId = 0;
  int32_t m_display = 0;
  uint8_t m_dropShadow = 0;
  double m_imageRight = 0.0;
  double m_imageMiddle = 0.0;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  BoxResize& Resizer() override;

 private:
  void* OnChanged(void* field);
  void* OnDraw(IGeoProc* gp);
  void* OnReply(IData* d);
  void* OnCommand(const char16_t* text);
  void* OnFetchIcon(const char16_t* text);
  void* OnFetchImage(const char16_t* url);
  void* OnDblClick(MOUSEPKT* pkt);
  void* OnResizeStart(MOUSEPKT* pkt);
  void OnResizeTo(const GPOINT2D* p);
  void SettleImage(void* field, bool userAction);
  void ConvertToImage();
  void DrawBoxed(IGeoProc* gp);

  // Takes over the caller's reference as the link's image.
  void TakeImage(IImage* image);
  // A new entry of the document's cache with the image; false when none.
  bool AddToCache(IMObject* doc, const char16_t* name);
  void OnMoved();

  // One reference is the link's own; the object cache holds its own.
  IImage* m_image = nullptr;
  uint32_t m_request = 0;
};

}  // namespace veldb
