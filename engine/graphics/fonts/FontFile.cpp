// Font file bytes of the stroke and shape fonts: looked for in the resource
// packs, then in "%RscPath/". Names come from drawings, so only plain file
// names are looked for.
#include <cstdlib>
#include <string>

#include "graphics/fonts/GFontImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PackMgr.h"
#include "tarnc/Svc.h"

namespace gfont {

bool IsPlainFontName(const char16_t* name) {
  if (!name || !*name) return false;
  for (const char16_t* p = name; *p; ++p) {
    if (*p == u'/' || *p == u'\\') return false;
    if (p[0] == u'.' && p[1] == u'.') return false;
  }
  return true;
}

FontBytes::~FontBytes() {
  if (m_owned) std::free(m_data);
}

void FontBytes::Adopt(uint8_t* data, uint32_t size, bool owned) {
  if (m_owned) std::free(m_data);
  m_data = data;
  m_size = data ? size : 0;
  m_owned = owned && data;
}

bool FontBytes::Load(const char16_t* name) {
  if (!IsPlainFontName(name)) return false;
  if (auto* packs = GPObj<IPackMgr>(hPackMgr)) {
    int32_t size = 0;
    const uint8_t* data = packs->PackFindAny(nullptr, name, &size);
    if (data && size > 0) {
      Adopt(const_cast<uint8_t*>(data), static_cast<uint32_t>(size), false);
      return true;
    }
  }
  auto* svc = GPObj<IServices>(hServices);
  if (!svc) return false;
  const std::u16string path = std::u16string(u"%RscPath/") + name;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!svc->SvcReadFile(path.c_str(), &data, &size) || !data) return false;
  Adopt(data, size, true);
  return true;
}

}  // namespace gfont
