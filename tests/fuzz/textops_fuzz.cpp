// textops_fuzz.cpp — the string helpers on arbitrary texts and counts, each result checked
// against a plain reference written straight from the helpers' rules. The standard string's
// out_of_range is allowed exactly where it is documented (Right with a negative count, Mid with a
// start beyond Len + 1); any other exception, or any difference, aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_input.h"
#include "textops.h"

namespace {

constexpr std::size_t kMaxText = 64;
// Replace can legitimately grow a text exponentially, and the reference rescans from the start
// after every replacement; it gives up past this size or this many replacements, and the case is
// then not run through the library either.
constexpr std::size_t kMaxReplaced = 2048;
constexpr int kMaxReplacements = 4096;

[[noreturn]] void Mismatch(const char* what, const std::string& got, const std::string& want) {
  std::fprintf(stderr, "%s: got \"%s\" (%zu bytes), want \"%s\" (%zu bytes)\n", what, got.c_str(),
               got.size(), want.c_str(), want.size());
  std::abort();
}

void Expect(const char* what, const std::string& got, const std::string& want) {
  if (got != want) Mismatch(what, got, want);
}

void Expect(const char* what, int got, int want) {
  if (got != want) Mismatch(what, std::to_string(got), std::to_string(want));
}

// Small counts reach every edge of a short text; now and then a full-range int.
int Count(FuzzInput& in) {
  const auto kind = in.Take<std::uint8_t>();
  if (kind & 0x80) return in.Take<std::int32_t>();
  return static_cast<std::int8_t>(in.Take<std::uint8_t>());
}

// ---- Reference results, one plain loop each -----------------------------------------------

int RefLen(const std::string& t) {
  return static_cast<int>(t.size());
}

std::string RefLeft(const std::string& t, int n) {
  std::string out;
  for (int i = 0; i < n && i < RefLen(t); ++i) out += t[static_cast<std::size_t>(i)];
  return out;
}

// Sets *throws where the helper must raise out_of_range.
std::string RefRight(const std::string& t, int n, bool* throws) {
  *throws = false;
  if (RefLen(t) < n) return "";
  if (n < 0) {
    *throws = true;
    return "";
  }
  return t.substr(static_cast<std::size_t>(RefLen(t) - n));
}

std::string RefMid(const std::string& t, int start, int count, bool* throws) {
  *throws = false;
  if (start <= 0) start = 1;
  if (static_cast<long long>(start) > static_cast<long long>(RefLen(t)) + 1) {
    *throws = true;
    return "";
  }
  std::string out;
  const long long end = count <= 0 ? RefLen(t) : static_cast<long long>(start) - 1 + count;
  for (long long i = start - 1; i < RefLen(t) && i < end; ++i)
    out += t[static_cast<std::size_t>(i)];
  return out;
}

int RefInstr(const std::string& t, const std::string& s, int start) {
  if (start < 0 || start > RefLen(t)) return 0;
  for (int i = start; i + RefLen(s) <= RefLen(t); ++i) {
    if (t.compare(static_cast<std::size_t>(i), s.size(), s) == 0) return i + 1;
  }
  return 0;
}

// The rescanning rule as written; false when the text outgrows the reference's patience.
bool RefReplace(std::string t, const std::string& s, const std::string& r, std::string* out) {
  if (s.empty()) {
    *out = t;
    return true;
  }
  if (r.find(s) != std::string::npos) {
    // Rescanning would never end: the helper replaces each original occurrence once instead.
    std::string result;
    std::size_t i = 0;
    while (i < t.size()) {
      if (t.compare(i, s.size(), s) == 0) {
        result += r;
        i += s.size();
      } else {
        result += t[i++];
      }
    }
    *out = result;
    return true;
  }
  for (int step = 0;; ++step) {
    const int at = RefInstr(t, s, 0);
    if (at == 0) break;
    if (step == kMaxReplacements) return false;
    t = t.substr(0, static_cast<std::size_t>(at - 1)) + r +
        t.substr(static_cast<std::size_t>(at - 1) + s.size());
    if (t.size() > kMaxReplaced) return false;
  }
  *out = t;
  return true;
}

std::string RefTrim(const std::string& t) {
  std::size_t first = 0, last = t.size();
  while (first < last && (t[first] == ' ' || t[first] == '\t')) ++first;
  while (last > first && (t[last - 1] == ' ' || t[last - 1] == '\t')) --last;
  return t.substr(first, last - first);
}

std::string RefCase(std::string t, bool upper) {
  for (char& c : t) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return t;
}

std::string RefSplit(const std::string& text, const std::string& d, int n) {
  if (n <= 0) return "";
  const int L = RefLen(d);
  std::string copy = text;
  if (RefLeft(copy, L) != d) copy = d + copy;
  bool unused = false;
  if (RefRight(copy, L, &unused) != d) copy = copy + d;
  int p = RefInstr(copy, d, 0);
  for (int i = 1; i <= n; ++i) {
    const int q = RefInstr(copy, d, p);
    if (q == 0) return "";
    if (i == n) {
      if (q <= p + L) return "";
      return copy.substr(static_cast<std::size_t>(p + L - 1),
                         static_cast<std::size_t>(q - (p + L)));
    }
    p = q;
  }
  return "";
}

// Runs call(), which must throw out_of_range exactly when `throws` says so.
template <typename Call>
void ExpectThrowsIff(const char* what, bool throws, const std::string& want, Call call) {
  try {
    const std::string got = call();
    if (throws) Mismatch(what, got, "<out_of_range>");
    Expect(what, got, want);
  } catch (const std::out_of_range&) {
    if (!throws) Mismatch(what, "<out_of_range>", want);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const int op = in.Take<std::uint8_t>() % 10;
  const std::string a = in.Text(kMaxText);
  const std::string b = in.Text(kMaxText);
  const std::string c = in.Text(kMaxText);
  const int m = Count(in);
  const int n = Count(in);
  bool throws = false;
  switch (op) {
    case 0:
      Expect("Left", Left(a, m), RefLeft(a, m));
      Expect("Len", Len(a), RefLen(a));
      break;
    case 1: {
      const std::string want = RefRight(a, m, &throws);
      ExpectThrowsIff("Right", throws, want, [&] { return Right(a, m); });
      break;
    }
    case 2: {
      const std::string want = RefMid(a, m, n, &throws);
      ExpectThrowsIff("Mid", throws, want, [&] { return Mid(a, m, n); });
      break;
    }
    case 3:
      Expect("Instr", Instr(a, b, m), RefInstr(a, b, m));
      break;
    case 4: {
      std::string want;
      if (RefReplace(a, b, c, &want)) Expect("Replace", Replace(a, b, c), want);
      break;
    }
    case 5:
      Expect("Trim", Trim(a), RefTrim(a));
      break;
    case 6:
      Expect("Upper", Upper(a), RefCase(a, true));
      Expect("Lower", Lower(a), RefCase(a, false));
      break;
    case 7:
      Expect("Chr", Chr(m), std::string(1, static_cast<char>(static_cast<unsigned>(m) & 0xFF)));
      Expect("Asc", Asc(a), a.empty() ? 0 : static_cast<int>(static_cast<signed char>(a[0])));
      break;
    default:
      Expect("Split", Split(a, b, m), RefSplit(a, b, m));
      break;
  }
  return 0;
}
