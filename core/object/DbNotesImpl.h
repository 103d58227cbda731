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
  static void SetStampSlot(CDbObject* p, uint32_t slot) { The().Set(p, &Record::stampSlot, slot); }

 private:
  static Records& The();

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
