/* mtl_parse.cpp — reads newmtl, Kd and map_Kd a line at a time. map_Kd options (-s, -o, -clamp
   and the like, each with its values) come before the file name; the name is what follows the
   last option, so a name with spaces in it is kept whole. */
#include "scene/mtl_parse.h"

#include <charconv>
#include <cmath>

namespace e3d {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of s, and s after it (trimmed).
std::string_view take_word(std::string_view& s) {
  s = trim(s);
  std::size_t n = 0;
  while (n < s.size() && !is_space(s[n])) ++n;
  const std::string_view word = s.substr(0, n);
  s = trim(s.substr(n));
  return word;
}

bool is_number(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
  return error == std::errc() && end == w.data() + w.size();
}

// map_Kd's arguments without the options before the file name: an option is a word starting
// with '-', followed by the numbers or on/off word it takes.
std::string_view texture_name(std::string_view args) {
  for (;;) {
    std::string_view rest = trim(args);
    if (rest.empty() || rest.front() != '-') return rest;
    take_word(rest);  // the option
    for (;;) {
      std::string_view after = rest;
      const std::string_view value = take_word(after);
      if (value.empty() || !(is_number(value) || value == "on" || value == "off")) break;
      rest = after;
    }
    args = rest;
  }
}

}  // namespace

bool parse_mtl(std::string_view text, std::vector<ObjMaterial>& out, std::string& reason) {
  out.clear();
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view key = take_word(line);
    if (key.empty() || key.front() == '#') continue;
    if (key == "newmtl") {
      out.emplace_back();
      out.back().name = std::string(line);
      continue;
    }
    if (key != "Kd" && key != "map_Kd") continue;
    if (out.empty()) {
      reason = std::string(key) + " before any newmtl (line " + std::to_string(line_number) + ")";
      return false;
    }
    ObjMaterial& m = out.back();
    if (key == "map_Kd") {
      m.texture = std::string(texture_name(line));
      continue;
    }
    // Red, then green and blue, which default to red when left out.
    int given = 0;
    bool numbers = true;
    for (std::string_view w; given < 3 && numbers && !(w = take_word(line)).empty(); ++given) {
      if (w.front() == '+') w.remove_prefix(1);
      float& c = m.color[given];
      const auto [at, error] = std::from_chars(w.data(), w.data() + w.size(), c);
      numbers = error == std::errc() && at == w.data() + w.size() && std::isfinite(c);
    }
    if (!numbers || (given != 1 && given != 3)) {
      reason = "Kd is not one or three numbers (line " + std::to_string(line_number) + ")";
      return false;
    }
    if (given == 1) m.color[1] = m.color[2] = m.color[0];
    m.has_color = true;
  }
  return true;
}

}  // namespace e3d
