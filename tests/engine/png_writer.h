/* png_writer.h — the one PNG writer of the engine's suites: a fixture of any colour type and
   bit depth, with a palette and its transparency, a transparent grey, or cut short after some
   rows as a download may be; images up to the engine's limit and past it, for hostile cases. */
#ifndef ENGINE_TESTS_PNG_WRITER_H
#define ENGINE_TESTS_PNG_WRITER_H

#include <png.h>

#include <functional>
#include <string>
#include <vector>

struct Rgba {
  int r, g, b, a;
};

// Writes ::testing::TempDir() + name, a PNG of the given libpng colour type and bit depth, and
// returns its path; sample(x, y) gives the colour, reduced to what the type holds (grey from r,
// palette index from r). A transparent grey or palette entry goes into a tRNS chunk when
// `transparent` is not negative, or the palette's own alphas when `palette_alpha` is given. A
// file cut short holds only its first `rows` rows (0: the header and an empty first data
// chunk); sample is called row by row, in order.
constexpr int kAllRows = -1;
std::string WritePng(const std::string& name, int w, int h, int colour, int depth,
                     const std::function<Rgba(int, int)>& sample, int transparent = -1,
                     const std::vector<png_color>& palette = {}, int rows = kAllRows,
                     const std::vector<png_byte>& palette_alpha = {});

// The bytes of a file, for images loaded from memory.
std::string ReadBytes(const std::string& path);

#endif
