/* image_decode.cpp — image files to RGBA. PNG goes through libpng, which expands every colour
   type (grey, grey + alpha, palette, 16-bit, a tRNS transparent colour) to RGBA itself. JPEG,
   BMP, GIF and TGA go through SDL2_image; no other format is decoded at all. In every format the
   size the header states is checked against the limit before any memory is taken for pixels. */
#include "image_decode.h"
#include "diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <png.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace e3d {
namespace {

void report(const char* file, const std::string& reason) {
  e3d::report("cannot load image \"%s\": %s", file, reason.c_str());
}

std::string too_large(std::size_t width, std::size_t height) {
  return "image too large (" + std::to_string(width) + "x" + std::to_string(height) +
         " pixels; the limit is " + std::to_string(kMaxImagePixels) + " pixels)";
}

bool within_limit(std::size_t width, std::size_t height) {
  return width > 0 && height > 0 && width <= kMaxImagePixels / height;
}

struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

// libpng reports errors through this: the message is kept for the one stderr line, and control
// goes back to the setjmp in read_png.
struct PngErrors {
  char message[200] = "";
};

void png_failed(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}  // warnings change nothing in what is read

// Everything that lives across the setjmp is created before it, in the caller, so that a
// longjmp out of libpng skips no destructor.
bool read_png(std::FILE* f, png_structp png, png_infop info, Image& out, std::string& reason,
              std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_sig_bytes(png, 8);  // the signature has been read already
  // The engine's limit on the number of pixels, checked below, decides alone: libpng's own limit
  // of a million pixels a side is lifted.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (!within_limit(width, height)) {
    reason = too_large(width, height);
    return false;
  }
  out.own_alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);

  // Every colour type becomes 8-bit RGBA: palettes and small grey depths expand, a transparent
  // colour becomes an alpha channel, 16-bit samples are scaled down, grey is copied to RGB.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if (!out.own_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != row_bytes) {
    reason = "unexpected pixel layout after conversion";
    return false;
  }
  out.rgba.resize(row_bytes * height);
  rows.resize(height);
  for (std::size_t y = 0; y < height; ++y) rows[y] = out.rgba.data() + y * row_bytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  return true;
}

bool decode_png(const char* file, std::FILE* f, Image& out) {
  PngErrors errors;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    report(file, "out of memory");
    return false;
  }
  std::string reason;
  std::vector<png_bytep> rows;
  const bool ok = read_png(f, png, info, out, reason, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    out = Image();
    report(file, reason.empty() ? std::string(errors.message) : reason);
  }
  return ok;
}

bool has_tga_extension(const char* file) {
  const std::size_t n = std::strlen(file);
  return n >= 4 && file[n - 4] == '.' &&
         std::tolower(static_cast<unsigned char>(file[n - 3])) == 't' &&
         std::tolower(static_cast<unsigned char>(file[n - 2])) == 'g' &&
         std::tolower(static_cast<unsigned char>(file[n - 1])) == 'a';
}

// The size of a GIF's largest image, read from its blocks: a few dozen bytes of GIF can state a
// picture of billions of pixels, and SDL2_image takes the memory for it before decoding. Every
// image counts, since the reader moves on to the next one when an image fails. It walks the
// blocks as SDL2_image's reader does, stray bytes between them skipped, so both see the same
// images. False when there is none; the stream is put back where it was.
bool gif_largest_image(SDL_RWops* rw, std::size_t& width, std::size_t& height) {
  const Sint64 start = SDL_RWtell(rw);
  auto skip = [rw](Sint64 n) { return SDL_RWseek(rw, n, RW_SEEK_CUR) >= 0; };
  auto byte = [rw](int& b) {
    Uint8 v = 0;
    if (SDL_RWread(rw, &v, 1, 1) != 1) return false;
    b = v;
    return true;
  };
  // Data sub-blocks, each a length byte and that many bytes, up to an empty one.
  auto skip_sub_blocks = [&] {
    int n = 0;
    if (!byte(n)) return false;
    while (n > 0 && skip(n) && byte(n)) {
    }
    return n == 0;
  };
  auto colour_table = [](int flags) { return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0; };
  bool found = false;
  Uint8 header[13];
  if (SDL_RWread(rw, header, 1, sizeof header) == sizeof header && skip(colour_table(header[10]))) {
    int b = 0;
    while (byte(b) && b != 0x3B) {  // up to the trailer
      if (b == 0x2C) {  // image: left, top, width, height, flags; colour table; LZW data
        Uint8 d[9];
        if (SDL_RWread(rw, d, 1, sizeof d) != sizeof d) break;
        const std::size_t w = static_cast<std::size_t>(d[4] | (d[5] << 8));
        const std::size_t h = static_cast<std::size_t>(d[6] | (d[7] << 8));
        if (!found || w * h > width * height) {
          width = w;
          height = h;
        }
        found = true;
        int code_size = 0;
        if (!skip(colour_table(d[8])) || !byte(code_size) || !skip_sub_blocks()) break;
      } else if (b == 0x21) {  // extension: a label, then sub-blocks
        if (!byte(b) || !skip_sub_blocks()) break;
      }  // any other byte opens no block and is skipped
    }
  }
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return found;
}

