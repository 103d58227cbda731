// Shared pieces of the tests that fill a list with database objects: a
// listed entity, and a fixture that makes fresh master lists with one list L
// under the document list; everything goes with the master lists after the
// test.
#pragma once

#include <gtest/gtest.h>

#include "tarnc.h"

namespace objtest {

// An entity of the given object type; 0x10001 is a plain listed entity.
class Ent : public CDbObject {
 public:
  Ent(IMObject* pParent, uint32_t id, uint32_t type = 0x10001) : CDbObject(pParent, id), m_type(type) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(m_type);
    MSGFWDBASE(CDbObject);
  }

 private:
  uint32_t m_type;
};

class DbListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    MakeMasterLists();
    L = DbMakeList(GPObj(hDocumentList), 0x20099, u"L");
  }
  void TearDown() override {
    FreeMasterLists();
    InitGPPtrs();
  }

  IDbList* L = nullptr;
};

}  // namespace objtest
