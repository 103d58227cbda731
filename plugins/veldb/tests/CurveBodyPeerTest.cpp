// The record bodies of ellipses, splines, Bezier curves, arrows, groups and
// symbols judged by the outside python3 reader (tests/peer/velbodies.py):
// what we write it decodes to the same fields, exactly to the byte, in
// every generation; what it writes we read back; and bodies of the oldest
// files, made by hand, both readers take alike.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "CurveTestImpl.h"
#include "PythonPeer.h"
#include "entities/VelEllipse.h"
#include "tarnc/Array.h"
#include "tarnc/GMatrix.h"

namespace curve_body_peer_test {

namespace {

using namespace veldb;
using curvetest::Num;

// Checks record bodies in both directions against a Python reader, with plain text lines as the
// link. Small helpers turn points, node lists and bytes into Python literals and hex. Each test
// first builds a list of cases, then sends them all to one python3 run, and last walks the same
// list again while reading the replies. Replies are matched to cases by position alone, so the
// loop that writes the requests and the loop that reads the answers must agree on which cases ask
// for what.
std::string Pt(std::initializer_list<double> v) {
  std::string s = "[";
  for (double d : v) s += (s.size() > 1 ? "," : "") + Num(d);
  return s + "]";
}

// The array is read as a flat run of doubles with a stride of 3 or 2, so threeD must match how the
// array was made; an empty array gives [].
std::string NodesText(IArray* a, bool threeD) {
  std::string s = "[";
  const auto* d = static_cast<const double*>(a->ArData());
  const uint32_t dims = threeD ? 3 : 2;
  for (uint32_t i = 0; i < a->ArCount(); ++i) {
    if (i) s += ",";
    s += dims == 3 ? Pt({d[3 * i], d[3 * i + 1], d[3 * i + 2]}) : Pt({d[2 * i], d[2 * i + 1]});
  }
  return s + "]";
}

// An empty body gives an empty string, which the script still sees as a field because it strips
// only the newline and splits on tabs.
std::string Hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// Takes two digits at a time, so 0a1f gives the bytes 10 and 31; a lone last digit is dropped.
std::vector<uint8_t> Unhex(const std::string& s) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return b;
}

// Reads five tab-separated fields per line: kind, type, version, hex body and a Python literal of
// the fields. It prints one line for each request, even when decoding raises BodyError, which
// keeps replies in step with requests. Numbers are compared exactly, but flags by truth, so a
// stored 1 equals True. PEERDIR is not set here; the tests put that assignment in front of the
// script.
const char kScript[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velbodies as vb
def same(a, b):
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, bool) or isinstance(b, bool):
        return bool(a) == bool(b)
    return a == b
for line in sys.stdin:
    kind, t, v, body, expect = line.rstrip('\n').split('\t')
    t, v, exp = int(t), int(v), eval(expect)
    if kind == 'dec':
        try:
            got = vb.decode(t, v, bytes.fromhex(body), file_numbering=False, exact=True)
        except vb.BodyError as e:
            print('ERR', t, v, e)
            continue
        print('OK' if same(got, exp) else 'DIFF %d %d %r != %r' % (t, v, got, exp))
    else:
        print('ENC', t, v, vb.encode(t, v, exp).hex())
)";

// One entity's body in one version: our writer's bytes, the fields the
// peer must find, and how to read the peer's bytes back and check them.
struct Case {
  uint32_t type;
  uint32_t version;
  std::vector<uint8_t> ours;
  // A Python dict literal that serves twice: as the expected result of decoding and as the input
  // when the peer encodes.
  std::string fields;
  // True only when our reader accepts the bytes and finds the expected values, with nothing left
  // over.
  std::function<bool(const std::vector<uint8_t>&)> readBack;
  int32_t declared;  // the size our size function answers
};

