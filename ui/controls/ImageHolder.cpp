// What the icon button and the image view share: an owned copy of an image.
#include "controls/LabelImpl.h"
#include "tarnc/Image.h"

CImageHolder::CImageHolder(IControl* parent, uint32_t id, const char16_t* path) : CControl(parent, id) {
  if (path && *path) m_pImage = MakeImage(path);
}

CImageHolder::~CImageHolder() {
  if (m_pImage) m_pImage->Release();
}

void* CImageHolder::OnSetImage(IImage* image) {
  if (!image) return IM_RTN_NOTHING;
  IImage* copy = MakeImage(image);
  if (!copy) return IM_RTN_NOTHING;
  if (m_pImage) m_pImage->Release();
  m_pImage = copy;
  Msg(MSG_CtlChanged, MpBool(true));
  return IM_RTN_NOTHING;
}
