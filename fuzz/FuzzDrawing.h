// What the drawing targets share: a drawing opened from its file as the
// program opens it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzInput.h"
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

// The fuzzer's bytes written to in.vmdwg in dir and opened as a drawing, or
// null when the reader refuses them.
inline veldb::CVelFile* OpenFuzzedDrawing(const std::string& dir, const uint8_t* data, size_t size) {
  const std::string in = dir + "/in.vmdwg";
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) Fail("the drawing could not be written for the open");
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) Fail("the drawing could not be written for the open");
  return OpenDrawing(in);
}
