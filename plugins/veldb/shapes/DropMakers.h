// The objects a drop, a paste or an imported bookmark makes in a drawing:
// an image object for an image or an image file, an external link for a
// URL, a file or a bookmark, paragraph text for plain text, and a folder
// shape holding the links of a dropped bookmark folder. Each is made by the
// document where its new objects go, given an object id, and returned;
// null when the document cannot make it.
#pragma once

#include <string>

#include "shapes/VelImageObj.h"
#include "shapes/VelXLink.h"

namespace veldb {

// An image object centred at p, 2 units wide and unturned: with a file name
// it is linked to the file (and opens it on a double click), with an image
// it keeps a local copy; the tooltip shows the file name, else the text.
CVelImageObj* MakeImageObjAt(IDocFile* doc, const GPOINT3D& p, IImage* image, const char16_t* file,
                             const char16_t* text);

// What a link is made from; any of them may be null.
struct XLinkSource {
  const char16_t* url = nullptr;
  const char16_t* title = nullptr;
  const char16_t* file = nullptr;
  const char16_t* source = nullptr;
  IImage* image = nullptr;  // taken over
  const char16_t* imageName = nullptr;
};
CVelXLink* MakeXLinkAt(IDocFile* doc, const GPOINT2D& p, const XLinkSource& s);

// Paragraph text at p; with a source address a double click opens it.
IMObject* MakePTextAt(IDocFile* doc, const GPOINT3D& p, const char16_t* text, const char16_t* source);

// What a drop brought, read from the window manager's formats.
struct DropContent {
  IImage* image = nullptr;  // taken over by the object made
  std::u16string text, file, url, title, source, imageUrl;
  bool mail = false;
};
// The object a drop at p makes: a link for a web address, an image object
// for an image (or an image file), a link for a file, paragraph text for
// text; null for a mail message or when nothing could be made.
IMObject* MakeDroppedObject(IDocFile* doc, const GPOINT3D& p, DropContent& c);
// The links of a dropped bookmark folder, each 0.6 below the last from p;
// two or more go into a folder shape labelled with the folder's title.
// Answers the shape, or the last link, or null when the list holds none.
IMObject* MakeBookmarkObjects(IDocFile* doc, const GPOINT3D& p, const GPOINT3D& snapped,
                              std::u16string_view html);
// A drop on the document: reads the dropped data through the window
// manager, makes its object at the cursor point and redraws it. False when
// the data held nothing to make or an address the drawing must not keep.
bool DropOnDocument(IDocFile* doc, IMObject* data);
// MSG_DocFileMakeFromText: kind 0 paragraph text, 1 an image object from an
// image, 2 an external link whose address and title are the text. The
// content is taken over; null for other kinds.
IMObject* MakeFromText(IDocFile* doc, const GPOINT3D* p, IMObject* content, int32_t kind);

}  // namespace veldb
