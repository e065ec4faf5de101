#!/usr/bin/env bash
# install_test.sh — the engine as an outside program meets it, on a real X display (ctest runs it
# under Xvfb).
#   install_test.sh example KEEP_LOADED_LIBRARY PROGRAM
#       runs the spinning-globe example and checks its picture: a black background, a lit and
#       textured globe in the middle, the yellow sprite at the upper right; Escape ends it with 0.
#   install_test.sh install KEEP_LOADED_LIBRARY BUILD_DIR SOURCE_DIR WORK_DIR [EXTRA_CFLAGS]
#       installs BUILD_DIR into WORK_DIR/prefix, builds the example from outside against it both
#       ways (pkg-config, and CMake's find_package), checks each as above, builds and runs a
#       program on the installed support library both ways, and starts the installed demo from /
#       to see it find its images and end on Escape with 0.
# Every program runs with KEEP_LOADED_LIBRARY preloaded (see keep_loaded.c).
set -uo pipefail
mode=${1:-} keep_loaded=${2:-}
shift 2 2>/dev/null
# The preloaded library comes ahead of the sanitizer runtime in the ASan build; harmless here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
# No display must fail at once: SDL would otherwise fall back on an invisible offscreen window.
export SDL_VIDEODRIVER=x11

fail() {
  echo "FAIL: $*"
  [ -s "${err:-/dev/null}" ] && { echo "--- stderr"; cat "$err"; }
  exit 1
}

scratch=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
err=$scratch/err

# start WINDOW_TITLE COMMAND...: starts the command and waits for its window (at most 20 s).
start() {
  local title=$1
  shift
  LD_PRELOAD=$keep_loaded "$@" >"$scratch/out" 2>"$err" &
  pid=$!
  win=""
  for _ in $(seq 1 400); do
    win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$win" ] || fail "no window titled \"$title\" appeared from $*"
}

# escape_and_expect_zero: Escape, then the program must end by itself with status 0.
escape_and_expect_zero() {
  # The program may close its window between the key going down and up; that is no error.
  xdotool key --window "$win" Escape 2>/dev/null
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end on Escape"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "Escape ended the program with status $status, not 0"
}

# rgb PICTURE X Y: the pixel's red, green and blue, 0..1
rgb() { convert "$1" -format "%[fx:p{$2,$3}.r] %[fx:p{$2,$3}.g] %[fx:p{$2,$3}.b]" info:; }
# region PICTURE WxH+X+Y: mean brightness and standard deviation of a region, 0..1
region() { convert "$1" -crop "$2" +repage -colorspace gray -format "%[fx:mean] %[fx:standard_deviation]" info:; }
check() { awk "BEGIN { exit !($1) }"; }

# check_globe PROGRAM: the example's picture, then Escape.
check_globe() {
  start "Spinning globe" "$1"
  sleep 1
  local shot=$scratch/globe.png r g b mean sd
  import -window "$win" "$shot" || fail "could not capture the window of $1"
  read -r r g b < <(rgb "$shot" 4 4)
  check "$r + $g + $b < 0.05" || fail "$1: the background is not black ($r $g $b)"
  read -r r g b < <(rgb "$shot" 490 144)
  check "$r > 0.8 && $g > 0.6 && $b < 0.4" || fail "$1: no yellow sprite at (490, 144) ($r $g $b)"
  read -r mean sd < <(region "$shot" 120x120+260+180)
  check "$mean > 0.15 && $sd > 0.05" || fail "$1: no lit, textured globe (mean $mean, deviation $sd)"
  escape_and_expect_zero
  [ ! -s "$err" ] || fail "$1 wrote to stderr"
}

case $mode in
example)
  check_globe "$1"
  ;;

