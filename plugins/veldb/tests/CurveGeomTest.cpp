// The geometry of the curve and symbol entities judged by numpy and scipy:
// transformed ellipses and elliptical arcs are the images of the originals,
// drawn splines, spline polygons, Bezier curves and smoothed arrows are the
// curves scipy evaluates, arrowheads point along their segments, and a
// symbol reference places its definition by its matrix about its origin.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "CurveTestImpl.h"
#include "PythonPeer.h"
#include "entities/CurveMsgsImpl.h"
#include "entities/VelEllipse.h"
#include "tarnc/Array.h"
#include "tarnc/GMatrix.h"

namespace curve_geom_test {

namespace {

using namespace veldb;
using curvetest::Num;
using curvetest::Recorder;

// Num prints with %.17g, enough digits for a double to read back in Python with the same bits, so
// the tight tolerances in the judges measure the geometry and not the text.
std::string Arr(const double* v, size_t n) {
  std::string s = "[";
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + Num(v[i]);
  return s + "]";
}

// Row r of the JSON is m.m[r]. The judges multiply a row vector from the left, [x, y, 0, 1] @ m,
// so the translation sits in row 3; writing the columns as rows would break every check.
std::string Mat(const TMATD& m) {
  std::string s = "[";
  for (int r = 0; r < 4; ++r) s += (r ? "," : "") + Arr(m.m[r], 4);
  return s + "]";
}

// With threeD false z is left out altogether, so numpy sees two columns. The curve judge compares
// array shapes, so nodes and points of a case must be written with the same flag.
std::string Pts(const std::vector<GPOINT3D>& p, bool threeD) {
  std::string s = "[";
  for (size_t i = 0; i < p.size(); ++i) {
    const double v[3] = {p[i].x, p[i].y, p[i].z};
    s += (i ? "," : "") + Arr(v, threeD ? 3 : 2);
  }
  return s + "]";
}

// The list hands out untyped elements, so threeD has to match what it really stores: GPOINT3D when
// true, GPOINT2D when false. Nothing here checks it.
std::string NodesJson(IArray* a, bool threeD) {
  std::vector<GPOINT3D> p;
  for (uint32_t i = 0; i < a->ArCount(); ++i) {
    if (threeD) {
      p.push_back(*static_cast<GPOINT3D*>(a->ArAt(i)));
    } else {
      const auto* q = static_cast<GPOINT2D*>(a->ArAt(i));
      p.push_back({q->x, q->y, 0});
    }
  }
  return Pts(p, threeD);
}

// Runs the judge on a JSON list of cases; one line per case back.
std::vector<std::string> Judge(const std::string& cases, const char* script, std::string* err) {
  std::string out;
  // The script must define judge(c), returning "OK" or a line that names the failure. The loop
  // added here prints one result per case in input order, which lets callers match lines[i] with
  // cases[i].
  const std::string full = "import json, sys\nimport numpy as np\n" + std::string(script) +
                           "\nfor c in json.loads(sys.stdin.read()):\n    print(judge(c))\n";
  // When Python can't be run the result is empty and err tells why; callers therefore assert the
  // number of lines, printing err, before they index into them.
  if (!vtest::RunPython(full, cases, &out, err, "the geometry is judged by numpy and scipy")) return {};
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// ---------------------------------------------------------------------------
// Ellipse transforms

const char kEllipseJudge[] = R"(
def on_ellipse(e, alpha):
    cx, cy, a, ratio, rho = e[:5]
    b = a * ratio
    beta = alpha - rho
    r = a * b / np.hypot(b * np.cos(beta), a * np.sin(beta))
    return np.array([cx + r * np.cos(alpha), cy + r * np.sin(alpha)])
def image(m, p):
    m = np.array(m)
    return np.array([p[0], p[1], 0.0, 1.0]) @ m[:, :4]
def in_arc(start, sweep, d):
    lo, span = (start, sweep) if sweep >= 0 else (start + sweep, -sweep)
    return ((d - lo) % (2 * np.pi) <= span + 1e-9) or abs(((d - lo) % (2 * np.pi)) - 2 * np.pi) < 1e-9
def judge(c):
    m, old, new = c['m'], c['old'], c['new']
    arc = len(old) == 7
    start, sweep = (old[5], old[6]) if arc else (0.0, 2 * np.pi)
    cx, cy, a, ratio, rho = new[:5]
    R = np.array([[np.cos(rho), np.sin(rho)], [-np.sin(rho), np.cos(rho)]])
    for t in np.linspace(0, 1, 41):
        q = image(m, on_ellipse(old, start + t * sweep))[:2]
        u = R @ (q - np.array([cx, cy]))
        res = (u[0] / a) ** 2 + (u[1] / (a * ratio)) ** 2 - 1
        if abs(res) > 1e-9:
            return 'OFF %s t=%g residual %g' % (c['name'], t, res)
        if arc and not in_arc(new[5], new[6], np.arctan2(q[1] - cy, q[0] - cx)):
            return 'OUTSIDE %s t=%g' % (c['name'], t)
    if arc:
        ends = [image(m, on_ellipse(old, x))[:2] for x in (start, start + sweep)]
        got = [on_ellipse(new, x) for x in (new[5], new[5] + new[6])]
        if not any(all(np.allclose(g, e, rtol=0, atol=1e-9) for g, e in zip(got, order)) for order in (ends, ends[::-1])):
            return 'ENDS %s %r %r' % (c['name'], got, ends)
        if c['expect_sweep'] is not None and abs(abs(new[6]) - abs(c['expect_sweep'])) > 1e-9:
            return 'SWEEP %s %r' % (c['name'], new[6])
    return 'OK'
)";

// One transform to judge. When full is set only arc.ellipse is used, and start and sweep play no
// part in the result.
struct TfCase {
  const char* name;
  GELA2D arc;
  bool full;  // a whole ellipse
  std::function<void(TMATD*)> build;
  bool similar;  // the sweep keeps its size
};

// Each case transforms a copy of its shape and sends the matrix with the old and new numbers. The
// judge takes 41 points of the old curve, maps them by the matrix and requires each to satisfy the
// new ellipse's equation within 1e-9. For an arc they must also lie inside the new sweep, and the
// ends must match in either order, as a mirror may swap them.
TEST(CurveGeomTest, TransformedEllipsesAreTheImagesOfTheOriginals) {
  // Wraps f so that it acts about (x, y): that point moves to the origin, f runs, and the point
  // moves back. This needs each TM call to take effect after what the matrix already holds. With
  // about(5, 3) and a quarter turn, (5, 3) stays where it is.
  auto about = [](double x, double y, std::function<void(TMATD*)> f) {
    return [x, y, f](TMATD* m) {
      TMIdentity(m);
      TMTran(m, -x, -y, 0);
      f(m);
      TMTran(m, x, y, 0);
    };
  };
  // Start and sweep are polar angles seen from the centre and measured from the x axis, not from
  // the major axis. This arc runs from 0.4 to 2.4 and, with the rotation at 0.3, starts only 0.1
  // past the major axis.
  const GELA2D arc{{{2, 1}, 3, 0.5, 0.3}, 0.4, 2.0};
  // It runs from 5.5 down to 4.0. Turned by 1.0 in a case below, that becomes 6.5 down to 5.0,
  // which passes 2 pi, so the angles have to be compared modulo a full turn.
  const GELA2D back{{{-1, 4}, 2, 0.25, 2.0}, 5.5, -1.5};  // clockwise, across the wrap
  const std::vector<TfCase> cases = {
      {"rotate 90 about another point", arc, true, about(5, 3, [](TMATD* m) { TMRotXY(m, GQUARTER_TURN); }),
       true},
      {"rotate arc 200 degrees", arc, false, about(0, 0, [](TMATD* m) { TMRotXY(m, 3.4906585); }), true},
      {"uniform scale", arc, false, about(1, 1, [](TMATD* m) { TMScale(m, 2.5, 2.5, 1); }), true},
      {"mirror about the y axis", arc, false, about(0, 0, [](TMATD* m) { TMScale(m, -1, 1, 1); }), true},
      {"mirror about a slanted line", arc, false,
       about(3, -2,
             [](TMATD* m) {
               // Turning by -0.7 lays the mirror line, which rises at 0.7 radians, on the x axis;
               // y is then flipped and the line turned back.
               TMRotXY(m, -0.7);
               TMScale(m, 1, -1, 1);
               TMRotXY(m, 0.7);
             }),
       true},
      {"mirror a clockwise arc", back, false, about(0, 0, [](TMATD* m) { TMScale(m, 1, -1, 1); }), true},
      {"rotate a clockwise arc", back, false, about(2, 2, [](TMATD* m) { TMRotXY(m, 1.0); }), true},
      {"translate only", back, false, about(0, 0, [](TMATD* m) { TMTran(m, 7, -3, 0); }), true},
      {"non-uniform scale", arc, false, about(0, 0, [](TMATD* m) { TMScale(m, 2, 0.5, 1); }), false},
      {"shear", arc, true,
       [](TMATD* m) {
         // With row vectors this gives x' = x + 0.8 y and leaves y alone, so the centre (2, 1)
         // goes to (2.8, 1). Both the axes and their directions change.
         TMIdentity(m);
         m->m[1][0] = 0.8;
       },
       false},
      {"circle rotated",
       {{{0, 0}, 2, 1, 0}, 0.5, 1},
       false,
       about(1, 0, [](TMATD* m) { TMRotXY(m, 0.9); }),
       true},
  };
  std::string json = "[";
  for (size_t i = 0; i < cases.size(); ++i) {
    const TfCase& c = cases[i];
    // Starts as all zeros, not as identity, so each build function has to call TMIdentity before
    // anything else.
    TMATD m{};
    c.build(&m);
    std::string body;
    if (c.full) {
      GELIP2D e = c.arc.ellipse;
      // Taken before the call, because TransformElip2 rewrites the ellipse in place. The judge
      // unpacks by position and tells an arc from a whole ellipse by length, seven numbers against
      // five, so order and count matter.
      const double old[5] = {e.centre.x, e.centre.y, e.major, e.ratio, e.rotation};
      TransformElip2(&m, &e);
      const double now[5] = {e.centre.x, e.centre.y, e.major, e.ratio, e.rotation};
      body = "\"old\":" + Arr(old, 5) + ",\"new\":" + Arr(now, 5);
    } else {
      GELA2D a = c.arc;
      const double old[7] = {a.ellipse.centre.x,
                             a.ellipse.centre.y,
                             a.ellipse.major,
                             a.ellipse.ratio,
                             a.ellipse.rotation,
                             a.start,
                             a.sweep};
      TransformElA2(&m, &a);
      const double now[7] = {a.ellipse.centre.x,
                             a.ellipse.centre.y,
                             a.ellipse.major,
                             a.ellipse.ratio,
                             a.ellipse.rotation,
                             a.start,
                             a.sweep};
      body = "\"old\":" + Arr(old, 7) + ",\"new\":" + Arr(now, 7);
    }
    // A null expect_sweep switches off the size check, since shear or uneven scale changes the
    // angle an arc covers. Otherwise only magnitudes are compared: a mirrored sweep of 2.0 may
    // come back as -2.0.
    json += std::string(i ? "," : "") + "{\"name\":\"" + c.name + "\",\"m\":" + Mat(m) + "," + body +
            ",\"expect_sweep\":" + (c.similar ? Num(c.arc.sweep) : "null") + "}";
  }
  json += "]";
  std::string err;
  const auto lines = Judge(json, kEllipseJudge, &err);
  ASSERT_EQ(lines.size(), cases.size()) << err;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], "OK") << cases[i].name;
}

