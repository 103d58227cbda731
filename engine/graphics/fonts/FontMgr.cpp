// The drawing font manager: one font object per file name, made on first
// use by the kind its extension names and kept for the session.
#include "graphics/fonts/GFontImpl.h"
#include "tarnc/Ascii.h"

namespace {

bool SameName(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

// One row per kind; a name without a listed extension is a TrueType font.
struct FontKind {
  const char16_t* ext;
  CGFont* (*make)(ILList*, const char16_t*);
};
constexpr FontKind kKinds[] = {{u".fnt", MakeGFont0}, {u".shx", MakeGFont2}};

CGFont* (*MakerFor(const char16_t* name))(ILList*, const char16_t*) {
  const char16_t* dot = nullptr;
  for (const char16_t* p = name; *p; ++p)
    if (*p == u'.') dot = p;
  if (dot)
    for (const FontKind& k : kKinds)
      if (SameName(dot, k.ext)) return k.make;
  return MakeGFont3;
}

class CFontMgr final : public IMObject {
 public:
  CFontMgr() : m_list(MakeLList()) {
    if (m_list) MakeGFont3(m_list, u"arial.ttf");
  }
  ~CFontMgr() override {
    if (m_list) m_list->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GFontGet:
      case MSG_GFontGetDflt:
        return OnGet(MPARMPTR(const char16_t*));
      default:
        return nullptr;
    }
  }
  bool ok() const { return m_list && m_list->Next(); }

 private:
  void* OnGet(const char16_t* name) {
    ILList* first = m_list->Next();
    ILList* found = nullptr;
    if (!name) {
      found = first;
    } else {
      for (ILList* p = first; p && !found; p = p->Next())
        if (SameName(static_cast<CGFont*>(p)->Name(), name)) found = p;
      if (!found) found = MakerFor(name)(m_list, name);
    }
    if (found) found->AddRef();
    return found;
  }

  ILList* m_list;
};

}  // namespace

IMObject* MakeFontMgr() {
  auto* m = new CFontMgr();
  if (!m->ok()) {
    m->Release();
    return nullptr;
  }
  return m;
}
