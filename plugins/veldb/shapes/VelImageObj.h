// An image object: a raster image placed by its centre and the middle of
// its right side, so it moves, scales and rotates like geometry; its height
// follows the image's aspect. The image is linked (loaded through the image
// cache from its file name) or a local copy written into the record as PNG.
#pragma once

#include <string>
#include <vector>

#include "layout/LayoutClasses.h"

class IImage;

namespace veldb {

// Image-kind-1 pixel data taken from a record only within these bounds.
inline constexpr uint32_t kMaxImageSide = 16384;

class CVelImageObj : public CVelEntity {
 public:
  CVelImageObj(IDocFile* doc, IEntity* parent);
  ~CVelImageObj() override;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassImageObj>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  IImage* Image() const { return m_image; }
  // Takes the image as a local copy (the object owns it).
  void SetLocalImage(IImage* image);

  GPOINT3D m_origin{0, 0, 0};
  GPOINT3D m_right{0, 1, 0};
  int32_t m_scale = 0;
  uint8_t m_factory = 0;
  OwnedStr m_fileName;
  uint8_t m_loadFailed = 0;
  uint8_t m_localCopy = 0;
  double m_aspect = 1.0;
  double m_w = 0.0;
  double m_h = 0.0;
  double m_angle = 0.0;
  GPOINT2D m_corners[5]{};
  VelExtCache m_cache;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  bool ReadImage(CBDScan& c);
  void Load();
  void DropImage();
  void* OnChanged(void* field);
  void* OnDraw(IGeoProc* gp);
  void DrawUnread(IMObject* p);
  void* OnHitTest(const MSGS_EntHitTest* r);
  void* OnDblClick(MOUSEPKT* pkt);
  void* OnResizeStart(MOUSEPKT* pkt);
  void* OnCommand(const char16_t* text);
  void* OnTrustAllowed(const TRUSTREQ* r);
  void OpenImageWindow();
  std::u16string TemplateLine();
  void ExtractImage();

  IImage* m_image = nullptr;
  bool m_cached = false;       // the image came from the image cache
  std::vector<uint8_t> m_png;  // encoded by the size query for the next write
  // The stored image part (from its kind byte) of a record whose picture
  // could not be made, written back as read so that a save loses nothing.
  std::vector<uint8_t> m_kept;
  // The save dialog's path buffer and filter, alive while it is open.
  char16_t m_extractPath[DLG_PATH_MAX]{};
  int32_t m_extractFilter = 0;
};

// Adds to files the file names of the linked images under list (its
// sublists too) that gave no picture, each name once.
void UnreadImageFiles(IDbObject* list, std::vector<std::u16string>* files);
// What the user is told on opening a drawing whose images have these
// unread files; empty for none.
std::u16string UnreadImagesText(const std::vector<std::u16string>& files);

// Opens a document-supplied path or URL with the desktop's opener, through
// the trust gate: only http and https addresses and data files (neither
// executable nor desktop entries) are asked for; everything else is
// refused. receiver hears MSG_TrustAllowed when the user allows later.
// True when it was opened now.
bool ShellOpenThroughGate(IMObject* document, const char16_t* target, IMObject* receiver);
// A regular file at the path (never a device or a pipe, whose reading could
// block).
bool IsRegularFile(const std::u16string& path);
// The opener's own test of a target: an http or https address, or a file
// that is neither executable nor a desktop entry.
bool IsDataTarget(const char16_t* target);

}  // namespace veldb
