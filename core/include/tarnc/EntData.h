// The type codes of object fields: what a field's address points to. The
// metadata service describes fields by them, and the typed-value messages of
// strings write and read values by them.
#pragma once

#include <cstdint>

enum ENTDATA : int32_t {
  ENTDATA_INVALID = 0,
  ENTDATA_ENTSTART = 1,  // record marker, no value
  ENTDATA_ENTID = 2,     // unsigned 32-bit object id
  ENTDATA_ENTTYPE = 3,   // the address is the type name text itself
  ENTDATA_ENTEND = 4,
  ENTDATA_SLSTART = 5,
  ENTDATA_SLEND = 6,
  ENTDATA_NONE = 7,
  ENTDATA_BOOL = 10,  // 8-bit, 0 or nonzero
  ENTDATA_CHAR = 11,
  ENTDATA_UCHAR = 12,
  ENTDATA_SHORT = 13,
  ENTDATA_USHORT = 14,
  ENTDATA_INT = 15,
  ENTDATA_UINT = 16,
  ENTDATA_INT64 = 17,
  ENTDATA_UINT64 = 18,
  ENTDATA_ENUM = 19,     // 32-bit value with value names and optionally a values table
  ENTDATA_IPADR = 20,    // IPv4 address, first part in the top byte
  ENTDATA_HEX = 21,      // 32-bit number shown in hexadecimal
  ENTDATA_TIME = 22,     // 64-bit time, 100-ns ticks since 1601
  ENTDATA_BITFLAG = 23,  // one bit of a 32-bit word; the mask stands in place of the values table
  ENTDATA_FLOAT = 30,
  ENTDATA_DBL = 31,
  ENTDATA_BRNG = 32,  // double: bearing in radians
  ENTDATA_AWID = 33,  // double: angle width in radians
  ENTDATA_DIST = 34,  // double: distance
  ENTDATA_GPOINT2D = 40,
  ENTDATA_GPOINT3D = 41,
  ENTDATA_GSIZE2 = 42,
  ENTDATA_GSIZE3 = 43,
  ENTDATA_STG = 50,     // IStr*: a text
  ENTDATA_FNAME = 51,   // IStr*: a file name
  ENTDATA_TMATD = 52,   // 16 doubles, row-major
  ENTDATA_QROT = 53,    // 4 doubles
  ENTDATA_IMAGE = 54,   // object pointer (an image)
  ENTDATA_WCHARZ = 55,  // NUL-terminated text stored in place
  ENTDATA_URL = 56,
  ENTDATA_COLOR = 60,
  ENTDATA_LAYER = 61,
  ENTDATA_LSTYLE = 62,
  ENTDATA_FSTYLE = 63,
  ENTDATA_LWEIGHT = 64,
  ENTDATA_LWIDTH = 65,
  ENTDATA_FONTID = 66,
  ENTDATA_MATERIAL = 67,
  ENTDATA_EPROPS = 200,  // compound records
  ENTDATA_EFPROPS = 201,
  ENTDATA_TSTY = 202,
  ENTDATA_DSTY = 203,
  ENTDATA_ASTY = 204,
  ENTDATA_NLIST2 = 205,  // IArray* of GPOINT2D
  ENTDATA_NLIST3 = 206,  // IArray* of GPOINT3D
  ENTDATA_GVIEW = 207,
  ENTDATA_RECT = 208,    // four 32-bit ints
  ENTDATA_OBJREF = 209,  // object pointer handled like the point lists
};
