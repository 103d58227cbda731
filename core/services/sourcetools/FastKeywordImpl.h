// CFastKeyword: a ternary search tree of keywords in one array of 16-byte
// nodes. Node 0 is the root, so a link of 0 means "no such node".
#pragma once

#include "tarnc/Array.h"
#include "tarnc/FastKeyword.h"

struct FKNODE {
  char16_t ch;   // 0 ends a keyword
  uint16_t cls;  // read at a 0 node only
  int32_t next;  // the following character of words that share this one
  int32_t lower;
  int32_t higher;
};
static_assert(sizeof(FKNODE) == 16 && offsetof(FKNODE, next) == 4 && offsetof(FKNODE, lower) == 8 &&
              offsetof(FKNODE, higher) == 12);

class CFastKeyword : public IFastKeyword {
 public:
  static CFastKeyword* Make(uint32_t growBy);
  ~CFastKeyword() override;

  void* Msg(MSGDISPATCH) override;

  uint32_t NodeCount() const { return m_nNodes; }

 private:
  explicit CFastKeyword(IArray* pNodes) : m_pNodes(pNodes) {}

  void* OnReset();
  void* OnAdd(const MSGS_FKAdd* r);
  void* OnFeed(char16_t c);
  void* OnLoadBuiltIn();

  IArray* m_pNodes;
  FKNODE* m_pData = nullptr;  // refreshed whenever nodes are added
  uint32_t m_nNodes = 0;
  int32_t m_nCur = 0;
  uint8_t m_bMiss = 0;
};
