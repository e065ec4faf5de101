// game_frame_bench — the whole sky demo at 1024x768, measured from outside: the demo runs
// unchanged with the sky_probe preloaded, which times N frames of the demo and then N frames of a
// bare clear-and-swap loop in the same window, so the figure is a ratio within one run. Start-up
// is a ratio too: the time from start to the first presented frame of the demo against that of
// startup_floor (the same window, one overlay frame), the two run alternately several times, the
// medians compared. Also reported: peak memory. With --also PROGRAM another build of the demo
// takes its turn in every round too (the three rotate which goes first), so that two builds'
// start-ups are compared in one run against the same floor.
// Usage: game_frame_bench [--frames N] [--rounds R] [--also PROGRAM]   (--benchmark_min_time=...
//        runs a short smoke pass)
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long kFrames = 300, kSmokeFrames = 20;
constexpr int kRounds = 9, kSmokeRounds = 1;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Run {
  bool exited_ok = false;
  double start = 0;  // CLOCK_MONOTONIC seconds just before the fork
  rusage usage{};
  std::map<std::string, double> figures;  // the probe's "bench" figures
};

// Runs `program` with the probe preloaded, which ends it after `frames` frames (timing them) or
// lets it end by itself if it presents fewer.
Run RunUnderProbe(const char* program, long frames) {
  Run run;
  char logPath[] = "/tmp/game_frame_bench.XXXXXX";
  const int fd = mkstemp(logPath);
  if (fd < 0) {
    std::perror("game_frame_bench: mkstemp");
    return run;
  }
  close(fd);
  run.start = Now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("LD_PRELOAD", SKY_PROBE_PATH, 1);
    setenv("SKY_PROBE_LOG", logPath, 1);
    setenv("SKY_PROBE_FRAMES", std::to_string(frames).c_str(), 1);
    // In the sanitizer build the probe is loaded ahead of the sanitizer runtime; harmless here.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1);
    execl(program, program, static_cast<char*>(nullptr));
    std::perror("game_frame_bench: exec");
    _exit(127);
  }
  int status = 0;
  wait4(child, &status, 0, &run.usage);
  run.exited_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream log(logPath);
  for (std::string line; std::getline(log, line);) {
    std::istringstream words(line);
    std::string tag, key;
    double value;
    words >> tag;
    if (tag != "bench") continue;
    while (words >> key >> value) run.figures[key] = value;
  }
  std::remove(logPath);
  return run;
}

// Milliseconds from the fork to the first presented frame; negative if there was none.
double FirstFrameMs(const Run& run) {
  const auto it = run.figures.find("first_swap_monotonic");
  if (!run.exited_ok || it == run.figures.end()) return -1;
  return (it->second - run.start) * 1000.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = kFrames;
  int rounds = kRounds;
  const char* also = nullptr;  // --also PROGRAM: a second demo timed in the same rounds
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0) {
      frames = kSmokeFrames;
      rounds = kSmokeRounds;
    }
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atol(argv[++i]);
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--also") == 0 && i + 1 < argc) also = argv[++i];
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "game_frame_bench: needs an X display (run it under xvfb-run)\n");
    return 1;
  }

  // Start-up first, each round the demo and the floor (and the other demo) one after the other,
  // which goes first rotating, so that all see the same load on a shared machine.
  std::vector<double> demoMs, floorMs, ratios, alsoMs, alsoRatios;
  const int programs = also ? 3 : 2;
  for (int r = 0; r < rounds; ++r) {
    double demo = 0, floor = 0, other = 0;
    for (int k = 0; k < programs; ++k) {
      const int which = (k + r) % programs;
      if (which == 0) {
        demo = FirstFrameMs(RunUnderProbe(SKY_GAME_PATH, 1));
      } else if (which == 1) {
        floor = FirstFrameMs(RunUnderProbe(SKY_FLOOR_PATH, 1));
      } else {
        other = FirstFrameMs(RunUnderProbe(also, 1));
      }
    }
    if (demo < 0 || floor < 0 || other < 0) {
      std::fprintf(stderr, "game_frame_bench: %s presented no frame\n",
                   demo < 0    ? "the demo"
                   : floor < 0 ? "the start-up floor"
                               : also);
      return 1;
    }
    demoMs.push_back(demo);
    floorMs.push_back(floor);
    ratios.push_back(demo / floor);
    if (also) {
      alsoMs.push_back(other);
      alsoRatios.push_back(other / floor);
    }
  }

  const Run run = RunUnderProbe(SKY_GAME_PATH, frames);
  if (!run.exited_ok || run.figures.count("bare_seconds") == 0) {
    std::fprintf(stderr, "game_frame_bench: the demo did not finish its %ld frames\n", frames);
    return 1;
  }
  const double demoFps = run.figures.at("demo_frames") / run.figures.at("demo_seconds");
  const double bareFps = run.figures.at("bare_frames") / run.figures.at("bare_seconds");
  std::printf("sky demo, 1024x768, %ld frames each\n", frames);
  std::printf("  demo frames per second         %8.1f\n", demoFps);
  std::printf("  bare clear-and-swap per second %8.1f\n", bareFps);
  std::printf("  demo / bare                    %8.3f\n", demoFps / bareFps);
  std::printf("start to first frame, median of %d rounds (ms)\n", rounds);
  std::printf("  demo                           %8.1f\n", Median(demoMs));
  std::printf("  floor (window, one overlay)    %8.1f\n", Median(floorMs));
  std::printf("  demo / floor                   %8.3f  (median of each round's: %.3f)\n",
              Median(demoMs) / Median(floorMs), Median(ratios));
  // On a shared machine the fastest start of each is the one least held up by other work.
  const double fastestFloor = *std::min_element(floorMs.begin(), floorMs.end());
  std::printf("  fastest: demo %.1f, floor %.1f, demo / floor %.3f\n",
              *std::min_element(demoMs.begin(), demoMs.end()), fastestFloor,
              *std::min_element(demoMs.begin(), demoMs.end()) / fastestFloor);
  if (also) {
    std::printf("  %s\n", also);
    std::printf("    fastest start / fastest floor  %8.3f\n",
                *std::min_element(alsoMs.begin(), alsoMs.end()) / fastestFloor);
    std::printf("    start to first frame           %8.1f\n", Median(alsoMs));
    std::printf("    / floor                        %8.3f  (median of each round's: %.3f)\n",
                Median(alsoMs) / Median(floorMs), Median(alsoRatios));
  }
  std::printf("  peak resident memory (MiB)     %8.1f\n", run.usage.ru_maxrss / 1024.0);
  return 0;
}
