/* hostile_load_bench.cpp — what small hostile files cost LoadTexture and LoadMesh, against the
   cost of reading the same bytes in the same run: time, and peak memory as a multiple of the
   file. Each load runs in a child process of its own (peak memory is per process), stopped after
   a time limit; and FreeTexture one by one against creating the same textures. Run against
   another build of the engine with LD_LIBRARY_PATH for a before/after pair. --full uses the sizes
   of the reports (a 128 MiB mesh file among them); the default is brief. Case names given on the
   command line (e.g. ztxt.png) run those alone. */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine3d.h"
#include "hostile_files.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr unsigned kTimeLimitSeconds = 120;  // a load still going then is stopped and reported

double Now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

struct Outcome {
  bool finished = false;
  double seconds = 0;  // what the child measured, or the wall time until it was stopped
  double peak_mib = 0;
  int result = 0;  // 1: the load gave a handle
};

// Runs work() in a child process and reports its time and peak resident memory.
Outcome InChild(const std::function<int(double&)>& work) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::abort();
  const double start = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    alarm(kTimeLimitSeconds);
    SetErrorHandler([](const char*, void*) {}, nullptr);  // the lines are not what is measured
    double seconds = 0;
    const int result = work(seconds);
    const double sent[2] = {seconds, static_cast<double>(result)};
    if (write(pipe_fds[1], sent, sizeof sent) != sizeof sent) _exit(2);
    _exit(0);
  }
  close(pipe_fds[1]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Outcome o;
  double got[2] = {0, 0};
  o.finished = WIFEXITED(status) && read(pipe_fds[0], got, sizeof got) == sizeof got;
  close(pipe_fds[0]);
  o.seconds = o.finished ? got[0] : Now() - start;
  o.result = static_cast<int>(got[1]);
  o.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return o;
}

std::string Temp(const char* name) {
  static const std::string folder = [] {
    char made[] = "/tmp/hostile-bench-XXXXXX";
    if (!mkdtemp(made)) std::abort();
    return std::string(made);
  }();
  return folder + "/" + name;
}

struct Case {
  const char* name;  // its file name; .obj files load as meshes
  std::function<std::string()> bytes;
};

void Measure(const Case& c) {
  const std::string path = Temp(c.name);
  std::size_t size = 0;
  {
    const std::string bytes = c.bytes();
    size = bytes.size();
    hostile::WriteFile(path, bytes);
  }  // freed before the children are made
  const bool mesh = std::strstr(c.name, ".obj") != nullptr;
  const Outcome base = InChild([&](double& s) {
    const double t = Now();
    std::ifstream in(path, std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    s = Now() - t;
    return all.size() == size ? 1 : 0;
  });
  const Outcome load = InChild([&](double& s) {
    const double t = Now();
    const bool made = mesh ? LoadMesh(path.c_str(), nullptr) != nullptr
                           : LoadTexture(path.c_str(), E3D_TEXTURE_COLOR) != nullptr;
    s = Now() - t;
    return made ? 1 : 0;
  });
  const double file_mib = static_cast<double>(size) / kMiB;
  std::printf(
      "%-22s %10.1f KiB  %s %9.3f s (%7.0fx reading it)  peak %8.1f MiB (+%.1f MiB, %.1fx the "
      "file)  %s\n",
      c.name, static_cast<double>(size) / 1024.0, load.finished ? "  " : "> ", load.seconds,
      load.seconds / std::max(base.seconds, 1e-6), load.peak_mib, load.peak_mib - base.peak_mib,
      (load.peak_mib - base.peak_mib) / std::max(file_mib, 1e-6),
      !load.finished ? "stopped"
      : load.result  ? "loaded"
                     : "refused");
  std::fflush(stdout);
  unlink(path.c_str());
}

// FreeTexture one by one, in creation order, against creating them.
void MeasureFreeing(int count) {
  const Outcome o = InChild([count](double& s) {
    const unsigned char texel[4] = {1, 2, 3, 255};
    std::vector<Texture> all;
    const double t0 = Now();
    for (int i = 0; i < count; ++i) all.push_back(CreateTexture(texel, 1, 1, E3D_TEXTURE_COLOR));
    const double t1 = Now();
    for (Texture t : all) FreeTexture(t);
    s = Now() - t1;
    return static_cast<int>((s / std::max(t1 - t0, 1e-9)) * 1000);  // the ratio, in thousandths
  });
  std::printf("FreeTexture x %-8d     %9.4f s (%.2fx creating them)\n", count, o.seconds,
              o.result / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  bool full = false;
  std::vector<std::string> only;  // case names given on the command line; none: every case
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      full = true;
    } else if (argv[i][0] != '-') {
      only.emplace_back(argv[i]);
    }
  }
  const std::size_t text = full ? std::size_t{768} << 20 : std::size_t{16} << 20;
  const int scan_side = full ? 1024 : 256;
  const int big_side = full ? 8192 : 1024;
  const int rle_side = full ? 4096 : 1024;
  const int corners = full ? 200000 : 20000;
  const std::size_t mesh_bytes = full ? std::size_t{128} << 20 : std::size_t{4} << 20;
  const Case cases[] = {
      {"core-header.bmp", [] { return hostile::CoreBmpStatingHugeSize(); }},
      {"cut-header.bmp", [] { return hostile::BmpCutInItsHeader(); }},
      {"ztxt.png", [text] { return hostile::PngWithCompressedText(text, false); }},
      {"itxt.png", [text] { return hostile::PngWithCompressedText(text, true); }},
      {"many-scans.jpg",
       [scan_side, full] { return hostile::JpegOfManyScans(scan_side, full ? 10000 : 1000); }},
      {"arithmetic.jpg", [big_side] { return hostile::ArithmeticJpeg(big_side); }},
      {"cut-rle.tga", [rle_side] { return hostile::CutRunLengthTga(rle_side / 4, 0.1, 4); }},
      {"cut-long-runs.tga", [rle_side] { return hostile::CutRunLengthTga(rle_side, 0.45); }},
      {"one-face.obj", [corners] { return hostile::ObjOfOneFace(corners); }},
      {"triangles.obj", [mesh_bytes] { return hostile::ObjOfRepeatedTriangles(mesh_bytes); }},
  };
  std::printf("hostile files (%s sizes; a load still going after %u s is stopped)\n",
              full ? "full" : "brief", kTimeLimitSeconds);
  for (const Case& c : cases) {
    if (only.empty() || std::find(only.begin(), only.end(), c.name) != only.end()) Measure(c);
  }
  if (only.empty()) MeasureFreeing(full ? 40000 : 4000);
  return 0;
}
