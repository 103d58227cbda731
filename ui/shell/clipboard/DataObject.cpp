/*
 * Presents a platform offer as a data object: queries and reads both go through the cached type
 * list to the format table's translation, while every message is answered as ignored.
 */
#include <new>

#include "shell/clipboard/DataObjectImpl.h"

CDataObject::CDataObject(wplat::IDataOffer* offer) : m_offer(offer) {}

void* CDataObject::Msg(MSGDISPATCH) {
  (void)idMsg;
  (void)mp;
  return IM_RTN_IGNORED;
}

const std::vector<std::string>& CDataObject::Types() {
  if (!m_typesRead && m_offer) m_types = m_offer->Types();
  m_typesRead = true;
  return m_types;
}

bool CDataObject::QueryGetData(uint32_t format) { return shell::clip::CanReadFormat(Types(), format); }

bool CDataObject::GetData(uint32_t format, std::vector<uint8_t>* out) {
  return shell::clip::ReadFormat(m_offer, Types(), format, out);
}

IDataObject* MakeDataObject(wplat::IDataOffer* offer) {
  // Null also when memory runs out, so callers must check it.
  return offer ? new (std::nothrow) CDataObject(offer) : nullptr;
}
