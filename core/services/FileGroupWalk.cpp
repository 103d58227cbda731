/*
 * Walks a folder and sends the receiver one message for each matching file and two for each
 * folder, before and after its contents. The entry point expands and normalises the path, then the
 * recursive walk lists each folder and reports as it goes. Paths are UTF-16 towards the receiver
 * and UTF-8 towards the file system.
 */
#include "FileGroupWalk.h"

#include <string>
#include <vector>

#include "Path.h"
#include "SvcText.h"
#include "tarnc/Platform.h"
#include "tarnc/Utf.h"

namespace {

std::string Narrow(const std::u16string& s) {
  // Three bytes per unit is enough: a single unit needs at most three, and a surrogate pair needs
  // four for its two.
  std::string out(s.size() * 3, '\0');
  const char16_t* src = s.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, s.data() + s.size(), &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// Names the file system holds that are not UTF-8 come out short; such a
// file then fails to open and is skipped.
std::u16string Widen(const std::string& s) {
  std::u16string out(s.size(), u'\0');
  const auto* src = reinterpret_cast<const uint8_t*>(s.data());
  char16_t* dst = out.data();
  Utf8ToUtf16(&src, src + s.size(), &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

uint32_t EntryFlags(uint32_t attributes) {
  uint32_t f = 0;
  if (attributes & vplat::kAttrSystem) f |= FGWALK_SYSTEM;
  if (attributes & vplat::kAttrHidden) f |= FGWALK_HIDDEN;
  if (attributes & vplat::kAttrReadOnly) f |= FGWALK_READONLY;
  return f;
}

// The folder must end in '/', as names are appended directly. One that can't be listed adds no
// reports of its own, yet its caller still sends the leave message.
void Walk(const FGWALKREQ& r, const std::u16string& folder, int32_t depth) {
  std::vector<vplat::FolderEntry> entries;
  if (!vplat::ListFolder(Narrow(folder), "", &entries)) return;
  for (const vplat::FolderEntry& e : entries) {
    const std::u16string name = Widen(e.name);
    const std::u16string path = folder + name;
    // The item points into a string local to this round, so a receiver that keeps the path has to
    // copy it.
    FGWALKITEM item{path.c_str(), EntryFlags(e.attributes), depth};
    if (!e.IsFolder()) {
      // Masks apply to files alone; folders are reported whatever their name.
      if (!svc::MatchAny(r.masks, name.c_str())) continue;
      item.flags |= FGWALK_FILE;
      r.receiver->Msg(r.msg, MpPtr(&item));
      continue;
    }
    item.flags |= FGWALK_FOLDER;
    r.receiver->Msg(r.msg, MpPtr(&item));
    // A link to a folder above would make the walk endless.
    if (r.recurse && !(e.attributes & vplat::kAttrLink)) Walk(r, path + u"/", depth + 1);
    // The attribute bits stay: a hidden folder goes from 0x6 on entering to 0x22 on leaving.
    item.flags = (item.flags & ~FGWALK_FOLDER) | FGWALK_LEAVE;
    r.receiver->Msg(r.msg, MpPtr(&item));
  }
}

}  // namespace

void FGSysEnumFiles(const FGWALKREQ& r) {
  if (!r.receiver || !r.folder || !r.masks) return;
  char16_t buf[SVC_MAX_PATH];
  const char16_t* folder = r.folder;
  // Without the services object the path is used unexpanded.
  if (IServices* svcs = GPObj<IServices>(hServices)) folder = svcs->SvcExpandPath(buf, r.folder);
  std::u16string f = folder ? folder : u"";
  for (char16_t& c : f)
    if (c == u'\\') c = u'/';
  if (f.empty()) return;
  if (f.back() != u'/') f += u'/';
  Walk(r, f, r.depth);
}
