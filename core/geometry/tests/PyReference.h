// Runs the reference computations of geo_reference.py (numpy and scipy,
// through Debian's interpreter) over a batch of cases and hands back the
// answers, one vector of values per case.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace geotest {

class PyReference {
 public:
  // Adds a case; answers its index.
  size_t Add(const std::string& kind, const std::vector<double>& values) {
    std::ostringstream line;
    line.precision(17);
    line << kind;
    for (double v : values) line << ' ' << v;
    m_lines.push_back(line.str());
    return m_lines.size() - 1;
  }

  // Runs every case; false (with a test failure that says why) when python3
  // with numpy and scipy is not there or the script failed.
  bool Run() {
    const std::string python = "/usr/bin/python3";
    if (std::system((python + " -c 'import numpy, scipy' 2>/dev/null").c_str()) != 0) {
      ADD_FAILURE() << "The reference checks need " << python
                    << " with numpy and scipy (Debian packages python3-numpy, python3-scipy; scripts/deps.sh "
                       "installs them).";
      return false;
    }
    char dir[] = "/tmp/geo_refXXXXXX";
    if (!mkdtemp(dir)) {
      ADD_FAILURE() << "no temporary folder for the reference cases";
      return false;
    }
    const std::string in = std::string(dir) + "/cases.txt", out = std::string(dir) + "/answers.txt";
    {
      std::ofstream f(in);
      for (const auto& l : m_lines) f << l << '\n';
    }
    const std::string script = std::string(VELMORA_SOURCE_DIR) + "/core/geometry/tests/geo_reference.py";
    const int rc = std::system((python + " " + script + " " + in + " " + out).c_str());
    bool ok = rc == 0;
    if (ok) {
      std::ifstream f(out);
      std::string line;
      while (std::getline(f, line)) {
        std::istringstream s(line);
        size_t n = 0;
        s >> n;
        std::vector<double> v(n);
        for (auto& x : v) s >> x;
        m_answers.push_back(std::move(v));
      }
      ok = m_answers.size() == m_lines.size();
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(dir);
    if (!ok) ADD_FAILURE() << "the reference script " << script << " failed (exit " << rc << ")";
    return ok;
  }

  const std::vector<double>& Answer(size_t i) const { return m_answers.at(i); }
  const std::string& Case(size_t i) const { return m_lines.at(i); }

 private:
  std::vector<std::string> m_lines;
  std::vector<std::vector<double>> m_answers;
};

// Agreement to tol relative to the larger of the value and the inputs' scale.
inline bool Near(double a, double b, double tol = 1e-9, double scale = 1.0) {
  return std::fabs(a - b) <= tol * std::max(scale, std::fabs(b));
}

inline ::testing::AssertionResult SameValues(const std::vector<double>& got, const std::vector<double>& want,
                                             double tol = 1e-9, double scale = 1.0) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "got " << got.size() << " values, reference has " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (!Near(got[i], want[i], tol, scale))
      return ::testing::AssertionFailure() << "value " << i << ": got " << got[i] << ", reference " << want[i]
                                           << " (difference " << got[i] - want[i] << ")";
  return ::testing::AssertionSuccess();
}

// Points of dimension dim, compared without regard to their order.
inline ::testing::AssertionResult SamePointSet(const std::vector<double>& got,
                                               const std::vector<double>& want, size_t dim, double tol = 1e-9,
                                               double scale = 1.0) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure()
           << "got " << got.size() / dim << " points, reference has " << want.size() / dim;
  std::vector<bool> used(want.size() / dim, false);
  for (size_t i = 0; i < got.size(); i += dim) {
    bool matched = false;
    for (size_t j = 0; j < want.size() && !matched; j += dim) {
      if (used[j / dim]) continue;
      bool same = true;
      for (size_t k = 0; k < dim; ++k) same = same && Near(got[i + k], want[j + k], tol, scale);
      if (same) matched = used[j / dim] = true;
    }
    if (!matched)
      return ::testing::AssertionFailure() << "point " << i / dim << " has no match in the reference";
  }
  return ::testing::AssertionSuccess();
}

// Reproducible random values.
class Rand {
 public:
  explicit Rand(uint64_t seed) : m_gen(seed) {}
  double operator()(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_gen); }

 private:
  std::mt19937_64 m_gen;
};

}  // namespace geotest
