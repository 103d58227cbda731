// The data object over a platform offer (the clipboard, or a drag): formats
// are translated on each read, the offer's types asked once.
#pragma once

#include "shell/clipboard/ClipFormatsImpl.h"
#include "tarnw/Clipboard.h"

class CDataObject : public IDataObject {
 public:
  // The offer stays its owner's and must outlive the object.
  explicit CDataObject(wplat::IDataOffer* offer);

  void* Msg(MSGDISPATCH) override;
  bool QueryGetData(uint32_t format) override;
  bool GetData(uint32_t format, std::vector<uint8_t>* out) override;

 private:
  const std::vector<std::string>& Types();

  wplat::IDataOffer* m_offer;
  std::vector<std::string> m_types;
  bool m_typesRead = false;
};

// A new data object over the offer, null when none.
IDataObject* MakeDataObject(wplat::IDataOffer* offer);