// Little- and big-endian numbers at an offset of the stream, which is put back afterwards.
bool read_at(SDL_RWops* rw, Sint64 offset, Uint8* out, std::size_t n) {
  const Sint64 start = SDL_RWtell(rw);
  const bool ok =
      SDL_RWseek(rw, start + offset, RW_SEEK_SET) >= 0 && SDL_RWread(rw, out, 1, n) == n;
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return ok;
}

// The size a BMP header states. SDL2_image takes the memory for all of it before reading a pixel,
// so a file of a hundred bytes could otherwise claim gigabytes.
bool bmp_size(SDL_RWops* rw, std::size_t& width, std::size_t& height) {
  Uint8 h[26];
  if (!read_at(rw, 0, h, sizeof h)) return false;
  const Uint32 info_size =
      h[14] | (h[15] << 8) | (h[16] << 16) | (static_cast<Uint32>(h[17]) << 24);
  if (info_size == 12) {  // the old core header: 16-bit sizes
    width = static_cast<std::size_t>(h[18] | (h[19] << 8));
    height = static_cast<std::size_t>(h[20] | (h[21] << 8));
    return true;
  }
  auto s32 = [&h](int at) {
    return static_cast<std::int32_t>(h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) |
                                     (static_cast<Uint32>(h[at + 3]) << 24));
  };
  // A negative height means rows top to bottom; the size is its magnitude.
  width = static_cast<std::size_t>(std::llabs(static_cast<long long>(s32(18))));
  height = static_cast<std::size_t>(std::llabs(static_cast<long long>(s32(22))));
  return true;
}

// The size a TGA header states (16 bits a side, so up to 4 Gi pixels).
bool tga_size(SDL_RWops* rw, std::size_t& width, std::size_t& height) {
  Uint8 h[16];
  if (!read_at(rw, 0, h, sizeof h)) return false;
  width = static_cast<std::size_t>(h[12] | (h[13] << 8));
  height = static_cast<std::size_t>(h[14] | (h[15] << 8));
  return true;
}

// The size in a JPEG's frame header, found by walking the marker segments ahead of it.
bool jpeg_size(SDL_RWops* rw, std::size_t& width, std::size_t& height) {
  const Sint64 start = SDL_RWtell(rw);
  auto byte = [rw](int& b) {
    Uint8 v = 0;
    if (SDL_RWread(rw, &v, 1, 1) != 1) return false;
    b = v;
    return true;
  };
  bool found = false;
  int b = 0;
  if (byte(b) && b == 0xFF && byte(b) && b == 0xD8) {
    for (;;) {
      int marker = 0;
      if (!byte(b) || b != 0xFF) break;
      while (byte(marker) && marker == 0xFF) {
      }
      if (marker == 0xD9 || marker == 0xDA || marker == 0) break;  // end, scan data: no frame
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
      Uint8 seg[7];
      if (SDL_RWread(rw, seg, 1, 2) != 2) break;
      const int length = (seg[0] << 8) | seg[1];
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (SDL_RWread(rw, seg + 2, 1, 5) != 5) break;
        height = static_cast<std::size_t>((seg[3] << 8) | seg[4]);
        width = static_cast<std::size_t>((seg[5] << 8) | seg[6]);
        found = true;
        break;
      }
      if (length < 2 || SDL_RWseek(rw, length - 2, RW_SEEK_CUR) < 0) break;
    }
  }
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return found;
}

