// The settings manager behind ISettingsMgr.
#pragma once

#include <string>
#include <vector>

#include "tarnc.h"

class CSettingsMgr final : public ISettingsMgr {
 public:
  // Reads the file (path expanded); with isDefault it takes slot hSettingsMgr.
  CSettingsMgr(const char16_t* path, bool isDefault);
  ~CSettingsMgr() override;  // writes the file back

  void* Msg(MSGDISPATCH) override;

  // The text the file is written with.
  std::u16string FileText() const;

 private:
  // A row of the file: a section line, a key line, or any other line, kept
  // as it stands so that nothing in the file is lost.
  enum class Kind { kSection, kKey, kOther };
  struct Row {
    Kind kind;
    MRef<IStr> name;   // the section's or the key's; the whole line for kOther
    MRef<IStr> value;  // a key's
  };

  void* OnStampApp();
  void* OnGet(const MSGS_SetGet* r);
  template <class T>
  void* OnGetNum(const MSGS_SetGetNum<T>* r, MSGID scan);
  void* OnSet(const MSGS_SetSet* r);

  void Load();
  void AddLine(std::u16string_view line);
  // The key's row, made with the text when it is missing; null when the
  // names or the text can't be stored.
  Row* FindOrAdd(const char16_t* section, const char16_t* key, const char16_t* text, bool* added);
  void Save();

  std::u16string m_path;
  bool m_default;
  std::vector<Row> m_rows;
};