class CurveBodyPeerTest : public curvetest::CurveTest {
 protected:
  // Runs put on a writer that appends to a fresh vector, so a body can be built inside the case's
  // initializer.
  template <class W>
  static std::vector<uint8_t> Write(W&& put) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    put(w);
    return out;
  }
};

TEST_F(CurveBodyPeerTest, PeerDecodesOurBodiesAndWeReadItsBodies) {
  const GELIP2D elp{{1.5, -2.25}, 7.125, 0.4375, 0.75};
  const GELA2D ela{{{-3, 4}, 2.5, 0.6, 5.5}, 1.25, -2.5};
  IArray* n2 = MakeNodeArray(false);
  IArray* n3 = MakeNodeArray(true);
  ASSERT_TRUE(n2 && n3);
  // 0.1 has no exact binary form, so these nodes also show whether a double survives the trip
  // through text and bytes unrounded.
  const GPOINT2D p2[] = {{0, 0}, {1.5, 2.25}, {3.125, -1}, {4, 4.5}, {-7.75, 0.1}};
  const GPOINT3D p3[] = {{0, 0, 1}, {1.5, 2.25, -3}, {3.125, -1, 0.5}};
  n2->ArAppend(p2, 5);
  n3->ArAppend(p3, 3);
  IArray* empty = MakeNodeArray(false);
  // 300 is 256 + 44, so one byte keeps 44; the expected fields and the read-back below use 44, not
  // 300.
  SplineHead sh{2, 300, 0.5, 3.75};  // stored low bytes: 2 and 44
  SplineHead bz{1, 12, 0, 1};
  ArrowHead ar{{3.5f, 1.75f, 4, 2, {0, 0}}, 0, 1, 0};
  // The value has its top bit set, so reading it as a signed 32-bit number would give a negative
  // one and fail the comparison.
  SymDefBody sd{0xDEADBEEF, {1, 2, 3}, u"Valve"};
  SymRefBody sr;
  TMIdentity(&sr.tmat);
  TMRotXY(&sr.tmat, 0.5);
  TMScale(&sr.tmat, 2, 2, 1);
  TMTran(&sr.tmat, 10, -20, 5);
  sr.factory = 1;
  sr.name = u"Valve";

  // The readBack functions run after the loop that builds them has ended. Loop locals such as v,
  // threeD and nodes are therefore captured by value, while elp, ela, sd, sr and the arrays
  // outlive the calls and may be captured by reference.
  std::vector<Case> cases;
  // 40 and 39 stand on either side of the version where a symbol reference gains its factory
  // field; 25 is the lowest version here, as older layouts have their own test.
  const uint32_t versions[] = {49, 45, 40, 39, 25};
  for (uint32_t v : versions) {
    const std::string elpF = "{'center':" + Pt({elp.centre.x, elp.centre.y}) + ",'radius':" + Num(elp.major) +
                             ",'eccentricity':" + Num(elp.ratio) + ",'inclination':" + Num(elp.rotation) +
                             "}";
    cases.push_back({kTypeElp2, v, Write([&](RecWriter& w) { WriteElp2Body(w, elp); }), elpF,
                     [&, v](const std::vector<uint8_t>& b) {
                       CBDScan s(b.data(), b.size());
                       GELIP2D e{};
                       // AtEnd catches a reader that stops short, and memcmp asks for identical
                       // bits, which is stricter than == on doubles: 0.0 and -0.0 would differ.
                       return ReadElp2Body(s, v, &e) && s.AtEnd() && std::memcmp(&e, &elp, sizeof e) == 0;
                     },
                     static_cast<int32_t>(kElp2BodySize)});
    const std::string elaF = "{'center':" + Pt({-3, 4}) + ",'radius':2.5,'eccentricity':" + Num(0.6) +
                             ",'inclination_angle':5.5,'starting_angle':1.25,'arc_width':-2.5}";
    cases.push_back({kTypeElA2, v, Write([&](RecWriter& w) { WriteElA2Body(w, ela); }), elaF,
                     [&, v](const std::vector<uint8_t>& b) {
                       CBDScan s(b.data(), b.size());
                       GELA2D e{};
                       return ReadElA2Body(s, v, &e) && s.AtEnd() && std::memcmp(&e, &ela, sizeof e) == 0;
                     },
                     static_cast<int32_t>(kElA2BodySize)});
    // These four types share one body layout; the dimension alone changes the node size and the
    // name of the node list field.
    for (uint32_t type : {kTypeSpline2, kTypeSPoly2, kTypeSpline3, kTypeSPoly3}) {
      const bool threeD = type == kTypeSpline3 || type == kTypeSPoly3;
      IArray* nodes = threeD ? n3 : n2;
      const std::string f = "{'smtype':2,'segres':44,'startparm':0.5,'endparm':3.75,'nodelist" +
                            std::string(threeD ? "3" : "2") + "':" + NodesText(nodes, threeD) + "}";
      cases.push_back({type, v, Write([&](RecWriter& w) { WriteSplineBody(w, threeD, sh, nodes); }), f,
                       [&, threeD, nodes, v](const std::vector<uint8_t>& b) {
                         CBDScan s(b.data(), b.size());
                         SplineHead h;
                         IArray* got = MakeNodeArray(threeD);
                         // The result is worked out before the release because the comparison
                         // still needs the array's data. Byte counts are compared before memcmp,
                         // so a shorter list fails without being read past its end.
                         const bool ok = ReadSplineBody(s, v, threeD, &h, got) && s.AtEnd() &&
                                         h.smtype == 2 && h.segres == 44 && h.startparm == 0.5 &&
                                         h.endparm == 3.75 && got->ArByteCount() == nodes->ArByteCount() &&
                                         std::memcmp(got->ArData(), nodes->ArData(), got->ArByteCount()) == 0;
                         got->Release();
                         return ok;
                       },
                       SplineBodySize(threeD, nodes)});
    }
    const std::string bzF =
        "{'smtype':1,'segres':12,'startparm':0,'endparm':1,'nodelist2':" + NodesText(n2, false) + "}";
    // The Bezier writer, reader and size function take no version, so the same bytes are expected
    // in every generation.
    cases.push_back({kTypeBezier2, v, Write([&](RecWriter& w) { WriteBezierBody(w, bz, n2); }), bzF,
                     [&, v](const std::vector<uint8_t>& b) {
                       CBDScan s(b.data(), b.size());
                       SplineHead h;
                       IArray* got = MakeNodeArray(false);
                       // The count is tested first, which makes the 80 bytes compared safe to
                       // read: 5 nodes of 2 doubles at 8 bytes each.
                       const bool ok = ReadBezierBody(s, &h, got) && s.AtEnd() && h.segres == 12 &&
                                       got->ArCount() == 5 &&
                                       std::memcmp(got->ArData(), n2->ArData(), 80) == 0;
                       got->Release();
                       return ok;
                     },
                     BezierBodySize(n2)});
    const std::string arF =
        "{'ArrowStyle':{'length':3.5,'height':1.75,'astyle':4,'thick':2},'hasStartArrow':False,"
        "'hasEndArrow':True,'DrawAsSpline':False,'nodelist2':" +
        NodesText(n2, false) + "}";
    cases.push_back({kTypeArrow, v, Write([&](RecWriter& w) { WriteArrowBody(w, ar, n2); }), arF,
                     [&, v](const std::vector<uint8_t>& b) {
                       CBDScan s(b.data(), b.size());
                       // A default ArrowHead has its three flags set, so the cleared start and
                       // spline flags checked below must have come from the body.
                       ArrowHead a;
                       IArray* got = MakeNodeArray(false);
                       const bool ok = ReadArrowBody(s, &a, got) && s.AtEnd() && a.style.length == 3.5f &&
                                       a.style.astyle == 4 && a.style.thick == 2 && !a.hasStart && a.hasEnd &&
                                       !a.drawAsSpline && got->ArCount() == 5;
                       got->Release();
                       return ok;
                     },
                     ArrowBodySize(n2)});
    // The opposite case to the one above: default flags, all set, and no nodes at all.
    cases.push_back({kTypeArrow, v, Write([&](RecWriter& w) { WriteArrowBody(w, ArrowHead{}, empty); }),
                     "{'ArrowStyle':{'length':0,'height':0,'astyle':0,'thick':0},'hasStartArrow':True,"
                     "'hasEndArrow':True,'DrawAsSpline':True,'nodelist2':[]}",
                     [&, v](const std::vector<uint8_t>& b) {
                       CBDScan s(b.data(), b.size());
                       // Starts with the flags cleared, so that finding them set proves they were
                       // read.
                       ArrowHead a{{}, 0, 0, 0};
                       IArray* got = MakeNodeArray(false);
                       const bool ok = ReadArrowBody(s, &a, got) && s.AtEnd() && a.hasStart && a.hasEnd &&
                                       a.drawAsSpline && got->ArCount() == 0;
                       got->Release();
                       return ok;
                     },
                     ArrowBodySize(empty)});
    // A group has no body of its own: zero bytes, no fields, and a declared size of 0.
    cases.push_back({kTypeGroup, v, {}, "{}", [](const std::vector<uint8_t>& b) { return b.empty(); }, 0});
    const std::string sdF = "{'value':" + std::to_string(sd.value) + ",'origin':[1,2,3],'symname':'Valve'}";
    cases.push_back({kTypeSymDef, v, Write([&](RecWriter& w) { WriteSymDefBody(w, v, sd); }), sdF,
                     [&, v](const std::vector<uint8_t>& b) {
                       CBDScan s(b.data(), b.size());
                       SymDefBody got;
                       return ReadSymDefBody(s, v, &got) && s.AtEnd() && got.value == sd.value &&
                              got.origin.z == 3 && got.name == sd.name;
                     },
                     static_cast<int32_t>(SymDefBodySize(v, sd))});
    std::string tm = "[";
    for (int r = 0; r < 4; ++r) {
      tm += r ? "," : "";
      // The fourth column is spelled out as 0, 0, 0, 1 instead of being taken from the matrix.
      // Translation lies in the last row, as the old reference in the next test also shows.
      tm += Pt({sr.tmat.m[r][0], sr.tmat.m[r][1], sr.tmat.m[r][2], r == 3 ? 1.0 : 0.0});
    }
    tm += "]";
    // Below version 40 the factory is expected as 0 although sr holds 1, because that layout does
    // not carry it.
    const std::string srF =
        "{'factory':" + std::string(v >= 40 ? "1" : "0") + ",'tmat':" + tm + ",'symname':'Valve'}";
    cases.push_back({kTypeSymRef, v, Write([&](RecWriter& w) { WriteSymRefBody(w, v, sr); }), srF,
                     [&, v](const std::vector<uint8_t>& b) {
                       CBDScan s(b.data(), b.size());
                       SymRefBody got;
                       // The whole matrix is compared, fourth column included, so the reader must
                       // supply the same values there as TMIdentity and the later steps left.
                       return ReadSymRefBody(s, v, &got) && s.AtEnd() && got.factory == (v >= 40 ? 1 : 0) &&
                              std::memcmp(&got.tmat, &sr.tmat, sizeof got.tmat) == 0 && got.name == sr.name;
                     },
                     static_cast<int32_t>(SymRefBodySize(v, sr))});
  }

  std::ostringstream in;
  for (const Case& c : cases) {
    // The size function must agree with what the writer really produced, in each version.
    EXPECT_EQ(c.declared, static_cast<int32_t>(c.ours.size()))
        << "type " << c.type << " version " << c.version;
    in << "dec\t" << c.type << "\t" << c.version << "\t" << Hex(c.ours) << "\t" << c.fields << "\n";
    // Only the newest and the lowest version are also encoded by the peer. The dash fills the
    // unused body field, since the script unpacks exactly five fields.
    if (c.version == 49 || c.version == 25)
      in << "enc\t" << c.type << "\t" << c.version << "\t-\t" << c.fields << "\n";
  }
  std::string out, err;
  const std::string script =
      "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/peer'\n" + kScript;
  ASSERT_TRUE(vtest::RunPython(script, in.str(), &out, &err, "the record bodies are judged by velbodies.py"))
      << err;
  std::istringstream lines(out);
  std::string line;
  size_t decoded = 0, encoded = 0;
  for (const Case& c : cases) {
    // A missing line means the replies no longer match the cases, so the test stops here instead
    // of comparing the wrong pairs.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "OK") << "type " << c.type << " version " << c.version;
    ++decoded;
    // Must be the same condition as when the requests were written, or every later reply would be
    // matched to the wrong case.
    if (c.version == 49 || c.version == 25) {
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream f(line);
      std::string tag, hex;
      uint32_t t = 0, v = 0;
      // For a group the peer prints no digits, so this extraction fails and hex stays empty, which
      // becomes the empty body its readBack expects.
      f >> tag >> t >> v >> hex;
      if (hex == "") hex.clear();
      EXPECT_TRUE(c.readBack(Unhex(hex))) << "the peer's body of type " << c.type << " version " << c.version;
      ++encoded;
    }
  }
  EXPECT_EQ(decoded, cases.size());
  // Released only now because the readBack functions called above compare against these arrays.
  n2->Release();
  n3->Release();
  empty->Release();
}

