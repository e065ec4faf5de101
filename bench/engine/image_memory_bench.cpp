/* image_memory_bench.cpp — the peak memory LoadTexture takes for an image, as a multiple of its
   RGBA size: valid PNG, JPEG and BMP images, and tiny files whose headers state huge pictures.
   Each load runs in a fresh child process (this program again) that quotes the growth of its peak
   resident size across the one call, with no GL context (pixels kept for later) and with one
   (pixels uploaded, the driver's copy included). Run against another build of the engine with
   LD_LIBRARY_PATH for a before/after pair. --full uses 8192 x 8192 images; the default is brief. */
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t without including them
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine3d.h"
#include "gl_window.h"

namespace {

constexpr int kFullSide = 8192;
constexpr int kBriefSide = 1024;
constexpr int kJpegQuality = 90;
constexpr double kMiB = 1024.0 * 1024.0;

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A smooth picture with some detail, so that no format compresses it to nothing.
std::uint8_t Sample(int x, int y, int c) {
  return static_cast<std::uint8_t>((x * (c + 1) + y * (3 - c) + ((x ^ y) & 15)) & 255);
}

std::string WritePng(const std::string& path, int w, int h, bool header_only) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (header_only) {  // an empty first data chunk, as a file cut short would have
    png_write_flush(png);
    static const png_byte kEmptyIdat[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    std::fwrite(kEmptyIdat, 1, sizeof kEmptyIdat, f);
  } else {
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 4; ++c) row[x * 4 + c] = c == 3 ? 255 : Sample(x, y, c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return path;
}

std::string WriteJpeg(const std::string& path, int w, int h) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = Sample(x, y, c);
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(f);
  return path;
}

void Put(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 255));
}

std::string WriteBmp(const std::string& path, int w, int h) {
  constexpr std::uint32_t kHeaders = 14 + 40;
  const std::uint32_t pixels = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4;
  std::ofstream out(path, std::ios::binary);
  out.put('B');
  out.put('M');
  Put(out, kHeaders + pixels, 4);
  Put(out, 0, 4);
  Put(out, kHeaders, 4);
  Put(out, 40, 4);
  Put(out, static_cast<std::uint32_t>(w), 4);
  Put(out, static_cast<std::uint32_t>(h), 4);
  Put(out, 1, 2);
  Put(out, 32, 2);
  for (int i = 0; i < 6; ++i) Put(out, 0, 4);
  std::vector<char> row(static_cast<std::size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 4 + c] = static_cast<char>(Sample(x, y, 2 - c));
      row[x * 4 + 3] = static_cast<char>(255);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return path;
}

// A GIF of 35 bytes stating 640 x 61440 pixels, with one pixel of data.
std::string WriteTinyGif(const std::string& path) {
  const unsigned char gif[] = {'G',  'I',  'F',  '8',  '9', 'a', 0x80, 0x02, 0x00, 0xF0, 0x80, 0,
                               0,    0,    0,    0,    255, 255, 255,  ',',  0,    0,    0,    0,
                               0x80, 0x02, 0x00, 0xF0, 0,   2,   2,    0x4C, 0x01, 0,    ';'};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);
  return path;
}

// The child: one LoadTexture, with or without a GL context; prints the growth of the peak.
int Measure(const char* file, bool with_gl) {
  if (with_gl) {
    std::string error;
    if (!OpenGlWindow(64, 64, &error)) {
      std::printf("no-window\n");
      return 0;
    }
    Graphics3D(64, 64, 32, 0, 60);
  }
  const long before = PeakKib();
  Texture t = LoadTexture(file, E3D_TEXTURE_COLOR);
  if (with_gl) glFinish();
  const long after = PeakKib();
  std::printf("%s %ld\n", t ? "loaded" : "refused", after - before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) {
    return Measure(argv[2], std::strcmp(argv[3], "gl") == 0);
  }
  const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
  const int side = full ? kFullSide : kBriefSide;
  const std::string dir = "/tmp/image_memory_bench_" + std::to_string(getpid()) + "_";
  const double rgba_mib = static_cast<double>(side) * side * 4 / kMiB;
  struct Case {
    std::string name, path;
    double rgba_mib;  // the RGBA size of the image it states
  };
  const Case cases[] = {
      {"png", WritePng(dir + "valid.png", side, side, false), rgba_mib},
      {"jpeg", WriteJpeg(dir + "valid.jpg", side, side), rgba_mib},
      {"bmp", WriteBmp(dir + "valid.bmp", side, side), rgba_mib},
      {"png 1x67108864 header", WritePng(dir + "thin.png", 1, 67108864, true), 256.0},
      {"gif 640x61440, 35 bytes", WriteTinyGif(dir + "tall.gif"), 640.0 * 61440 * 4 / kMiB},
  };
  std::printf("%-26s %12s %-5s %-8s %10s %10s\n", "image", "file bytes", "GL", "result", "peak MiB",
              "x RGBA");
  for (const Case& c : cases) {
    std::ifstream in(c.path, std::ios::binary | std::ios::ate);
    const long long bytes = static_cast<long long>(in.tellg());
    for (const char* mode : {"none", "gl"}) {
      const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --measure '" +
                                  c.path + "' " + mode + " 2>/dev/null";
      std::FILE* child = popen(command.c_str(), "r");
      char result[32] = "";
      long kib = 0;
      if (!child || std::fscanf(child, "%31s %ld", result, &kib) < 1) std::strcpy(result, "?");
      if (child) pclose(child);
      std::printf("%-26s %12lld %-5s %-8s %10.1f %10.2f\n", c.name.c_str(), bytes, mode, result,
                  static_cast<double>(kib) / 1024.0,
                  static_cast<double>(kib) / 1024.0 / c.rgba_mib);
      std::fflush(stdout);
    }
    std::remove(c.path.c_str());
  }
  return 0;
}