// The entity's own transform message goes the same way; a perspective
// matrix moves only the centre.
class EllipseEntityTest : public curvetest::CurveTest {};

// A quarter turn about the origin takes the centre from (3, 0) to (0, 3) and the rotation from 0
// to a quarter turn, while the size stays.
TEST_F(EllipseEntityTest, TurnsItsAxes) {
  auto* e = Make<CVelElp2>();
  e->Geo() = {{3, 0}, 2, 0.5, 0};
  TMATD m{};
  TMIdentity(&m);
  TMRotXY(&m, GQUARTER_TURN);
  e->Msg(MSG_EntTransform, MpPtr(&m));
  EXPECT_NEAR(e->Geo().centre.x, 0, 1e-9);
  EXPECT_NEAR(e->Geo().centre.y, 3, 1e-9);
  EXPECT_NEAR(e->Geo().rotation, GQUARTER_TURN, 1e-9);
  EXPECT_NEAR(e->Geo().major, 2, 1e-12);
  // Reset first, or the earlier turn would be applied again. The entry set next lies in the last
  // column, which makes the matrix a perspective one; size and rotation must then come through
  // exactly equal, not merely close.
  TMIdentity(&m);
  m.m[2][3] = 0.5;
  const GELIP2D before = e->Geo();
  e->Msg(MSG_EntTransform, MpPtr(&m));
  EXPECT_EQ(e->Geo().major, before.major);
  EXPECT_EQ(e->Geo().rotation, before.rotation);
}

