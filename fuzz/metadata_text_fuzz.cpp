// The metadata service's text side fed whatever the fuzzer makes: the text
// is set into a field of every type, read as lines name=value, and the
// object's fields are then exported and written out again.
//
// The first byte chooses how the rest becomes text: even, one unit per
// byte; odd, UTF-16 little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "tarnc.h"

namespace {

constexpr char16_t kSides[] = u"Left\0Right\0Up\0";
constexpr int32_t kSideValues[] = {5, 7, 9, -1};
constexpr char16_t kYesNo[] = u"no\0yes\0";

struct Field {
  const char16_t* name;
  void* value;
  int32_t type;
  const char16_t* names = nullptr;
  const int32_t* values = nullptr;
};

// Values of every type the text side reads or writes, laid out as an
// entity would hold them.
struct Values {
  uint8_t b = 0;
  int8_t c = 0;
  uint8_t uc = 0;
  int16_t s = 0;
  uint16_t us = 0;
  int32_t i = 0;
  uint32_t u = 0;
  uint32_t color = 0;
  uint32_t lweight = 0;
  uint32_t font = 0;
  uint32_t hex = 0;
  uint32_t ip = 0;
  int32_t side = 0;
  int32_t pos = 0;
  uint32_t bits = 0;
  float f = 0;
  double d = 0;
  double brng = 0;
  double awid = 0;
  double dist = 0;
  double p2[2] = {};
  double p3[3] = {};
  double m[16] = {};
  double q[4] = {};
  int64_t i64 = 0;
  uint64_t u64 = 0;
  int64_t time = 0;
  IStr* str = MakeStr(u"text");
  IArray* pts2 = MakeArray(2 * sizeof(double), 4, 8);
  IArray* pts3 = MakeArray(3 * sizeof(double), 4, 8);
  char16_t wz[32] = u"in place";
  uint32_t eprops[5] = {};
  uint32_t rect[4] = {};
  alignas(8) uint8_t tsty[48] = {};

  Values() {
    double zero[3] = {};
    if (pts2) pts2->ArAppend(zero, 1);
    if (pts3) pts3->ArAppend(zero, 1);
  }
  ~Values() {
    if (str) str->Release();
    if (pts2) pts2->Release();
    if (pts3) pts3->Release();
  }

  std::vector<Field> Fields() {
    return {{u"b", &b, ENTDATA_BOOL},
            {u"c", &c, ENTDATA_CHAR},
            {u"uc", &uc, ENTDATA_UCHAR},
            {u"s", &s, ENTDATA_SHORT},
            {u"us", &us, ENTDATA_USHORT},
            {u"i", &i, ENTDATA_INT},
            {u"u", &u, ENTDATA_UINT},
            {u"color", &color, ENTDATA_COLOR},
            {u"lweight", &lweight, ENTDATA_LWEIGHT},
            {u"font", &font, ENTDATA_FONTID},
            {u"hex", &hex, ENTDATA_HEX},
            {u"ip", &ip, ENTDATA_IPADR},
            {u"side", &side, ENTDATA_ENUM, kSides, kSideValues},
            {u"pos", &pos, ENTDATA_ENUM, kSides},
            {u"hidden", &bits, ENTDATA_BITFLAG, kYesNo, MdMaskPtr(0x5)},
            {u"f", &f, ENTDATA_FLOAT},
            {u"d", &d, ENTDATA_DBL},
            {u"brng", &brng, ENTDATA_BRNG},
            {u"awid", &awid, ENTDATA_AWID},
            {u"dist", &dist, ENTDATA_DIST},
            {u"p2", p2, ENTDATA_GPOINT2D},
            {u"p3", p3, ENTDATA_GPOINT3D},
            {u"m", m, ENTDATA_TMATD},
            {u"q", q, ENTDATA_QROT},
            {u"i64", &i64, ENTDATA_INT64},
            {u"u64", &u64, ENTDATA_UINT64},
            {u"time", &time, ENTDATA_TIME},
            {u"str", &str, ENTDATA_STG},
            {u"pts2", &pts2, ENTDATA_NLIST2},
            {u"pts3", &pts3, ENTDATA_NLIST3},
            {u"wz", wz, ENTDATA_WCHARZ},
            {u"type", const_cast<char16_t*>(u"Sample"), ENTDATA_ENTTYPE},
            {u"entprops", eprops, ENTDATA_EPROPS},
            {u"rect", rect, ENTDATA_RECT},
            {u"tsty", tsty, ENTDATA_TSTY}};
  }
};

class Sample : public CDbObject {
 public:
  Sample() : CDbObject(nullptr, 0) {}
  std::vector<Field> fields;

  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_MDMEnumData) MSGFWDBASE(CDbObject);
    auto* e = MPARMPTR(MSGS_MDMEnumData*);
    for (const Field& f : fields) {
      MDPARM p{e->ctx, f.name, f.value, f.type, f.names, f.values, nullptr, 0};
      e->svc->MDMReportField(&p);
    }
    return nullptr;
  }
};

// Touches every text it is handed, so that a text that is not terminated
// where it should be shows.
class Receiver : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_MDMOnFieldText) return nullptr;
    auto* r = MPARMPTR(MSGS_MDMOnFieldText*);
    for (const char16_t* t = r->text; t && *t; ++t) m_sum = m_sum + *t;
    return nullptr;
  }

 private:
  volatile uint32_t m_sum = 0;
};

IMetadata* Service() {
  static IMetadata* svc = [] {
    GetGPAdr();
    InitGPPtrs();
    return MakeMetadata();
  }();
  return svc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  // The text ends at its first zero, as every reader sees it.
  const std::u16string text = FuzzTextToZero(data, size);

  IMetadata* svc = Service();
  if (!svc) return 0;
  Values v;
  MRef<Sample> obj(new Sample());
  obj->fields = v.Fields();
  for (const Field& f : obj->fields) svc->MDMObjSetText(obj.get(), f.name, text.c_str());

  MRef<IStr> lines(MakeStr(text.c_str()));
  if (lines) svc->MDMObjReadText(obj.get(), lines.get());

  Receiver r;
  svc->MDMExportFields(obj.get(), &r);
  MRef<IStr> out(MakeStr());
  if (out) svc->MDMObjWriteText(obj.get(), out.get());
  return 0;
}
