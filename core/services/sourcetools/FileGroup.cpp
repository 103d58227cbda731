// The file group: the texts of the files under a set of folder masks that
// contain a set of required texts.
#include "tarnc/FileGroup.h"

#include <new>

#include "services/sourcetools/FileGroupTextImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc.h"

namespace {

constexpr uint32_t kFilesStep = 4096;

// Masks and filters have to be added before FGLoad, which walks the folders once; later ones have
// no effect on the files held. The walk reports each file back to this object as MSG_SysOnFile.
// After that the texts can be searched by two independent sets of marks, flagged as changed and
// saved.
class CFileGroup final : public IFileGroup {
 public:
  static CFileGroup* Make() {
    auto* g = new (std::nothrow) CFileGroup;
    if (!g) return nullptr;
    g->m_pFiles = MakeArray(sizeof(FGFILE), kFilesStep, alignof(FGFILE));
    if (!g->m_pFiles) {
      delete g;
      return nullptr;
    }
    return g;
  }

  ~CFileGroup() override {
    for (uint32_t i = 0; i < m_nSpecs; ++i) m_specs[i]->Release();
    for (uint32_t i = 0; i < m_nFilters; ++i) m_filters[i]->Release();
    // Make deletes an object whose array could not be made, and Count() needs the array.
    if (!m_pFiles) return;
    for (uint32_t i = 0; i < Count(); ++i) {
      FGFILE* f = At(i);
      // Each record owns one reference to its path and one to its text, handed over in OnEnumFile.
      f->path->Release();
      f->text->Release();
    }
    m_pFiles->Release();
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_FGIsFileGroup:
        return RtnBool(true);
      case MSG_FGAddSpec:
        OnAddSpec(MPARMPTR(const char16_t*));
        return IM_RTN_NOTHING;
      case MSG_FGAddFilter:
        OnAddFilter(MPARMPTR(const char16_t*));
        return IM_RTN_NOTHING;
      case MSG_FGLoad:
        return RtnU32(OnLoad());
      case MSG_FGCount:
        return RtnU32(Count());
      case MSG_FGGetFile:
        return At(static_cast<uint32_t>(mp));
      case MSG_FGTotalLength:
        return reinterpret_cast<void*>(static_cast<uintptr_t>(OnTotalLength()));
      case MSG_FGFindPath:
        return OnFindPath(MPARMPTR(IStr*));
      case MSG_FGClearMarkA:
        OnClearMark(&FGFILE::markA);
        return IM_RTN_NOTHING;
      case MSG_FGMarkA:
        return RtnU32(OnMark(&FGFILE::markA, MPARMPTR(const char16_t*)));
      case MSG_FGFirstMarkA:
        return OnFirstMark(&FGFILE::markA, MPARMPTR(int32_t*));
      case MSG_FGClearMarkB:
        OnClearMark(&FGFILE::markB);
        return IM_RTN_NOTHING;
      case MSG_FGMarkB:
        return RtnU32(OnMark(&FGFILE::markB, MPARMPTR(const char16_t*)));
      case MSG_FGFirstMarkB:
        return OnFirstMark(&FGFILE::markB, MPARMPTR(int32_t*));
      case MSG_FGSetChanged:
        OnSetChanged(MPARMPTR(const FGFILE*));
        return IM_RTN_NOTHING;
      case MSG_FGSaveChanged:
        return RtnU32(OnSaveChanged());
      case MSG_SysOnFile:
        // Arrives while OnLoad is still inside its call to the system object.
        OnEnumFile(MPARMPTR(const MSGS_SysOnFile*));
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

 private:
  using Mark = uint8_t FGFILE::*;

  CFileGroup() = default;

  uint32_t Count() { return m_pFiles->ArCount(); }
  FGFILE* At(uint32_t i) { return static_cast<FGFILE*>(m_pFiles->ArAt(i)); }

  // An empty pattern, or one past FG_MAX_SPECS, is dropped without a report. Without a services
  // object the pattern is kept unexpanded.
  void OnAddSpec(const char16_t* pattern) {
    if (!pattern || !*pattern || m_nSpecs == FG_MAX_SPECS) return;
    char16_t buf[SVC_MAX_PATH];
    const char16_t* full = pattern;
    if (IServices* svcs = GPObj<IServices>(hServices)) {
      full = svcs->SvcExpandPath(buf, pattern);
      if (!full || !*full) return;  // too long to expand
    }
    // The expanded path may lie in buf, so the string is made before the function returns.
    if (IStr* s = MakeStr(full)) m_specs[m_nSpecs++] = s;
  }

  // Filters add up: a file is taken only if it contains all of them.
  void OnAddFilter(const char16_t* text) {
    if (!text || m_nFilters == FG_MAX_FILTERS) return;
    if (IStr* s = MakeStr(text)) m_filters[m_nFilters++] = s;
  }

  uint32_t OnLoad() {
    if (m_fLoaded) return Count();
    // Set before the walk, so a second load answers the count and does not append the files again.
    m_fLoaded = 1;
    m_fStop = 0;
    for (uint32_t i = 0; i < m_nSpecs; ++i) {
      // The folder keeps its '/'; the mask is what follows it.
      const char16_t* pattern = m_specs[i]->StrPtr();
      const char16_t* name = pattern + m_specs[i]->StrLen();
      while (name > pattern && name[-1] != u'/' && name[-1] != u'\\') --name;
      if (name == pattern || !*name) continue;
      MRef<IStr> folder(MakeStr(pattern, static_cast<uint32_t>(name - pattern)));
      if (!folder) continue;
      MSGS_SysEnumFiles walk{this, MSG_SysOnFile, folder->StrPtr(), name, 1, 0};
      if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysEnumFiles, MpPtr(&walk));
    }
    return Count();
  }