// The last line of defence while SDL2_image decodes: no single allocation SDL makes may pass what
// an image within the limit needs (a 32-bit surface of kMaxImagePixels, plus alignment). The
// header checks above catch well-formed files; a malformed one can still send a decoder to a
// size they did not see, and this keeps its memory bounded all the same. SDL's own allocator is
// wrapped once, passing everything through except while the guard is up on this thread.
constexpr std::size_t kMaxDecoderAllocation = kMaxImagePixels * 4 + (std::size_t{1} << 16);
thread_local bool decoder_guard = false;
thread_local std::size_t decoder_refused = 0;  // the largest allocation refused, in bytes
SDL_malloc_func sdl_malloc = nullptr;
SDL_calloc_func sdl_calloc = nullptr;
SDL_realloc_func sdl_realloc = nullptr;
SDL_free_func sdl_free = nullptr;

bool refuse(std::size_t count, std::size_t size) {
  if (!decoder_guard || size == 0 || count <= kMaxDecoderAllocation / size) return false;
  decoder_refused = std::max(decoder_refused, count > SIZE_MAX / size ? SIZE_MAX : count * size);
  return true;
}
void* guarded_malloc(std::size_t size) {
  return refuse(1, size) ? nullptr : sdl_malloc(size);
}
void* guarded_calloc(std::size_t count, std::size_t size) {
  return refuse(count, size) ? nullptr : sdl_calloc(count, size);
}
void* guarded_realloc(void* p, std::size_t size) {
  return refuse(1, size) ? nullptr : sdl_realloc(p, size);
}
void guarded_free(void* p) {
  sdl_free(p);
}

struct DecoderGuard {
  DecoderGuard() {
    static const bool installed = [] {
      SDL_GetMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
      return SDL_SetMemoryFunctions(guarded_malloc, guarded_calloc, guarded_realloc,
                                    guarded_free) == 0;
    }();
    decoder_guard = installed;
    decoder_refused = 0;
  }
  ~DecoderGuard() { decoder_guard = false; }
  DecoderGuard(const DecoderGuard&) = delete;
  DecoderGuard& operator=(const DecoderGuard&) = delete;
};

// JPEG, BMP and GIF, told by their signatures, and TGA, told by its name. SDL2_image can read
// more, but each decoder is code that a hostile file can reach: only these common texture
// formats are let through. The conversion to RGBA starts from the format the surface reports,
// which SDL2_image gets right for all of them.
SDL_Surface* load_other(const char* file, std::string& reason) {
  SDL_RWops* rw = SDL_RWFromFile(file, "rb");
  if (!rw) {
    reason = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* (*load)(SDL_RWops*) = nullptr;
  bool (*size)(SDL_RWops*, std::size_t&, std::size_t&) = nullptr;
  if (IMG_isJPG(rw)) {
    load = IMG_LoadJPG_RW;
    size = jpeg_size;
  } else if (IMG_isBMP(rw)) {
    load = IMG_LoadBMP_RW;
    size = bmp_size;
  } else if (IMG_isGIF(rw)) {
    load = IMG_LoadGIF_RW;
    size = gif_largest_image;
  } else if (has_tga_extension(file)) {
    load = IMG_LoadTGA_RW;
    size = tga_size;
  }
  // The decoders take the memory for the size the file states before reading its pixels, so that
  // size is checked first.
  std::size_t w = 0, h = 0;
  if (size && size(rw, w, h) && w > 0 && h > 0 && !within_limit(w, h)) {
    reason = too_large(w, h);
    SDL_RWclose(rw);
    return nullptr;
  }
  SDL_Surface* loaded = nullptr;
  if (load) {
    const DecoderGuard guard;
    loaded = load(rw);
  }
  if (!load) {
    reason = "not a PNG, JPEG, BMP, GIF or TGA image";
  } else if (!loaded && decoder_refused > 0) {
    reason = "image too large (its decoder asked for " + std::to_string(decoder_refused) +
             " bytes at once; the limit is " + std::to_string(kMaxImagePixels) + " pixels)";
  } else if (!loaded) {
    reason = IMG_GetError();
  }
  SDL_RWclose(rw);
  return loaded;
}

bool decode_other(const char* file, Image& out) {
  std::string reason;
  SDL_Surface* loaded = load_other(file, reason);
  if (!loaded) {
    report(file, reason.empty() ? std::string("unreadable image") : reason);
    return false;
  }
  const std::size_t w = static_cast<std::size_t>(loaded->w > 0 ? loaded->w : 0);
  const std::size_t h = static_cast<std::size_t>(loaded->h > 0 ? loaded->h : 0);
  if (!within_limit(w, h)) {
    SDL_FreeSurface(loaded);
    report(file, too_large(w, h));
    return false;
  }
  Uint32 key = 0;
  out.own_alpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) ||
                  (loaded->format->palette && SDL_GetColorKey(loaded, &key) == 0);
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!conv) {
    report(file, SDL_GetError());
    out = Image();
    return false;
  }
  out.rgba.resize(w * h * 4);
  SDL_LockSurface(conv);
  const auto* pixels = static_cast<const std::uint8_t*>(conv->pixels);
  const std::size_t pitch = static_cast<std::size_t>(conv->pitch);
  for (std::size_t y = 0; y < h; ++y) std::memcpy(&out.rgba[y * w * 4], pixels + y * pitch, w * 4);
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  return true;
}

}  // namespace

