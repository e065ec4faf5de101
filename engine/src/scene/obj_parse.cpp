/* obj_parse.cpp — a single pass over OBJ text, a line at a time. Faces are turned into fans of
   triangles as they are read, their corners made distinct per surface through a hash table, so
   the cost is one step a corner and what is kept is a few bytes a triangle. Relative (negative)
   indices are resolved against what has been read so far; absolute ones are checked once the
   whole file is known, since a file may name a vertex before it gives it. */
#include "scene/obj_parse.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace e3d {
namespace {

constexpr const char* kBadIndex =
    "a face refers to a vertex, texture coordinate or normal it does not have";

struct CornerHash {
  std::size_t operator()(const ObjCorner& c) const {
    std::uint64_t h = static_cast<std::uint32_t>(c.position);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.uv);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c.normal);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Splits a line into its words.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}
  bool next(std::string_view& word) {
    std::size_t i = 0;
    while (i < rest_.size() && is_space(rest_[i])) ++i;
    std::size_t j = i;
    while (j < rest_.size() && !is_space(rest_[j])) ++j;
    word = rest_.substr(i, j - i);
    rest_ = rest_.substr(j);
    return !word.empty();
  }
  // What is left of the line, without the spaces around it.
  std::string_view rest() const {
    std::string_view r = rest_;
    while (!r.empty() && is_space(r.front())) r.remove_prefix(1);
    while (!r.empty() && is_space(r.back())) r.remove_suffix(1);
    return r;
  }

 private:
  std::string_view rest_;
};

// Reads up to n numbers after the keyword into out (missing ones 0). False for one that is not
// a finite number.
bool read_floats(Words& words, int n, std::vector<float>& out) {
  for (int k = 0; k < n; ++k) {
    std::string_view w;
    float value = 0.0f;
    if (words.next(w)) {
      if (w.front() == '+') w.remove_prefix(1);
      const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
      if (error != std::errc() || end != w.data() + w.size() || !std::isfinite(value)) return false;
    }
    out.push_back(value);
  }
  return true;
}

class Parser {
 public:
  explicit Parser(ObjModel& out) : out_(out) {}

  bool line(std::string_view text, std::string& reason) {
    Words words(text);
    std::string_view key;
    if (!words.next(key) || key.front() == '#') return true;
    if (key == "v" || key == "vn") {
      if (!read_floats(words, 3, key == "v" ? out_.positions : out_.normals)) {
        reason = "a coordinate that is not a finite number";
        return false;
      }
    } else if (key == "vt") {
      if (!read_floats(words, 2, out_.uvs)) {
        reason = "a coordinate that is not a finite number";
        return false;
      }
    } else if (key == "f") {
      return face(words, reason);
    } else if (key == "o" || key == "g") {
      next_surface();
    } else if (key == "usemtl") {
      const std::string name(words.rest());
      if (name != material_) {
        next_surface();
        material_ = name;
      }
    } else if (key == "mtllib") {
      for (std::string_view name; words.next(name);) out_.material_libraries.emplace_back(name);
    }
    return true;
  }

  // Ends the file: the last surface is kept, and absolute indices are checked against all that
  // the file gave.
  bool finish(std::string& reason) {
    next_surface();
    if (max_[0] >= count(0) || max_[1] >= count(1) || max_[2] >= count(2)) {
      reason = kBadIndex;
      return false;
    }
    return true;
  }

 private:
  std::int64_t count(int kind) const {
    const std::size_t n = kind == 0   ? out_.positions.size() / 3
                          : kind == 1 ? out_.uvs.size() / 2
                                      : out_.normals.size() / 3;
    return static_cast<std::int64_t>(n);
  }

  // One index of a corner (kind 0 position, 1 texture coordinate, 2 normal) from the file's
  // counting (from 1, or back from the last one read when negative) to ours (from 0).
  bool index(std::string_view digits, int kind, std::int32_t& out, std::string& reason) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range ||
        (error == std::errc() && end == digits.data() + digits.size() &&
         (value == 0 || value > std::numeric_limits<std::int32_t>::max() ||
          value < -count(kind)))) {
      reason = kBadIndex;
      return false;
    }
    if (error != std::errc() || end != digits.data() + digits.size()) {
      reason = "a face corner that is not made of whole numbers";
      return false;
    }
    out = static_cast<std::int32_t>(value < 0 ? count(kind) + value : value - 1);
    if (value > 0 && out > max_[kind]) max_[kind] = out;
    return true;
  }

  bool corner(std::string_view word, ObjCorner& c, std::string& reason) {
    std::string_view parts[3];
    int n = 0;
    for (std::size_t at = 0; n < 3;) {
      const std::size_t slash = word.find('/', at);
      parts[n++] = word.substr(at, slash == std::string_view::npos ? slash : slash - at);
      if (slash == std::string_view::npos) break;
      at = slash + 1;
    }
    if (parts[0].empty()) {
      reason = "a face corner without a vertex";
      return false;
    }
    std::int32_t* fields[3] = {&c.position, &c.uv, &c.normal};
    for (int k = 0; k < n; ++k) {
      if (!parts[k].empty() && !index(parts[k], k, *fields[k], reason)) return false;
    }
    return true;
  }

  std::uint32_t distinct(const ObjCorner& c) {
    ObjSurface& s = current_;
    const auto [it, fresh] = made_.try_emplace(c, static_cast<std::uint32_t>(s.corners.size()));
    if (fresh) s.corners.push_back(c);
    return it->second;
  }

  // A polygon of any size: a fan from its first corner, one triangle a further corner.
  bool face(Words& words, std::string& reason) {
    std::uint32_t first = 0, last = 0;
    int corners = 0;
    for (std::string_view word; words.next(word); ++corners) {
      ObjCorner c;
      if (!corner(word, c, reason)) return false;
      const std::uint32_t at = distinct(c);
      if (corners == 0) first = at;
      if (corners >= 2) current_.indices.insert(current_.indices.end(), {first, last, at});
      last = at;
    }
    return true;
  }

  void next_surface() {
    if (!current_.indices.empty()) {
      current_.material = material_;
      out_.surfaces.push_back(std::move(current_));
    }
    current_ = ObjSurface();
    made_.clear();
  }

  ObjModel& out_;
  ObjSurface current_;
  std::string material_;
  std::unordered_map<ObjCorner, std::uint32_t, CornerHash> made_;
  std::int32_t max_[3] = {-1, -1, -1};  // the largest absolute index of each kind, from 0
};

}  // namespace

bool parse_obj(std::string_view text, ObjModel& out, std::string& reason) {
  out = ObjModel();
  Parser parser(out);
  std::size_t line_number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!parser.line(line, reason)) {
      reason += " (line " + std::to_string(line_number) + ")";
      return false;
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
  }
  return parser.finish(reason);
}

}  // namespace e3d