  // Checks in order of cost: flags first, then the file is read and tested against the filters.
  // Any failure leaves out just this file, and the walk goes on.
  void OnEnumFile(const MSGS_SysOnFile* item) {
    if (!item || !item->path || m_fStop) return;
    const uint32_t flags = item->flags;
    if (!(flags & SYS_ENUM_FILE) ||
        (flags & (SYS_ENUM_FOLDER | SYS_ENUM_LEAVE | SYS_ENUM_HIDDEN | SYS_ENUM_SYSTEM)))
      return;
    if ((flags & SYS_ENUM_READONLY) && m_fSkipReadOnly) return;
    MRef<IStr> text(MakeStrFile(item->path));
    if (!text) return;  // unreadable: skipped
    for (uint32_t i = 0; i < m_nFilters; ++i)
      if (!fgtext::ContainsNoCase(text.get(), m_filters[i]->StrPtr())) return;
    // Held texts use LF alone; OnSaveChanged puts the CR back when it writes.
    if (!text->StrSetLineEnds(STR_LINEENDS_LF)) return;
    MRef<IStr> path(MakeStr(item->path));
    if (!path) return;
    // The last value is the record's own index. Count() is taken before the append, so it equals
    // the position the record gets, and OnSetChanged relies on that.
    const FGFILE rec{path.get(), text.get(), 1, 1, 0, 1, Count()};
    if (!m_pFiles->ArAppend(&rec, 1)) return;
    // The record now holds both references, so the local holders must let go. If the append
    // failed, they release the strings instead.
    path.detach();
    text.detach();
  }

  uint64_t OnTotalLength() {
    uint64_t n = 0;
    for (uint32_t i = 0; i < Count(); ++i) n += At(i)->text->StrLen();
    return n;
  }

  // Paths are compared as whole strings, ignoring case; the path is not expanded first, so it must
  // be spelled as the walk reported it.
  FGFILE* OnFindPath(IStr* path) {
    if (!path) return nullptr;
    for (uint32_t i = 0; i < Count(); ++i)
      if (svc::StrICmp(At(i)->path->StrPtr(), path->StrPtr()) == 0) return At(i);
    return nullptr;
  }

  void OnClearMark(Mark mark) {
    for (uint32_t i = 0; i < Count(); ++i) At(i)->*mark = 0;
  }

  // Adds to the marks already set and counts all marked files, not just the new hits. If one text
  // marks files 0 and 2 and the next is found in 2 and 3, the second call answers 3. A null text
  // only counts.
  uint32_t OnMark(Mark mark, const char16_t* text) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < Count(); ++i) {
      FGFILE* f = At(i);
      if (text && fgtext::ContainsNoCase(f->text, text)) f->*mark = 1;
      if (f->*mark) ++n;
    }
    return n;
  }

  FGFILE* OnFirstMark(Mark mark, int32_t* pos) {
    if (pos) *pos = 0;
    for (uint32_t i = 0; i < Count(); ++i) {
      if (!(At(i)->*mark)) continue;
      // The position is one past the hit, so file 2 gives 3, and 0 is left to mean that no file is
      // marked.
      if (pos) *pos = static_cast<int32_t>(i + 1);
      return At(i);
    }
    return nullptr;
  }

  void OnSetChanged(const FGFILE* file) {
    // The flag is set through the index on the held record, so a caller may pass a copy of it. An
    // index out of range is ignored.
    if (file && file->index < Count()) At(file->index)->changed = 1;
  }

  // A file that can't be written keeps its flag, so that its text is not
  // taken for saved.
  uint32_t OnSaveChanged() {
    uint32_t failed = 0;
    for (uint32_t i = 0; i < Count(); ++i) {
      FGFILE* f = At(i);
      if (!f->changed) continue;
      // The text is written from a copy with CR LF, so the held text stays LF.
      MRef<IStr> out(MakeStr(f->text));
      // Failing to make or convert the copy counts like a failed write, and the file stays
      // flagged.
      if (out && out->StrSetLineEnds(STR_LINEENDS_CRLF) && out->StrSaveFile(f->path->StrPtr())) {
        f->changed = 0;
      } else {
        ++failed;
      }
    }
    return failed;
  }

  // The first m_nSpecs entries each own a reference, which the destructor releases; the filters
  // are kept the same way.
  IStr* m_specs[FG_MAX_SPECS] = {};
  uint32_t m_nSpecs = 0;
  IStr* m_filters[FG_MAX_FILTERS] = {};
  uint32_t m_nFilters = 0;
  IArray* m_pFiles = nullptr;
  uint8_t m_fStop = 0;  // no file is taken any more
  uint8_t m_fSkipReadOnly = 1;
  uint8_t m_fLoaded = 0;  // the folders were walked
};

}  // namespace

IFileGroup* MakeFileGroup() { return CFileGroup::Make(); }
