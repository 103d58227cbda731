// The drawing database plug-in object: made once when the module binds, it
// registers the drawing file types with the document manager, makes the
// drawing documents the manager asks for and builds their view windows.
#pragma once

#include "doc/DocFileMsgs.h"

namespace veldb {

struct FileTypeRow {
  const char16_t* extension;
  const char16_t* description;
  int32_t flags;
};

// The types this product registers, in order; and those of the sibling
// product's framework (product flag bits 1 or 4).
extern const FileTypeRow kFileTypes[11];
extern const FileTypeRow kSiblingFileTypes[6];

struct VelDbState {
  void* hModule = nullptr;
  int32_t slot = -1;
  uint32_t rscBase = 0;
  IMObject* plugin = nullptr;
};
VelDbState& VelDbGlobals();

class CVelDb final : public CDbObject {
 public:
  explicit CVelDb(void* hModule);
  ~CVelDb() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnNewDocView(const MSGS_DMgrOwnerCreate* r);
  void* OnNewDoc(const char16_t* path);
  void* OnOpenDocView(const MSGS_DMgrOwnerOpen* r);
  void* OnLoadDoc(const char16_t* path);
  void* OnCreateFrom(const MSGS_DocFileOpenAs* r);
  void* OnNewViewWindow(const MSGS_DocFileNewViewWindow* r);
};

// Binds the plug-in: makes the plug-in object once.
CVelDb* BindVelDb(void* hModule);

}  // namespace veldb
