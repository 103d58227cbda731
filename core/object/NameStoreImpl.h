// CNameStore, what the name tree and the name list share: the one dispatch
// of the messages both answer. Each store keeps its own count of entries
// (m_nCount), after its storage fields, in the order of its record. Each store says
// how it finds and reads an entry and how it changes; the lookups of a name
// or value that read the entry found are answered here from those.
//
// Store, derived from CNameStore<Store>, provides:
//   uint32_t m_nCount;                      // the number of entries
//   int32_t IndexOf(const char16_t* name);  // 0-based position, or -1
//   int32_t IndexOfValue(void* value);      // the first entry holding it, or -1
//   void* ValueAt(uint32_t pos);            // pos < m_nCount
//   const char16_t* NameAt(uint32_t pos);   // pos < m_nCount
//   OnDup, OnClear, OnRemove, OnRemoveAt, OnAdd, OnSetValueAt;
// and may provide MsgMore for messages only it answers.
#pragma once

#include "tarnc/NameTree.h"

template <class Store>
class CNameStore : public INameTree {
 public:
  void* Msg(MSGDISPATCH) override {
    Store& s = Self();
    switch (idMsg) {
      case MSG_ObjCopy:
      case MSG_NameDup:
        return s.OnDup();
      case MSG_NameIsTree:
        return RtnBool(true);
      case MSG_NameClear:
        s.OnClear();
        return IM_RTN_NOTHING;
      case MSG_NameCount:
        return RtnU32(s.m_nCount);
      case MSG_NameRemove:
        return s.OnRemove(MPARMPTR(const char16_t*));
      case MSG_NameRemoveAt:
        return s.OnRemoveAt(static_cast<uint32_t>(mp));
      case MSG_NameAdd:
        return s.OnAdd(MPARMPTR(const MSGS_NameAdd*));
      case MSG_NameFind:
        return OnFind(MPARMPTR(const char16_t*));
      case MSG_NameOfValue:
        return OnOfValue(MPARMPTR(void*));
      case MSG_NameValueAt: {
        auto i = static_cast<uint32_t>(mp);
        return i < s.m_nCount ? s.ValueAt(i) : nullptr;
      }
      case MSG_NameAt:
        return OnAt(static_cast<uint32_t>(mp));
      case MSG_NameIndex:
        return RtnInt(s.IndexOf(MPARMPTR(const char16_t*)));
      case MSG_NameIndexOfValue:
        return RtnInt(s.IndexOfValue(MPARMPTR(void*)));
      case MSG_NameSetValueAt:
        return s.OnSetValueAt(MPARMPTR(const MSGS_NameSetValueAt*));
    }
    return s.MsgMore(idMsg, mp);
  }

 protected:
  // The answer NAME_REFUSED of adding and setting.
  static void* Refused() { return reinterpret_cast<void*>(NAME_REFUSED); }

  void* MsgMore(MSGID, MPPTR) { return IM_RTN_IGNORED; }

 private:
  friend Store;
  CNameStore() = default;

  Store& Self() { return *static_cast<Store*>(this); }

  void* OnFind(const char16_t* name) {
    int32_t i = Self().IndexOf(name);
    return i < 0 ? nullptr : Self().ValueAt(static_cast<uint32_t>(i));
  }
  char16_t* OnAt(uint32_t pos) {
    return pos < Self().m_nCount ? const_cast<char16_t*>(Self().NameAt(pos)) : nullptr;
  }
  char16_t* OnOfValue(void* value) {
    int32_t i = Self().IndexOfValue(value);
    return i < 0 ? nullptr : OnAt(static_cast<uint32_t>(i));
  }
};
