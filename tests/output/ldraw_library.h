// The official LDraw files of the catalogue's parts, read from the copy in
// tests/data/ldraw: the vertices of a part's body and its side studs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ldrawtest {

namespace fs = std::filesystem;
using Vec = std::array<double, 3>;

inline std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Stud and stud-group primitives: the studs on top, the side studs of the
// SNOT parts and the bracket, and the tubes below (inside the body anyway).
inline bool isStud(const std::string& ref) {
  const std::string base = ref.substr(ref.find_last_of('/') + 1);
  return base.rfind("stud", 0) == 0 || base.rfind("stug", 0) == 0;
}

class LDrawLibrary {
 public:
  LDrawLibrary() : root_(fs::path(QN_TEST_DATA) / "ldraw") {}

  // Every vertex of the file's lines, triangles and quads in its own frame,
  // subfiles resolved, studs left out.
  const std::vector<Vec>& body(const std::string& ref) {
    const std::string key = lower(ref);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    std::vector<Vec> points;
    std::ifstream in(resolve(key), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "missing LDraw file " << ref;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      int type = -1;
      if (!(w >> type)) continue;
      if (type == 1) {
        const Reference r = reference(w);
        if (isStud(lower(r.file))) continue;
        for (const Vec& p : body(r.file)) points.push_back(r.place(p));
      } else if (type >= 2 && type <= 4) {
        int colour;
        w >> colour;
        for (int k = 0; k < type; ++k) {
          Vec p{};
          w >> p[0] >> p[1] >> p[2];
          points.push_back(p);
        }
      }
    }
    return cache_.emplace(key, std::move(points)).first->second;
  }


  // The side studs of a part in its own frame: where each stud stands on
  // the body and the way it points (a unit axis vector), studs pointing up
  // or down left out. Stud groups are split into their studs.
  struct Stud {
    Vec at, dir;
  };
  std::vector<Stud> sideStuds(const std::string& ref) {
    std::vector<Stud> out;
    std::ifstream in(resolve(lower(ref)), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "missing LDraw file " << ref;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      int type = -1;
      if (!(w >> type) || type != 1) continue;
      const Reference ref = reference(w);
      const std::string base = lower(ref.file.substr(ref.file.find_last_of('/') + 1));
      std::vector<Stud> inner;
      if (base.rfind("stud", 0) == 0) {
        inner.push_back({{0, 0, 0}, {0, -1, 0}});  // a stud points up its own -Y
      } else {
        inner = sideStuds(ref.file);
      }
      for (const Stud& st : inner) {
        Stud t;
        t.at = ref.place(st.at);
        t.dir = ref.turn(st.dir);
        const double len = std::sqrt(t.dir[0] * t.dir[0] + t.dir[1] * t.dir[1] + t.dir[2] * t.dir[2]);
        if (len == 0) continue;
        for (double& d : t.dir) d = std::round(d / len);
        out.push_back(t);
      }
    }
    return out;
  }
 private:
  // A subfile line after its type: colour, position, matrix, file name.
  struct Reference {
    double v[12];
    std::string file;
    Vec turn(const Vec& p) const {
      return {v[3] * p[0] + v[4] * p[1] + v[5] * p[2], v[6] * p[0] + v[7] * p[1] + v[8] * p[2],
              v[9] * p[0] + v[10] * p[1] + v[11] * p[2]};
    }
    Vec place(const Vec& p) const {
      const Vec t = turn(p);
      return {t[0] + v[0], t[1] + v[1], t[2] + v[2]};
    }
  };
  static Reference reference(std::istringstream& w) {
    Reference r;
    int colour = 0;
    w >> colour;
    for (double& d : r.v) w >> d;
    std::getline(w >> std::ws, r.file);
    while (!r.file.empty() && (r.file.back() == '\r' || r.file.back() == ' ')) r.file.pop_back();
    std::replace(r.file.begin(), r.file.end(), '\\', '/');
    return r;
  }

  fs::path resolve(const std::string& ref) {
    if (byName_.empty())
      for (const auto& e : fs::recursive_directory_iterator(root_))
        if (e.is_regular_file()) byName_[lower(fs::relative(e.path(), root_).generic_string())] = e.path();
    for (const char* dir : {"parts/", "p/"}) {
      auto it = byName_.find(dir + ref);
      if (it != byName_.end()) return it->second;
    }
    return root_ / ref;
  }

  fs::path root_;
  std::map<std::string, fs::path> byName_;
  std::map<std::string, std::vector<Vec>> cache_;
};

}  // namespace ldrawtest
