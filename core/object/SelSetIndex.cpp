// The position index of selection sets.
#include "SelSetIndex.h"

#include <algorithm>
#include <functional>
#include <new>

void CSelSetIndex::Reserve(uint32_t capacity) {
  if (!m_bValid || capacity <= m_next.size()) return;
  try {
    m_next.resize(capacity, kNone);
  } catch (const std::bad_alloc&) {
    Drop();
  }
}

void CSelSetIndex::Appended(IMObject* p, uint32_t pos) {
  if (!m_bValid) return;
  try {
    if (pos >= m_next.size()) m_next.resize(static_cast<size_t>(pos) + 1, kNone);
    m_next[pos] = kNone;
    if (!p) {
      m_empty.push_back(pos);
      std::push_heap(m_empty.begin(), m_empty.end(), std::greater<>());
      return;
    }
    auto [it, added] = m_chains.try_emplace(p, Chain{pos, pos});
    if (!added) {
      m_next[it->second.last] = pos;
      it->second.last = pos;
    }
  } catch (const std::bad_alloc&) {
    Drop();
  }
}

void CSelSetIndex::Changed(uint32_t pos, IMObject* pOld, IMObject* pNew) {
  if (!m_bValid || pOld == pNew) return;
  try {
    Unlink(pOld, pos);
    Link(pNew, pos);
  } catch (const std::bad_alloc&) {
    Drop();
  }
}

uint32_t CSelSetIndex::First(IMObject* p) const {
  if (!p) return m_empty.empty() ? kNone : m_empty.front();
  auto it = m_chains.find(p);
  return it == m_chains.end() ? kNone : it->second.first;
}

void CSelSetIndex::Clear() {
  m_chains.clear();
  m_empty.clear();
  m_bValid = true;
}

void CSelSetIndex::Rebuild(IMObject* const* items, uint32_t n) {
  Clear();
  Reserve(n);
  for (uint32_t i = 0; i < n && m_bValid; ++i) Appended(items[i], i);
}

// pos is the first position of p.
void CSelSetIndex::Unlink(IMObject* p, uint32_t pos) {
  if (!p) {
    std::pop_heap(m_empty.begin(), m_empty.end(), std::greater<>());
    m_empty.pop_back();
    return;
  }
  auto it = m_chains.find(p);
  if (it == m_chains.end()) return;
  const uint32_t next = m_next[pos];
  m_next[pos] = kNone;
  if (next == kNone)
    m_chains.erase(it);
  else
    it->second.first = next;
}

void CSelSetIndex::Link(IMObject* p, uint32_t pos) {
  m_next[pos] = kNone;
  if (!p) {
    m_empty.push_back(pos);
    std::push_heap(m_empty.begin(), m_empty.end(), std::greater<>());
    return;
  }
  auto [it, added] = m_chains.try_emplace(p, Chain{pos, pos});
  if (added) return;
  Chain& c = it->second;
  if (pos < c.first) {
    m_next[pos] = c.first;
    c.first = pos;
  } else if (pos > c.last) {
    m_next[c.last] = pos;
    c.last = pos;
  } else {
    // Only a replacement by an object the set already holds elsewhere
    // lands here, so chains this long are rare.
    uint32_t q = c.first;
    while (m_next[q] < pos) q = m_next[q];
    m_next[pos] = m_next[q];
    m_next[q] = pos;
  }
}

void CSelSetIndex::Drop() {
  m_bValid = false;
  m_chains.clear();
  m_empty.clear();
  m_empty.shrink_to_fit();
}
