/* hostile_files.h — small files that state far more than they hold, made on the spot for the
   tests and the benchmarks (none is kept in the tree): image headers stating huge sizes, a PNG
   whose text inflates to hundreds of megabytes, JPEGs of hundreds of scans or arithmetic coding,
   a run-length TGA cut short, and OBJ files of one huge face or of very many triangles. */
#ifndef SKY_TESTS_HOSTILE_FILES_H
#define SKY_TESTS_HOSTILE_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace hostile {

// A BMP of the old 12-byte header and no pixels, stating 65535 x 8191 (26 bytes).
std::string CoreBmpStatingHugeSize();
// A BMP whose 40-byte header is cut at 33 bytes, stating 3 x 16,711,682.
std::string BmpCutInItsHeader();
// A 4-bit 2 x 1 BMP whose pixel data is said to start inside its own header, so that its palette
// would have fewer than no entries.
std::string BmpWithPixelsInItsHeader();
// A 1 x 1 PNG with compressed text chunks (zTXt, or iTXt when `international`) that inflate to
// `text_bytes` bytes in all, 4 MiB a chunk: each within what a reader allows one chunk, together
// hundreds of megabytes for a reader that keeps them.
std::string PngWithCompressedText(std::size_t text_bytes, bool international);
// A grey side x side progressive JPEG of several hundred scans, nearly all of them empty, its last
// scan then repeated `repeats` times more (a refinement that changes nothing, a few bytes each).
std::string JpegOfManyScans(int side, int repeats = 0);
// A grey side x side JPEG with arithmetic coding.
std::string ArithmeticJpeg(int side);
// A side x side 32-bit run-length TGA of runs of `run` pixels (1..128), cut to `keep` (0..1) of
// its length.
std::string CutRunLengthTga(int side, double keep, int run = 128);
// An OBJ file of one polygon of `corners` corners on a circle.
std::string ObjOfOneFace(int corners);
// An OBJ file of one triangle's vertices and `f 1 2 3` lines, about `bytes` long.
std::string ObjOfRepeatedTriangles(std::size_t bytes);

// Writes bytes to path; false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace hostile

#endif
