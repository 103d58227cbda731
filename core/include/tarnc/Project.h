// Source projects: the header files and the source files of the framework's
// source tree, each kept as a file group.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/FileGroup.h"
#include "tarnc/ObjectModel.h"

class IStr;

enum : MSGID {
  MSG_TxProjIsProject = MSGC_TX | 0xC8,
  MSG_TxProjHeaders = MSGC_TX | 0xC9,
  MSG_TxProjSources = MSGC_TX | 0xCA,
  MSG_TxProjSaveFile = MSGC_TX | 0xCC,
};

struct MSGS_TxProjSaveFile {
  IStr* path;
  IStr* text;
};
static_assert(sizeof(MSGS_TxProjSaveFile) == 16 && offsetof(MSGS_TxProjSaveFile, text) == 8);

class TARNC_API IProject : public IMObject {
 public:
  bool TxProjIsProject() { return AsBool(Msg(MSG_TxProjIsProject, 0)); }
  // The header group, loaded on first use: the files "*.h" under the source
  // tree that carry the maker's notice. With fixedTree the tree is the
  // maker's own source folder, else the project's path.
  IFileGroup* TxProjHeaders(bool fixedTree) {
    return static_cast<IFileGroup*>(Msg(MSG_TxProjHeaders, MpBool(fixedTree)));
  }
  // The same for the files "*.cpp".
  IFileGroup* TxProjSources(bool fixedTree) {
    return static_cast<IFileGroup*>(Msg(MSG_TxProjSources, MpBool(fixedTree)));
  }
  // Writes the text to the path through the atomic save and then gives a
  // loaded group's copy of that file the text; true when written.
  bool TxProjSaveFile(IStr* path, IStr* text) {
    MSGS_TxProjSaveFile r{path, text};
    return AsBool(Msg(MSG_TxProjSaveFile, MpPtr(&r)));
  }
};

// A new project over the source tree at path; null when no memory was left.
TARNC_API IProject* MakeProject(const char16_t* path);