install)
  build=$1 source=$2 work=$3 cflags=${4:-}
  rm -rf "$work"
  mkdir -p "$work"
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
  libdir=$(dirname "$(find "$prefix" -name 'libengine3d.so' | head -n 1)")
  [ -n "$libdir" ] || fail "no libengine3d.so installed"
  for f in "$prefix/include/engine3d.h" "$libdir/pkgconfig/engine3d.pc" \
      "$libdir/cmake/engine3d/engine3dConfig.cmake" "$libdir/cmake/engine3d/engine3dConfigVersion.cmake"; do
    [ -f "$f" ] || fail "not installed: $f"
  done
  soname=$(readelf -d "$libdir/libengine3d.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [[ $soname =~ ^libengine3d\.so\.[0-9]+$ ]] || fail "libengine3d.so has no versioned SONAME ('$soname')"
  [ -L "$libdir/libengine3d.so" ] && [ -L "$libdir/$soname" ] ||
    fail "libengine3d.so and $soname are not links to the versioned file"

  # pkg-config, as a Makefile would use it.
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  # shellcheck disable=SC2046,SC2086
  cc -std=gnu11 -Wall -Wextra -Werror $cflags -o "$work/globe_pkgconfig" "$source/examples/spinning_globe.c" \
    $(pkg-config --cflags --libs engine3d sdl2) -Wl,-rpath,"$libdir" >"$work/cc.log" 2>&1 ||
    { cat "$work/cc.log"; fail "the example does not build with pkg-config"; }

  # find_package, as a CMake project would.
  mkdir -p "$work/outside"
  cp "$source/examples/spinning_globe.c" "$source/tests/install/support_user.cpp" "$work/outside/"
  cat >"$work/outside/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(outside C)
find_package(engine3d 1 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(globe_cmake spinning_globe.c)
target_link_libraries(globe_cmake PRIVATE engine3d::engine3d PkgConfig::SDL2)
enable_language(CXX)
add_executable(support_cmake support_user.cpp)
target_compile_features(support_cmake PRIVATE cxx_std_20)
target_link_libraries(support_cmake PRIVATE engine3d::support)
CMAKE
  (cmake -S "$work/outside" -B "$work/outside/build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" &&
    cmake --build "$work/outside/build") >"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; fail "the example does not build with find_package(engine3d)"; }

  check_globe "$work/globe_pkgconfig"
  check_globe "$work/outside/build/globe_cmake"

  # The support library from the install, both ways.
  for f in "$prefix/include/sky_support/crosstest.h" "$prefix/include/sky_support/project.h" \
      "$libdir/libsky_support.a" "$libdir/pkgconfig/sky_support.pc"; do
    [ -f "$f" ] || fail "not installed: $f"
  done
  # shellcheck disable=SC2046,SC2086
  c++ -std=c++20 -Wall -Wextra -Werror $cflags -o "$work/support_pkgconfig" \
    "$source/tests/install/support_user.cpp" $(pkg-config --cflags --libs sky_support) \
    >"$work/cxx.log" 2>&1 || { cat "$work/cxx.log"; fail "the support library does not build with pkg-config"; }
  "$work/support_pkgconfig" >"$scratch/out" 2>"$err" ||
    { cat "$scratch/out"; fail "the support library gives wrong answers (pkg-config build)"; }
  "$work/outside/build/support_cmake" >"$scratch/out" 2>"$err" ||
    { cat "$scratch/out"; fail "the support library gives wrong answers (find_package build)"; }

  # The installed demo, started through bin/game from another directory.
  [ -x "$prefix/bin/game" ] || fail "no bin/game installed"
  # Its run paths and the engine's take nothing from the working directory.
  "$source/tests/install/run_paths.sh" "$build/tests/libplanted_library.so" \
    "$(readlink -f "$prefix/bin/game")" "$(readlink -f "$libdir/libengine3d.so")" ||
    fail "the installed demo or engine can take a library from the working directory"
  cd / || fail "cannot enter /"
  start Sky "$prefix/bin/game"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the installed demo ended at start-up"
  escape_and_expect_zero
  [ ! -s "$err" ] || fail "the installed demo wrote to stderr"
  ;;

*)
  fail "usage: install_test.sh example KEEP_LOADED PROGRAM | install KEEP_LOADED BUILD SOURCE WORK [CFLAGS]"
  ;;
esac
echo PASS
