// Shared pieces of the metadata tests: an object that reports a field table
// of the test's choosing and counts the change notices, and an export
// receiver that keeps what it was handed.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/metadata/MetadataImpl.h"
#include "tarnc.h"

namespace mdtest {

// One field as the object reports it.
struct Field {
  const char16_t* name;
  void* value;
  int32_t type;
  const char16_t* names = nullptr;
  const int32_t* values = nullptr;
  const char16_t* label = nullptr;
  int32_t flags = 0;
};

// A database object that reports its fields, counts the notices a write
// sends, and may answer the alternative list and the property question.
class Sample : public CDbObject {
 public:
  explicit Sample(IMObject* parent = nullptr, uint32_t atrType = DBATR_NONE) : CDbObject(parent, 0) {
    m_nAtrType = atrType;
  }

  std::vector<Field> fields;
  std::vector<Field> altFields;  // reported for MSG_MDMEnumDataEx when answerAlt
  bool answerAlt = false;
  bool hasProps = false;
  int32_t nestingWhileReporting = 0;  // the context's nesting during the own reports
  int dataChanged = 0;
  void* lastChanged = nullptr;
  int enumCalls = 0;

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_MDMEnumData:
        ++enumCalls;
        Report(MPARMPTR(MSGS_MDMEnumData*), fields);
        return nullptr;
      case MSG_MDMEnumDataEx:
        if (!answerAlt) return nullptr;
        Report(MPARMPTR(MSGS_MDMEnumData*), altFields);
        return RtnBool(true);
      case MSG_MDMHasProps:
        return RtnBool(hasProps);
      case MSG_EntDataChanged:
        ++dataChanged;
        lastChanged = MPARMPTR(void*);
        return nullptr;
    }
    MSGFWDBASE(CDbObject);
  }

 private:
  void Report(MSGS_MDMEnumData* e, const std::vector<Field>& list) {
    const int32_t saved = e->ctx->nesting;
    e->ctx->nesting = nestingWhileReporting;
    for (const Field& f : list) {
      MDPARM p{e->ctx, f.name, f.value, f.type, f.names, f.values, f.label, f.flags};
      e->svc->MDMReportField(&p);
    }
    e->ctx->nesting = saved;
  }
};

// What an export receiver was handed, one entry per field.
struct Handed {
  std::u16string name;
  std::optional<std::u16string> text;  // none for a null text
  int32_t type;
};

class Receiver : public IMObject {
 public:
  std::vector<Handed> got;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_MDMOnFieldText) return nullptr;
    auto* r = MPARMPTR(MSGS_MDMOnFieldText*);
    Handed h{r->name ? r->name : u"", std::nullopt, r->type};
    if (r->text) h.text = r->text;
    got.push_back(h);
    return nullptr;
  }
};

// A service of its own in slot hMetadata for one test.
class MetadataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    m_saved = pgp[hMetadata];
    svc = CMetadata::Make();
    ASSERT_NE(svc, nullptr);
  }
  void TearDown() override {
    svc->Release();
    pgp[hMetadata] = m_saved;
  }

  // The descriptors of GetFields as a vector.
  std::vector<MDFIELD> Fields(IMObject* obj, bool explode = false, bool altFirst = false,
                              bool skipOwn = false, bool aliases = false) {
    std::vector<MDFIELD> out;
    MRef<IArray> a(svc->MDMGetFields(obj, explode, altFirst, skipOwn, aliases));
    if (!a) return out;
    for (uint32_t i = 0; i < a->ArCount(); ++i) out.push_back(*static_cast<MDFIELD*>(a->ArAt(i)));
    return out;
  }

  static std::vector<std::u16string> Names(const std::vector<MDFIELD>& fields) {
    std::vector<std::u16string> out;
    for (const MDFIELD& f : fields) out.push_back(f.name ? f.name : u"-");
    return out;
  }

  CMetadata* svc = nullptr;

 private:
  IMObject* m_saved = nullptr;
};

inline std::string A(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace mdtest
