/* png_writer.cpp — the suites' one PNG writer, on libpng. */
#include "png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

std::string WritePng(const std::string& name, int w, int h, int colour, int depth,
                     const std::function<Rgba(int, int)>& sample, int transparent,
                     const std::vector<png_color>& palette, int rows,
                     const std::vector<png_byte>& palette_alpha) {
  const std::string path = ::testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);  // headers of any size, for hostile files
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any write error. The failure is recorded, both structs and the file
  // are released, and the path is still returned, so the calling test goes on.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "cannot write " << path;
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return path;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, depth, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    // Only palette images get a PLTE chunk. An empty palette is passed with a count of zero.
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  // For grey images the `transparent` value is the sample to hide. For palette images, explicit
  // palette alphas take precedence over `transparent`.
  if (transparent >= 0 && colour == PNG_COLOR_TYPE_GRAY) {
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(transparent);
    png_set_tRNS(png, info, nullptr, 0, &key);
  } else if (!palette_alpha.empty() && colour == PNG_COLOR_TYPE_PALETTE) {
    png_set_tRNS(png, info, palette_alpha.data(), static_cast<int>(palette_alpha.size()), nullptr);
  } else if (transparent >= 0 && colour == PNG_COLOR_TYPE_PALETTE) {
    // Every index below `transparent` is opaque and that index alone is clear: transparent 3 gives
    // {255, 255, 255, 0}.
    std::vector<png_byte> alpha(static_cast<std::size_t>(transparent) + 1, 255);
    alpha.back() = 0;
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  png_write_info(png, info);
  if (depth < 8) png_set_packing(png);      // one sample a byte in, packed to the depth in the file
  png_set_check_for_invalid_index(png, 0);  // indices past the palette, as a file may hold
  const int channels = png_get_channels(png, info);
  const int bytes = depth == 16 ? 2 : 1;
  // One row buffer is reused for every row. A 4-pixel RGBA row at depth 16 is 4 * 4 * 2 = 32
  // bytes.
  std::vector<png_byte> row(static_cast<std::size_t>(w) * channels * bytes);
  if (rows == 0) {
    png_write_flush(png);
    // The header is flushed, then an IDAT chunk of length zero is written by hand after it, with
    // no end chunk following.
    static const png_byte kEmptyIdat[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    std::fwrite(kEmptyIdat, 1, sizeof kEmptyIdat, f);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return path;
  }
  // Rows past the height are clamped: rows 5 with h 3 writes 3 rows, so the file is finished
  // normally.
  const int written = rows == kAllRows ? h : std::min(rows, h);
  for (int y = 0; y < written; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba c = sample(x, y);
      // Grey and palette take only r, grey-with-alpha takes alpha as its second sample, RGB takes
      // r, g, b, and RGBA adds a.
      const int values[4] = {c.r, channels >= 3 ? c.g : c.a, c.b, c.a};
      for (int ch = 0; ch < channels; ++ch) {
        const int v = ch == 1 && channels == 2 ? c.a : values[ch];
        png_byte* at = &row[(static_cast<std::size_t>(x) * channels + ch) * bytes];
        if (bytes == 2) {
          at[0] = static_cast<png_byte>(v);  // 16-bit samples: v * 257, big-endian
          at[1] = static_cast<png_byte>(v);
        } else {
          at[0] = static_cast<png_byte>(v);
        }
      }
    }
    png_write_row(png, row.data());
  }
  // Only a complete image gets png_write_end. A short one is flushed so its rows reach the file,
  // and it ends mid-data.
  if (written == h) {
    png_write_end(png, nullptr);
  } else {
    png_write_flush(png);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads to the end of the file. A file that cannot be opened gives an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), {});
}