// ---------------------------------------------------------------------------
// Curves as drawn

const char kCurveJudge[] = R"(
from scipy.interpolate import BSpline
def judge(c):
    P = np.array(c['nodes'], dtype=float)
    got = np.array(c['points'], dtype=float)
    n, N = len(P), len(got)
    t = c['t0'] + (c['t1'] - c['t0']) * np.arange(N) / (N - 1)
    if c['kind'] == 'bezier':
        u = t / (n - 1)
        B = np.stack([(1 - u) ** 3, 3 * u * (1 - u) ** 2, 3 * u ** 2 * (1 - u), u ** 3], axis=1)
        want = B @ P[:4]
    else:
        if c['closed']:
            ctrl = np.array([P[(j - 1) % n] for j in range(n + 3)])
        else:
            ctrl = np.vstack([2 * P[0] - P[1], P, 2 * P[-1] - P[-2]])
        knots = np.arange(-3, len(ctrl) + 1, dtype=float)
        want = BSpline(knots, ctrl, 3, extrapolate=False)(t)
    if got.shape != want.shape:
        return 'SHAPE %s %r %r' % (c['name'], got.shape, want.shape)
    err = np.max(np.abs(got - want))
    return 'OK' if err <= 1e-9 else 'DIFF %s %g' % (c['name'], err)
)";

