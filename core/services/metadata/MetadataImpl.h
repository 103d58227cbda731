// CMetadata: the metadata service of slot hMetadata. Its enumeration,
// collecting and finding are in Metadata.cpp, the typed copies in
// MetadataData.cpp, the parts of compound values in MdValueParts.cpp and
// the text forms in MdValueText.cpp and MetadataText.cpp.
#pragma once

#include "tarnc/Metadata.h"

class CMetadata : public IMetadata {
 public:
  // A new service that is not registered in any slot.
  static CMetadata* Make();
  ~CMetadata() override;

  void* Msg(MSGDISPATCH) override;

  // Set by every MSG_MDMGetFields.
  bool IncludeAliases() const { return m_bAliases != 0; }

 private:
  CMetadata() = default;

  // Enumerations.
  void* OnGetFields(const MSGS_MDMGetFields* r);
  void* OnReportField(MDPARM* p);
  void* OnCollect(MDPARM* p);
  void* OnFindField(MDPARM* p);
  // Sends the object MSG_MDMEnumData with a find context: the last report
  // named name wins. False when there is none.
  bool FindField(IMObject* obj, const char16_t* name, MDFIND* out);
  IArray* GetFields(IMObject* obj, bool explode, bool altFirst, bool skipOwn, bool aliases);

  // Typed copies.
  void* OnObjGetData(const MSGS_MDMObjData* r);
  void* OnObjSetData(const MSGS_MDMObjData* r);
  void* OnObjGetEnumText(const MSGS_MDMObjGetEnumText* r);
  void* OnObjSetEnumText(const MSGS_MDMObjSetEnumText* r);

  // Text forms and parts.
  void* OnObjSetText(const MSGS_MDMObjSetText* r);
  void* OnExportFields(const MSGS_MDMExportFields* r);
  void* OnFormatField(MDPARM* p);
  void* OnExplode(const MSGS_MDMExplode* r);
  void* OnObjWriteText(const MSGS_MDMObjText* r);
  void* OnObjReadText(const MSGS_MDMObjText* r);

  uint8_t m_bAliases = 0;
};

// The change notices that follow every write of a field.
void MdNotifyChanged(IMObject* obj, void* field);
