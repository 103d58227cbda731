// The ordinate dimension: a row of labels along a baseline through a datum
// point, each with a leader towards its feature; the datum is labelled 0.
// It has no dimension text of its own: the style's template is the
// template, without a prefix.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "entities/VelDim.h"
#include "tarnc/Array.h"

namespace veldb {

inline constexpr uint32_t kRecODim2 = 31;
// The metadata type of the ordinate array.
inline constexpr uint32_t kTypeOrdinates = 209;

struct Ordinate {
  double offset;  // along the baseline from the datum
  double length;  // of the leader
};
static_assert(sizeof(Ordinate) == 16);

// The ordinates, kept in an array object of 16-byte elements that the entity
// hands out as its "odsets" field: whoever reads the field (a command adding
// ordinates as the user picks them) appends to the entity's own list. An
// array of another element size put into the field counts as no ordinates.
class OrdinateList {
 public:
  OrdinateList() = default;
  OrdinateList(std::initializer_list<Ordinate> l) { Assign(l.begin(), l.size()); }
  OrdinateList(const OrdinateList& o) { Assign(o.begin(), o.size()); }
  OrdinateList(OrdinateList&& o) noexcept : m_ar(o.m_ar) { o.m_ar = nullptr; }
  ~OrdinateList();
  // A copy keeps this list's array, so that a field handed out stays valid.
  OrdinateList& operator=(const OrdinateList& o);
  OrdinateList& operator=(OrdinateList&& o) noexcept;
  OrdinateList& operator=(std::initializer_list<Ordinate> l);
  // Replaces the ordinates; false when no memory was left (then none).
  bool Assign(const Ordinate* first, size_t n);

  size_t size() const;
  bool empty() const { return size() == 0; }
  const Ordinate* begin() const { return Data(); }
  const Ordinate* end() const { return Data() + size(); }
  const Ordinate& operator[](size_t i) const { return Data()[i]; }
  // The address of the array pointer, for the metadata service; the array
  // is made here when there is none yet.
  IArray** Field();

 private:
  const Ordinate* Data() const;

  IArray* m_ar = nullptr;  // owned
};

struct ODim2 {
  DimCommon dim;
  GPOINT2D origin{0.0, 0.0};
  double bearing = 0.0;
  double orglen = 1.0;
  OrdinateList odsets;

  // Refuses an ordinate count the record does not hold.
  bool ReadBody(CBDScan& c, uint32_t version);
  // At most 65535 ordinates fit the count; more are not written.
  void WriteBody(RecWriter& w, uint32_t version) const;
  uint32_t BodySize(uint32_t version) const;

  void Draw(IDimHost& host, IGeoProc* gp);
  void Transform(const TMATD* m);
  GPOINT2D RefPoint() const { return origin; }
};

}  // namespace veldb
