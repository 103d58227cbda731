// Finding font files: in the resource packs, in the fonts folders (walked
// once and indexed by name without regard to case) and in the resource
// folders. Font names come from drawings, so only a plain file name is ever
// joined to a folder.
#pragma once

#include <string>
#include <unordered_map>

#include "tarnw/Font.h"

namespace fontfiles {

constexpr uint32_t kPathMax = 260;  // units of a found path, terminator included

// A name with no folder part and no "..": the only kind joined to a folder.
bool IsPlainName(const char16_t* name);
// The name folded for comparisons that ignore case.
std::u16string Fold(const char16_t* name);
// The bytes of a file in a registered pack; they stay in the pack.
bool FromPacks(const char16_t* name, FONTFILE* out);
// The bytes of a file read whole (path macros and '~' expanded); owned by
// the caller, freed with free().
bool FromPath(const char16_t* path, FONTFILE* out);
// folder + name when the name is plain and the joined path fits.
bool FromFolder(const char16_t* folder, const char16_t* name, FONTFILE* out);
// The name with ".ttf" added when it has no extension.
std::u16string CompleteName(const char16_t* name);
// Writes one line to the log.
void Log(const char16_t* text, const char16_t* text2);
// Gives back bytes that do not lie in a pack.
void FreeFile(FONTFILE* file);

// The files of the fonts folders by folded name. The user's folder is
// searched before the system's; within one folder tree the file the walk
// reports last wins.
class FolderIndex {
 public:
  // Walks "%Fonts" and the system fonts folder once, reporting each file to
  // the receiver's callback message, which hands it back through Add.
  void Build(IMObject* receiver, MSGID msg);
  bool Built() const { return m_built; }
  void Add(const char16_t* path);
  // The path of a file of that name, or null.
  const char16_t* Find(const char16_t* name) const;

 private:
  using Map = std::unordered_map<std::u16string, std::u16string>;
  Map m_user, m_system;
  Map* m_filling = nullptr;
  bool m_built = false;
};

}  // namespace fontfiles
