// The source project: the header and source groups of one source tree.
#include "tarnc/Project.h"

#include <new>

#include "tarnc.h"

namespace {

// The maker's own source tree, and the notice that every file of the
// framework carries.
constexpr char16_t kFixedTree[] = u"/git/zolvsrc";
constexpr char16_t kProjectNotice[] = u"Halvern Computing";

class CProject final : public IProject {
 public:
  static CProject* Make(const char16_t* path) {
    auto* p = new (std::nothrow) CProject;
    if (!p) return nullptr;
    p->m_pPath = MakeStr(path);
    p->m_pScratch = MakeStr();
    p->m_pHeaders = MakeFileGroup();
    p->m_pSources = MakeFileGroup();
    if (!p->m_pPath || !p->m_pScratch || !p->m_pHeaders || !p->m_pSources) {
      delete p;
      return nullptr;
    }
    return p;
  }

  ~CProject() override {
    if (m_pPath) m_pPath->Release();
    if (m_pScratch) m_pScratch->Release();
    if (m_pHeaders) m_pHeaders->Release();
    if (m_pSources) m_pSources->Release();
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_TxProjIsProject:
        return RtnBool(true);
      case MSG_TxProjHeaders:
        return OnGroup(m_pHeaders, &m_fHeaders, u"/*.h", mp != 0);
      case MSG_TxProjSources:
        return OnGroup(m_pSources, &m_fSources, u"/*.cpp", mp != 0);
      case MSG_TxProjSaveFile:
        return RtnBool(OnSaveFile(MPARMPTR(const MSGS_TxProjSaveFile*)));
    }
    return IM_RTN_IGNORED;
  }

 private:
  CProject() = default;

  IFileGroup* OnGroup(IFileGroup* group, uint8_t* loaded, const char16_t* mask, bool fixedTree) {
    if (*loaded) return group;
    *loaded = 1;
    // Without a tree there is nothing to walk: an empty root would make the
    // walk start at the top of the file system.
    if (m_pScratch->StrSet(fixedTree ? kFixedTree : m_pPath->StrPtr()) == STR_NOMEM) return group;
    m_pScratch->StrDropLast(u'/');
    if (m_pScratch->StrLen() == 0 || !m_pScratch->StrAppend(mask)) return group;
    group->FGAddSpec(m_pScratch->StrPtr());
    group->FGAddFilter(kProjectNotice);
    group->FGLoad();
    return group;
  }

  // The held copy follows the file only once the file is written, so that
  // it never shows a text the disk does not have.
  bool OnSaveFile(const MSGS_TxProjSaveFile* r) {
    if (!r || !r->path || !r->text || r->path->StrLen() == 0) return false;
    if (!r->text->StrSaveFile(r->path->StrPtr())) return false;
    FGFILE* f = nullptr;
    if (m_fHeaders) f = m_pHeaders->FGFindPath(r->path);
    if (!f && m_fSources) f = m_pSources->FGFindPath(r->path);
    // The group keeps its texts with LF line ends.
    if (f && f->text->StrSetStr(r->text) != STR_NOMEM) f->text->StrSetLineEnds(STR_LINEENDS_LF);
    return true;
  }

  IStr* m_pPath = nullptr;
  IStr* m_pScratch = nullptr;
  IFileGroup* m_pHeaders = nullptr;
  uint8_t m_fHeaders = 0;
  IFileGroup* m_pSources = nullptr;
  uint8_t m_fSources = 0;
};

}  // namespace

IProject* MakeProject(const char16_t* path) { return CProject::Make(path); }