class CurveDrawTest : public curvetest::CurveTest {
 protected:
  // The points of the one curve primitive an entity sent.
  static std::vector<GPOINT3D> CurvePts(IMObject* ent, MSGID id) {
    // A fresh recorder for each call, so points from an earlier draw can't be picked up. If the
    // entity never sends the wanted primitive the result is empty, which the caller has to catch.
    Recorder rec;
    ent->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&rec)));
    for (const auto& p : rec.prims)
      if (p.id == id) return p.pts;
    return {};
  }
};

// The judge spreads as many parameters as there are drawn points evenly from t0 to t1 and compares
// point by point, so density is free but spacing is not. For open splines it adds the control
// points 2*P0 - P1 and its mirror at the far end, which makes the curve start and stop on the end
// nodes: (2*P0 - P1 + 4*P0 + P1) / 6 = P0.
TEST_F(CurveDrawTest, DrawnCurvesAreTheCurvesScipyEvaluates) {
  const GPOINT2D pts2[] = {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0.5}, {7, 4}};
  const GPOINT3D pts3[] = {{0, 0, 0}, {1, 2, 1}, {3, 3, -1}, {4, 1, 2}, {6, 0.5, 0}};
  // ent and nodes are borrowed: nodes is the entity's own list, so the entity must stay alive
  // until the JSON has been built.
  struct DrawCase {
    std::string name, kind;
    IMObject* ent;
    IArray* nodes;
    MSGID prim;
    bool closed, threeD;
    double t0, t1;
  };
  std::vector<DrawCase> cases;
  // Fills the spline and files its case. Neither flag is set on the entity: threeD and closed must
  // agree with the class passed in, as they choose the point type appended and the primitive
  // looked for.
  auto spline = [&](const char* name, CVelSplineBase* s, bool threeD, bool closed, double t0, double t1,
                    uint32_t segres) {
    if (threeD)
      s->Nodes()->ArAppend(pts3, 5);
    else
      s->Nodes()->ArAppend(pts2, 6);
    s->Head().startparm = t0;
    s->Head().endparm = t1;
    s->Head().segres = segres;
    const MSGID prim = threeD ? (closed ? MSG_GPPgon3 : MSG_GPPoly3) : (closed ? MSG_GPPgon2 : MSG_GPPoly2);
    cases.push_back({name, "spline", s, s->Nodes(), prim, closed, threeD, t0, t1});
  };
  // The parameter advances by one per span. Six nodes give 0 to 5 when open, while the polygon
  // below runs to 6 because of the span that closes it.
  spline("open spline, whole range", Make<CVelSpline2>(), false, false, 0, 5, 0);
  spline("open spline, part range", Make<CVelSpline2>(), false, false, 0.5, 4.25, 0);
  spline("spline polygon", Make<CVelSPoly2>(), false, true, 0, 6, 0);
  spline("3-D spline with its own density", Make<CVelSpline3>(), true, false, 0, 4, 7);
  spline("3-D spline polygon", Make<CVelSPoly3>(), true, true, 0, 5, 3);
  auto* bz = Make<CVelBezier2>();
  bz->Nodes()->ArAppend(pts2, 4);
  bz->Head().startparm = 0;
  bz->Head().endparm = 3;
  cases.push_back({"bezier, whole", "bezier", bz, bz->Nodes(), MSG_GPPoly2, false, false, 0, 3});
  auto* bz2 = Make<CVelBezier2>();
  bz2->Nodes()->ArAppend(pts2, 4);
  // The range is given on a scale of 0 to 3, the node count less one. The judge divides by 3, so
  // 0.75 to 2.25 means the middle half of the curve, 0.25 to 0.75.
  bz2->Head().startparm = 0.75;
  bz2->Head().endparm = 2.25;
  bz2->Head().segres = 10;
  cases.push_back({"bezier, part", "bezier", bz2, bz2->Nodes(), MSG_GPPoly2, false, false, 0.75, 2.25});
  auto* ar = Make<CVelArrow>();
  ar->Nodes()->ArAppend(pts2, 6);
  // Heads are turned off to leave just the curve. drawAsSpline isn't set, so the case relies on a
  // new arrow being smoothed, and on its curve covering the whole range 0 to 5.
  ar->Arrow().hasStart = ar->Arrow().hasEnd = 0;
  cases.push_back({"smoothed arrow", "spline", ar, ar->Nodes(), MSG_GPPoly2, false, false, 0, 5});

  std::string json = "[";
  for (size_t i = 0; i < cases.size(); ++i) {
    const DrawCase& c = cases[i];
    const auto got = CurvePts(c.ent, c.prim);
    // Stops on a primitive that was never sent, which comes back as an empty list. The judge also
    // divides by the number of points less one.
    ASSERT_GT(got.size(), 4u) << c.name;
    json += std::string(i ? "," : "") + "{\"name\":\"" + c.name + "\",\"kind\":\"" + c.kind +
            "\",\"closed\":" + (c.closed ? "true" : "false") + ",\"t0\":" + Num(c.t0) +
            ",\"t1\":" + Num(c.t1) + ",\"nodes\":" + NodesJson(c.nodes, c.threeD) +
            ",\"points\":" + Pts(got, c.threeD) + "}";
  }
  json += "]";
  std::string err;
  const auto lines = Judge(json, kCurveJudge, &err);
  ASSERT_EQ(lines.size(), cases.size()) << err;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], "OK") << cases[i].name;
}

