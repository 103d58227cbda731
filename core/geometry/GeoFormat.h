// What the geometry library needs of the formatter until the services'
// SvcStFormat is joined: numbered placeholders ("%1".."%n") filled with
// integers (decimal) and doubles ("%g").
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace geo {

struct FmtArg {
  FmtArg(int32_t v) : isInt(true), i(v) {}
  FmtArg(double v) : d(v) {}
  bool isInt = false;
  int32_t i = 0;
  double d = 0.0;
};

std::u16string StFormat(const char* tmpl, std::initializer_list<FmtArg> args);

}  // namespace geo
