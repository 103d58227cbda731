// The image cache: images by file path, each held with one reference.
#include <map>
#include <new>
#include <string>

#include "tarnc/GlobalPtrs.h"
#include "tarnw/BkImage.h"

namespace {

class CImageMgr final : public IMObject {
 public:
  ~CImageMgr() override {
    for (auto& [name, img] : m_cache) img->Release();
    // Cleared only while it still names this object, so a manager registered later stays
    // reachable.
    if (pgp[hImageMgr] == this) pgp[hImageMgr] = nullptr;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_ImgMgrFind:
        return OnFind(MPARMPTR(const char16_t*));
      case MSG_ImgMgrGet:
        return OnGet(MPARMPTR(const char16_t*));
      case MSG_ImgMgrPut:
        return OnPut(MPARMPTR(const MSGS_ImgMgrPut*));
      case MSG_ImgMgrRelease:
        return OnRelease(MPARMPTR(IImage*));
    }
    return IM_RTN_IGNORED;
  }

 private:
  // Hands out the cached pointer without adding a reference, so the caller only borrows it.
  void* OnFind(const char16_t* name) {
    if (!name) return nullptr;
    auto it = m_cache.find(name);
    return it == m_cache.end() ? nullptr : it->second;
  }
  void* OnGet(const char16_t* name) {
    if (!name || !*name) return nullptr;
    if (auto* img = static_cast<IImage*>(OnFind(name))) {
      img->AddRef();
      return img;
    }
    IImage* img = MakeImage(name);
    if (!img) return nullptr;
    // The reference that came with the new image stays with the cache; the one added below goes to
    // the caller.
    m_cache.emplace(name, img);
    img->AddRef();
    return img;
  }
  void* OnPut(const MSGS_ImgMgrPut* r) {
    if (!r || !r->name || !*r->name || !r->image) return nullptr;
    // Taken before the old entry is released, so putting the same image under its name again
    // cannot drop its count to zero.
    r->image->AddRef();
    auto [it, added] = m_cache.emplace(r->name, r->image);
    if (!added) {
      IImage* old = it->second;
      it->second = r->image;
      old->Release();
    }
    r->image->ImgSaveFile(r->name);
    return nullptr;
  }
  void* OnRelease(IImage* img) {
    if (!img) return nullptr;
    // A count of 1 means this call gives up the last reference, so the entry has to leave the map
    // first; otherwise a later find would return a destroyed image. Above 1 the entry stays.
    if (img->RefCount() == 1) {
      for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if (it->second == img) {
          m_cache.erase(it);
          break;
        }
    }
    img->Release();
    return nullptr;
  }

  std::map<std::u16string, IImage*> m_cache;
};

}  // namespace

IMObject* MakeImageMgr() {
  auto* mgr = new (std::nothrow) CImageMgr;
  if (mgr) pgp[hImageMgr] = mgr;
  return mgr;
}