// Arrowheads: where each sits and where it points, against numpy's arctan2.
TEST_F(CurveDrawTest, ArrowheadsPointAlongTheirSegments) {
  struct HeadCase {
    std::vector<GPOINT2D> nodes;
    size_t heads;
  };
  // Where the last two of three or more nodes coincide, the end head uses the segment before them:
  // (0, 0) to (4, 3) gives arctan2(3, 4), about 0.6435. With just two equal nodes there is nothing
  // to step back to, and both heads are expected at angle 0.
  const std::vector<HeadCase> cases = {
      {{{0, 0}, {4, 3}}, 2},
      {{{0, 0}, {4, 3}, {4, 3}}, 2},             // a duplicate last node: the head on the real segment
      {{{1, 1}, {1, 1}}, 2},                     // two equal nodes: no segment before them
      {{{0, 0}, {-2, 5}, {3, -1}, {3, -1}}, 2},  // duplicate after a turn
      {{{5, 5}}, 0},                             // too few nodes for a head
  };
  std::string json = "[";
  // Counts heads across all the arrows, not cases, since each head is a JSON entry of its own. The
  // table adds up to eight.
  size_t k = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    auto* a = Make<CVelArrow>();
    // Straight segments, so a head's angle follows from the nodes alone.
    a->Arrow().drawAsSpline = 0;
    for (const GPOINT2D& p : cases[i].nodes) a->Nodes()->ArAppend(&p, 1);
    // The document serves every arrow in the loop; without clearing, heads of earlier arrows would
    // be counted again.
    doc.heads.clear();
    doc.tips.clear();
    Recorder rec;
    a->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&rec)));
    ASSERT_EQ(doc.heads.size(), cases[i].heads) << "case " << i;
    // The first head recorded is taken as the start and the second as the end, so the arrow must
    // send them in that order. Tips are read from doc.tips, copied while the message was handled,
    // because the head record holds only a pointer.
    for (size_t h = 0; h < doc.heads.size(); ++h, ++k) {
      // Compares addresses: the head must refer to the arrow's own style record, not to an equal
      // copy.
      EXPECT_EQ(doc.heads[h].style, &a->Arrow().style);
      std::vector<GPOINT3D> n;
      for (const GPOINT2D& p : cases[i].nodes) n.push_back({p.x, p.y, 0});
      json += std::string(k ? "," : "") + "{\"end\":" + (h ? "true" : "false") +
              ",\"nodes\":" + Pts(n, false) + ",\"tip\":[" + Num(doc.tips[h].x) + "," + Num(doc.tips[h].y) +
              "],\"angle\":" + Num(doc.heads[h].angle) + "}";
    }
  }
  json += "]";
  // Both heads point outward, from the neighbouring node to the tip. The angle difference is
  // wrapped to within half a turn, so angles just below 2 pi and just above 0 count as close.
  const char judge[] = R"(