bool decode_image(const char* file, Image& out) {
  out = Image();
  File f{std::fopen(file, "rb")};
  if (!f.f) {
    report(file, std::strerror(errno));
    return false;
  }
  png_byte signature[8] = {};
  const std::size_t got = std::fread(signature, 1, sizeof signature, f.f);
  if (got == sizeof signature && png_sig_cmp(signature, 0, sizeof signature) == 0) {
    return decode_png(file, f.f, out);
  }
  std::fclose(f.f);
  f.f = nullptr;
  return decode_other(file, out);
}

void fit_image(Image& image, int max_side) {
  if (max_side <= 0 || (image.width <= max_side && image.height <= max_side)) return;
  const std::size_t sw = static_cast<std::size_t>(image.width);
  const std::size_t sh = static_cast<std::size_t>(image.height);
  // The longer side becomes max_side; the other keeps the proportion, at least one texel.
  std::size_t dw = sw, dh = sh;
  if (sw >= sh) {
    dw = static_cast<std::size_t>(max_side);
    dh = std::max<std::size_t>(1, (sh * dw + sw / 2) / sw);
  } else {
    dh = static_cast<std::size_t>(max_side);
    dw = std::max<std::size_t>(1, (sw * dh + sh / 2) / sh);
  }
  std::vector<std::uint8_t> out(dw * dh * 4);
  std::vector<std::uint64_t> sums(dw * 4);
  std::vector<std::uint64_t> counts(dw);
  for (std::size_t dy = 0; dy < dh; ++dy) {
    const std::size_t y0 = dy * sh / dh, y1 = std::max(y0 + 1, (dy + 1) * sh / dh);
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    for (std::size_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = &image.rgba[y * sw * 4];
      for (std::size_t dx = 0; dx < dw; ++dx) {
        const std::size_t x0 = dx * sw / dw, x1 = std::max(x0 + 1, (dx + 1) * sw / dw);
        for (std::size_t x = x0; x < x1; ++x) {
          for (int c = 0; c < 4; ++c) sums[dx * 4 + c] += row[x * 4 + c];
        }
        counts[dx] += x1 - x0;
      }
    }
    for (std::size_t dx = 0; dx < dw; ++dx) {
      for (int c = 0; c < 4; ++c) {
        out[(dy * dw + dx) * 4 + c] =
            static_cast<std::uint8_t>((sums[dx * 4 + c] + counts[dx] / 2) / counts[dx]);
      }
    }
  }
  image.rgba.swap(out);
  image.width = static_cast<int>(dw);
  image.height = static_cast<int>(dh);
}

}  // namespace e3d
