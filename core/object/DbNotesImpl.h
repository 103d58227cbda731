// What the selected objects (DbSelectedImpl.h) and the master list's stamp
// index (DbStampsImpl.h) keep of each object they hold: its place in the
// one and its slot in the other. The object holds the number of its record,
// so that either is found in one step, with no lookup by address.
//
// Invariants:
// - An object has a record exactly while one of its two numbers is nonzero;
//   a record whose numbers both go to 0 is given back for reuse.
// - A record belongs to one living object: whoever holds an ending object
//   sets its numbers to 0 first.
// - User-interface thread only, as the objects themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "tarnc/DbObject.h"

struct dbnotes::Records {
  // The place in the selected objects is one past the index; the slot of
  // the stamp index is never 0. 0 means not held.
  struct Record {
    uint32_t selectedAt = 0;
    uint32_t stampSlot = 0;
  };

  static uint32_t SelectedAt(const CDbObject* p) {
    return p->m_nNotes ? The().m_recs[p->m_nNotes - 1].selectedAt : 0;
  }
  static uint32_t StampSlot(const CDbObject* p) {
    return p->m_nNotes ? The().m_recs[p->m_nNotes - 1].stampSlot : 0;
  }
  static void SetSelectedAt(CDbObject* p, uint32_t at) { The().Set(p, &Record::selectedAt, at); }
  // p's place, set to `at` unless p has one already: whether it was set.
  // One look at the record, for the selected objects' every addition.
  static bool SetSelectedAtIfNone(CDbObject* p, uint32_t at) {
    Records& r = The();
    if (p->m_nNotes) {
      uint32_t& place = r.m_recs[p->m_nNotes - 1].selectedAt;
      if (place) return false;
      place = at;
      return true;
    }
    r.Set(p, &Record::selectedAt, at);
    return true;
  }
  // p's place, which it gives up (0 if it had none).
  static uint32_t TakeSelectedAt(CDbObject* p) {
    if (!p->m_nNotes) return 0;
    Records& r = The();
    const uint32_t at = r.m_recs[p->m_nNotes - 1].selectedAt;
    if (at) r.Set(p, &Record::selectedAt, 0);
    return at;
  }
  // The new place of p, which holds one.
  static void MoveSelectedAt(CDbObject* p, uint32_t at) { The().m_recs[p->m_nNotes - 1].selectedAt = at; }
  static void SetStampSlot(CDbObject* p, uint32_t slot) { The().Set(p, &Record::stampSlot, slot); }

 private:
  // The one store, constant-initialised: reached with no call and no
  // guard, as every note of every object reaches it.
  static Records& The() { return s_the; }
  static Records s_the;

  void Set(CDbObject* p, uint32_t Record::*field, uint32_t value) {
    if (!p->m_nNotes) {
      if (!value) return;
      if (m_free.empty()) {
        m_recs.emplace_back();
        p->m_nNotes = static_cast<uint32_t>(m_recs.size());
      } else {
        p->m_nNotes = m_free.back() + 1;
        m_free.pop_back();
      }
    }
    Record& r = m_recs[p->m_nNotes - 1];
    r.*field = value;
    if (r.selectedAt || r.stampSlot) return;
    m_free.push_back(p->m_nNotes - 1);
    p->m_nNotes = 0;
  }

  std::vector<Record> m_recs;
  std::vector<uint32_t> m_free;  // indices of records no object holds
};