def judge(c):
    P = np.array(c['nodes'])
    if not c['end']:
        tip, frm = P[0], P[1]
    else:
        last = len(P) - 1
        if len(P) > 2 and np.allclose(P[last], P[last - 1], rtol=0, atol=1e-9):
            last -= 1
        tip, frm = P[last], P[last - 1]
    want = np.arctan2(tip[1] - frm[1], tip[0] - frm[0]) % (2 * np.pi)
    d = abs((c['angle'] - want + np.pi) % (2 * np.pi) - np.pi)
    ok = np.allclose(c['tip'], tip, rtol=0, atol=1e-12) and d <= 1e-9
    return 'OK' if ok else 'DIFF %r %r %r' % (c, tip, want)
)";
  std::string err;
  const auto lines = Judge(json, judge, &err);
  ASSERT_EQ(lines.size(), k) << err;
  for (const std::string& l : lines) EXPECT_EQ(l, "OK");
}

// A reference draws its definition's members moved so that the origin lands
// on the insertion point and turned by the matrix about it.
TEST_F(CurveDrawTest, ReferencePlacesItsDefinitionByItsMatrix) {
  auto* def = Make<CVelSymDef>();
  def->SetName(u"Gate");
  def->Origin() = {1, 2, 0};
  // The document looks definitions up by this key, so it must equal the name given to the
  // reference; otherwise the lookup returns null.
  doc.defs[u"Gate"] = def;
  // Making the spline with def as parent puts it in the definition instead of under the test's
  // root.
  auto* sp = Make<CVelSpline2>(def);
  const GPOINT2D pts[] = {{1, 2}, {3, 2}, {4, 5}, {0, 6}};
  sp->Nodes()->ArAppend(pts, 4);
  sp->Head().endparm = 3;
  auto* ref = Make<CVelSymRef>();
  ref->SetName(u"Gate");
  TMATD m{};
  TMIdentity(&m);
  TMRotXY(&m, 0.6);
  TMScale(&m, 1.5, 1.5, 1);
  // Translation comes last so that the turn and scale don't move it. The first node (1, 2) equals
  // the origin, becomes (0, 0) once that is subtracted, and lands on (10, 20).
  TMTran(&m, 10, 20, 0);
  ref->Matrix() = m;
  Recorder direct, placed;
  // Drawn once on its own for the points in the definition's coordinates and once through the
  // reference. Both draws use the same spline settings, so the points can be compared pair by
  // pair.
  sp->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&direct)));
  ref->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&placed)));
  ASSERT_EQ(placed.Count(MSG_GPPoly2), 1u);
  ASSERT_EQ(direct.Count(MSG_GPPoly2), 1u);
  EXPECT_EQ(placed.tmChanges, 2);
  const std::string json = "[{\"m\":" + Mat(m) +
                           ",\"origin\":[1,2],\"def\":" + Pts(direct.prims[0].pts, false) +
                           ",\"got\":" + Pts(placed.prims[0].pts, false) + "}]";
  // Subtracts the origin before applying the matrix; the other order would turn and scale the
  // offset as well. There is no division by w, since this matrix keeps it at 1.
  const char judge[] = R"(
def judge(c):
    P = np.array(c['def']) - np.array(c['origin'])
    H = np.hstack([P, np.zeros((len(P), 1)), np.ones((len(P), 1))]) @ np.array(c['m'])
    err = np.max(np.abs(H[:, :2] - np.array(c['got'])))
    return 'OK' if err <= 1e-9 else 'DIFF %g' % err
)";
  std::string err;
  const auto lines = Judge(json, judge, &err);
  ASSERT_EQ(lines.size(), 1u) << err;
  EXPECT_EQ(lines[0], "OK");
}

}  // namespace

}  // namespace curve_geom_test
