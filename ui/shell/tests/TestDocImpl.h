// A document that may refuse to close: it answers the save question with
// `asks` and counts the questions and the backup copies it was asked for.
#pragma once

#include "shell/ShellSessionImpl.h"
#include "tarnc.h"

namespace shelltest {

class TestDoc : public CDbObject {
 public:
  bool asks = false;
  int askCount = 0, savePrior = 0;
  explicit TestDoc(IMObject* parent) : CDbObject(parent, 0) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileAskSave) {
      ++askCount;
      return RtnBool(asks);
    }
    if (idMsg == MSG_DocFileSavePrior) ++savePrior;
    return CDbObject::Msg(idMsg, mp);
  }
};

}  // namespace shelltest
