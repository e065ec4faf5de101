/* hostile_files.cpp — builds the hostile files byte by byte (BMP, TGA, PNG chunks with zlib's
   CRC and deflate) or through libjpeg's own encoder (progressive scan scripts, arithmetic
   coding), so each is what a real tool could write. */
#include "hostile_files.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <jpeglib.h>

namespace hostile {
namespace {

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
void Put32Big(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

void PngChunk(std::string& png, const char* type, const std::string& data) {
  Put32Big(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  Put32Big(png, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// `bytes` zero bytes deflated as a zlib stream, made a megabyte at a time.
std::string DeflatedZeros(std::size_t bytes) {
  constexpr std::size_t kStep = 1 << 20;
  std::string out;
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::vector<unsigned char> zeros(kStep, 0), buffer(kStep);
  std::size_t left = bytes;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t n = left < kStep ? left : kStep;
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Encodes a flat grey side x side image with libjpeg, after `setup` has set its options.
template <typename Setup>
std::string Jpeg(int side, Setup setup) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &data, &size);
  c.image_width = c.image_height = static_cast<JDIMENSION>(side);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  setup(c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(side), 128);
  JSAMPROW rows[] = {row.data()};
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, rows, 1);
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(data), size);
  jpeg_destroy_compress(&c);
  std::free(data);
  return out;
}

}  // namespace

std::string CoreBmpStatingHugeSize() {
  std::string b = "BM";
  Put32(b, 26);  // file size
  Put32(b, 0);
  Put32(b, 26);  // pixels at
  Put32(b, 12);  // the old header
  Put16(b, 65535);
  Put16(b, 8191);
  Put16(b, 1);   // planes
  Put16(b, 24);  // bits a pixel
  return b;
}

std::string BmpCutInItsHeader() {
  std::string b = "BM";
  Put32(b, 33);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, 3);
  Put32(b, 16711682);
  Put16(b, 1);
  Put16(b, 1);  // one bit a pixel
  b += std::string(33 - b.size(), '\0');
  return b;
}

std::string BmpWithPixelsInItsHeader() {
  std::string b = "BM";
  Put32(b, 62);
  Put32(b, 0);
  Put32(b, 0);   // pixels at byte 0
  Put32(b, 40);  // the usual header
  Put32(b, 2);
  Put32(b, 1);
  Put16(b, 1);
  Put16(b, 4);  // four bits a pixel: a palette
  b += std::string(54 - b.size(), '\0');
  b += std::string("\x12\0\0\0\0\0\0\0", 8);
  return b;
}

std::string PngWithCompressedText(std::size_t text_bytes, bool international) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32Big(ihdr, 1);
  Put32Big(ihdr, 1);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  PngChunk(png, "IHDR", ihdr);
  // keyword, then: zTXt method; iTXt flag, method, language, translated keyword
  const std::string head =
      international ? std::string("Comment\0\x01\x00\0\0", 12) : std::string("Comment\0\x00", 9);
  constexpr std::size_t kChunkText = 4u << 20;
  const std::string chunk = head + DeflatedZeros(std::min(text_bytes, kChunkText));
  for (std::size_t done = 0; done < text_bytes; done += kChunkText) {
    PngChunk(png, international ? "iTXt" : "zTXt", chunk);
  }
  const std::string pixel("\0\xff\x00\x00", 4);  // filter byte, red
  uLongf packed_size = compressBound(pixel.size());
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
           reinterpret_cast<const Bytef*>(pixel.data()), pixel.size());
  packed.resize(packed_size);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", "");
  return png;
}

std::string JpegOfManyScans(int side, int repeats) {
  // DC, then every AC coefficient on its own, each refined bit by bit from the coarsest
  // approximation libjpeg allows: a valid script of 11 + 63 x 11 scans.
  constexpr int kCoarsest = 10;
  static std::vector<jpeg_scan_info> script;
  script.clear();
  auto add = [](int ss, int se, int ah, int al) {
    jpeg_scan_info s{};
    s.comps_in_scan = 1;
    s.component_index[0] = 0;
    s.Ss = ss, s.Se = se, s.Ah = ah, s.Al = al;
    script.push_back(s);
  };
  for (int k = 0; k < 64; ++k) {
    add(k, k, 0, kCoarsest);
    for (int al = kCoarsest - 1; al >= 0; --al) add(k, k, al + 1, al);
  }
  std::string jpeg = Jpeg(side, [](jpeg_compress_struct& c) {
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  });
  // The last scan runs from its start-of-scan marker up to the end-of-image marker.
  const std::size_t last = jpeg.rfind("\xFF\xDA");
  const std::size_t end = jpeg.size() - 2;
  const std::string scan = jpeg.substr(last, end - last);
  std::string more;
  for (int i = 0; i < repeats; ++i) more += scan;
  jpeg.insert(end, more);
  return jpeg;
}

std::string ArithmeticJpeg(int side) {
  return Jpeg(side, [](jpeg_compress_struct& c) { c.arith_code = TRUE; });
}

std::string CutRunLengthTga(int side, double keep, int run) {
  constexpr int kRunLengthTrueColour = 10;
  std::string t(18, '\0');
  t[2] = kRunLengthTrueColour;
  t[12] = static_cast<char>(side & 0xFF), t[13] = static_cast<char>(side >> 8);
  t[14] = static_cast<char>(side & 0xFF), t[15] = static_cast<char>(side >> 8);
  t[16] = 32;
  t[17] = 8;  // eight alpha bits
  const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  for (std::size_t done = 0; done < pixels; done += static_cast<std::size_t>(run)) {
    t += static_cast<char>(0x80 | (run - 1));  // a run of `run` pixels
    t += std::string("\x20\x40\x80\xff", 4);   // one BGRA pixel
  }
  t.resize(static_cast<std::size_t>(static_cast<double>(t.size()) * keep));
  return t;
}

std::string ObjOfOneFace(int corners) {
  std::string obj;
  char line[64];
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * M_PI * i / corners;
    std::snprintf(line, sizeof line, "v %.6f %.6f 0\n", std::cos(a), std::sin(a));
    obj += line;
  }
  obj += "f";
  for (int i = 1; i <= corners; ++i) {
    obj += ' ';
    obj += std::to_string(i);
  }
  obj += "\n";
  return obj;
}

std::string ObjOfRepeatedTriangles(std::size_t bytes) {
  std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  obj.reserve(bytes + 8);
  while (obj.size() < bytes) obj += "f 1 2 3\n";
  return obj;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace hostile
