// The typed-number scanner (slot hCmdScanExpr): comma-separated arithmetic
// expressions over decimal and hexadecimal numbers and script variables.
// Invariants of one scan:
// - Every stack (nested texts, values, operators) holds at most 10 entries;
//   a push beyond that makes the scan invalid, as does a division by zero
//   in the arithmetic whose values are written.
// - Integers and doubles are computed side by side; integer arithmetic wraps
//   rather than overflowing.
// - Nothing is written unless the whole text is a valid list; where doubles
//   are written, a value beyond their range makes the list invalid and sets
//   the record's overflow flag.
#pragma once

#include <cstdint>
#include <string>

#include "tarne/Cmd.h"

class CCmdScanExpr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override;

  static constexpr int kDepth = 10;

 private:
  struct Value {
    double d;
    int64_t i;
  };
  struct Op {
    char16_t op;
    int32_t prec;
  };
  struct Source {
    const char16_t* p;
  };

  void* OnScan(MSGS_CmdMgrScanExpr* r);
  void Reset(const char16_t* text, int32_t mode);
  char16_t Peek() const;
  char16_t Next();
  bool ReadNumber();
  bool ReadReference();
  bool Reduce();
  bool PushValue(Value v);

  // One scan's working state.
  Source m_src[kDepth]{};
  std::u16string m_texts[kDepth];  // the variable texts being read
  int m_nSrc = 0;
  char16_t m_cur = 0;
  Value m_vals[kDepth]{};
  int m_nVals = 0;
  Op m_ops[kDepth]{};
  int m_nOps = 0;
  int32_t m_mode = 0;
};