// Bodies of files below version 25, made by hand in their own layouts:
// floats in the 2-D geometry, the old spline fields with the count at 10,
// and the old symbol layouts. Both readers must find the same fields.
TEST_F(CurveBodyPeerTest, OldestBodiesReadAlike) {
  // Rounds to float and back, as the stored value does. 7.1 becomes about 7.0999999, so comparing
  // with the plain double 7.1 would fail.
  auto f32 = [](double d) { return static_cast<double>(static_cast<float>(d)); };
  struct Old {
    uint32_t type;
    std::vector<uint8_t> body;
    std::string fields;
    // Checks the values our reader finds; the final loop tests separately that the whole body was
    // consumed.
    std::function<bool(CBDScan&)> check;
  };
  std::vector<Old> cases;
  cases.push_back({kTypeElp2, Write([](RecWriter& w) {
                     for (float v : {1.5f, -2.25f, 7.1f, 0.3f, 0.2f}) w.PutFloat(v);
                   }),
                   "{'center':" + Pt({1.5, -2.25}) + ",'radius':" + Num(f32(7.1)) +
                       ",'eccentricity':" + Num(f32(0.3)) + ",'inclination':" + Num(f32(0.2)) + "}",
                   [&](CBDScan& s) {
                     GELIP2D e{};
                     return ReadElp2Body(s, 24, &e) && e.major == f32(7.1) && e.rotation == f32(0.2);
                   }});
  cases.push_back(
      {kTypeElA2, Write([](RecWriter& w) {
         // Seven floats in field order: centre x and y, radius, eccentricity, inclination, start
         // and sweep. All are exact as floats and need no rounding in the expected text.
         for (float v : {1.f, 2.f, 3.f, 0.5f, 0.25f, 1.f, 2.f}) w.PutFloat(v);
       }),
       "{'center':[1,2],'radius':3,'eccentricity':0.5,'inclination_angle':0.25,'starting_angle':1,"
       "'arc_width':2}",
       [&](CBDScan& s) {
         GELA2D e{};
         return ReadElA2Body(s, 24, &e) && e.sweep == 2 && e.start == 1;
       }});
  cases.push_back(
      {kTypeSpline2, Write([](RecWriter& w) {
         w.Put8(1);
         w.Put8(8);
         w.PutFloat(0.5f);
         w.PutFloat(2.5f);
         // Two single bytes and two floats come before it, 1 + 1 + 4 + 4, which puts the count at
         // 10. The nodes start at 14, after the two bytes that are skipped.
         w.Put16(3);
         w.Put16(0xABCD);  // not read
         for (float v : {0.f, 0.f, 1.f, 1.5f, 2.f, -0.25f}) w.PutFloat(v);
       }),
       "{'smtype':1,'segres':8,'startparm':0.5,'endparm':2.5,'nodelist2':[[0,0],[1,1.5],[2,-0.25]]}",
       [&](CBDScan& s) {
         SplineHead h;
         IArray* a = MakeNodeArray(false);
         const bool ok = ReadSplineBody(s, 24, false, &h, a) && h.endparm == 2.5 && a->ArCount() == 3 &&
                         static_cast<GPOINT2D*>(a->ArAt(1))->y == 1.5;
         a->Release();
         return ok;
       }});
  cases.push_back({kTypeSymDef, Write([](RecWriter& w) {
                     w.PutZeros(28);
                     // Old names are one byte per character. The length 5 includes the literal's
                     // closing zero, and our reader still returns the name as UTF-16.
                     w.PutBytes("Pump", 5);
                   }),
                   "{'value':0,'origin':[0,0,0],'symname':'Pump'}", [&](CBDScan& s) {
                     SymDefBody b;
                     return ReadSymDefBody(s, 24, &b) && b.name == u"Pump" && b.value == 0;
                   }});
  cases.push_back({kTypeSymRef, Write([](RecWriter& w) {
                     w.PutZeros(24);
                     // Only the 4 letters are written; the first of the zeros that follow ends the
                     // name. The matrix then starts at 24 + 4 + 32 = 60.
                     w.PutBytes("Pump", 4);
                     w.PutZeros(32);
                     // Stored as three rows of four with the translation last in each, the
                     // transpose of the matrix in memory. The -1 in row 0, column 1 lands in
                     // m[1][0], and the 5 and 6 become m[3][0] and m[3][1]. The closing 0, 0, 0, 1
                     // is not stored, so the reader has to add it.
                     for (float v : {0.f, -1.f, 0.f, 5.f, 1.f, 0.f, 0.f, 6.f, 0.f, 0.f, 1.f, 0.f})
                       w.PutFloat(v);
                   }),
                   "{'factory':0,'tmat':[[0,1,0,0],[-1,0,0,0],[0,0,1,0],[5,6,0,1]],'symname':'Pump'}",
                   [&](CBDScan& s) {
                     SymRefBody b;
                     return ReadSymRefBody(s, 24, &b) && b.name == u"Pump" && b.tmat.m[3][0] == 5 &&
                            b.tmat.m[1][0] == -1 && b.tmat.m[3][3] == 1;
                   }});
  std::ostringstream in;
  // Version 24 stands for all files before 25 here, and the peer is asked only to decode.
  for (const Old& c : cases) in << "dec\t" << c.type << "\t24\t" << Hex(c.body) << "\t" << c.fields << "\n";
  std::string out, err;
  const std::string script =
      "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/peer'\n" + kScript;
  ASSERT_TRUE(vtest::RunPython(script, in.str(), &out, &err, "old record bodies are judged by velbodies.py"))
      << err;
  std::istringstream lines(out);
  std::string line;
  for (Old& c : cases) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "OK") << "type " << c.type;
    // Our reader gets the same bytes the peer decoded. AtEnd is tested after check because check
    // is what moves the scan forward.
    CBDScan s(c.body.data(), c.body.size());
    EXPECT_TRUE(c.check(s)) << "type " << c.type;
    EXPECT_TRUE(s.AtEnd()) << "type " << c.type;
  }
}

}  // namespace

}  // namespace curve_body_peer_test
