// The objects a drop, a paste or an imported bookmark makes in a drawing:
// an image object for an image or an image file, and an external link for
// a URL, a file or a bookmark. Each is made by the document under no
// parent, given an object id, and returned for the caller to place; null
// when the document cannot make it.
#pragma once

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

}  // namespace veldb
