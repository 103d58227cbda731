// What the drawing targets share: a drawing opened from its file as the
// program opens it.
#pragma once

#include <string>

#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "tarnw/DocFile.h"

inline void CloseDrawing(veldb::CVelFile* d) {
  static_cast<IDbObject*>(d)->DbRemove();
  d->Release();
}

// The drawing at path, or null when the reader refuses it.
inline veldb::CVelFile* OpenDrawing(const std::string& path) {
  auto* d = new veldb::CVelFile();
  const std::u16string p = veldb::FromUtf8(path);
  if (!d->Msg(MSG_DocFileLoad, MpPtr(p.c_str()))) {
    CloseDrawing(d);
    return nullptr;
  }
  return d;
}
