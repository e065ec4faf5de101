#!/usr/bin/env bash
# install_test.sh — the engine as an outside program meets it, on a real X display (ctest runs it
# under Xvfb).
#   install_test.sh example KEEP_LOADED_LIBRARY PROGRAM
#       runs the spinning-globe example and checks its picture: a black background, a lit and
#       textured globe in the middle, the yellow sprite at the upper right; Escape ends it with 0.
#   install_test.sh example_pick KEEP_LOADED_LIBRARY PROGRAM
#       runs the picking example and points at two of its shapes in turn: the one under the
#       pointer is yellow, the other blue.
#   install_test.sh example_collide KEEP_LOADED_LIBRARY PROGRAM
#       runs the collision example: the ball stops where it meets the cube, and is red there.
#   install_test.sh install KEEP_LOADED_LIBRARY BUILD_DIR SOURCE_DIR WORK_DIR [EXTRA_CFLAGS]
#       installs BUILD_DIR into WORK_DIR/prefix, builds the example from outside against it both
#       ways (pkg-config, and CMake's find_package), checks each as above, does the same for the
#       picking, collision and falling-blocks examples (pkg-config), builds and runs a program
#       that checks every query and frame operation (query_user.c) and one on the installed
#       support library, both ways, and starts the installed demo from / to see it find its
#       images and end on Escape with 0.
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
# A program the display server turned away before it had a window ("x11 not available") is
# started once more: the suite's shared server has refused one connection in a loaded run. A
# program that cannot open its window twice fails.
start() {
  local title=$1
  shift
  for attempt in 1 2; do
    LD_PRELOAD=$keep_loaded "$@" >"$scratch/out" 2>"$err" &
    pid=$!
    win=""
    for _ in $(seq 1 400); do
      win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
      [ -n "$win" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -n "$win" ] && return
    wait "$pid" 2>/dev/null
    pid=""
    [ "$attempt" = 1 ] && grep -q "cannot open a window: x11 not available" "$err" || break
    sleep 1
  done
  fail "no window titled \"$title\" appeared from $*"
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

# wait_for_line PATTERN: waits (at most 10 s) for the program to print a line matching it.
wait_for_line() {
  for _ in $(seq 1 200); do
    grep -q "$1" "$scratch/out" && return 0
    sleep 0.05
  done
  fail "the program never printed a line matching '$1'"
}

# is_yellow / is_blue / is_red PICTURE X Y
is_yellow() { read -r r g b < <(rgb "$1" "$2" "$3"); check "$r > 2 * $b + 0.2 && $g > 2 * $b + 0.15"; }
is_blue() { read -r r g b < <(rgb "$1" "$2" "$3"); check "$b > $r + 0.15 && $b > $g"; }
is_red() { read -r r g b < <(rgb "$1" "$2" "$3"); check "$r > 0.6 && $g < 0.3 && $b < 0.3"; }

# check_pick PROGRAM: the shape under the pointer turns yellow, the others stay blue.
check_pick() {
  start "Mouse pick" "$1"
  wait_for_line '^pyramid '
  local cube pyramid shot=$scratch/pick.png
  cube=$(awk '$1 == "cube" { print $2, $3 }' "$scratch/out")
  pyramid=$(awk '$1 == "pyramid" { print $2, $3 }' "$scratch/out")
  # shellcheck disable=SC2086
  for target in pyramid cube; do
    if [ $target = pyramid ]; then set -- $pyramid $cube; else set -- $cube $pyramid; fi
    xdotool mousemove --window "$win" "$1" "$2"
    sleep 0.7
    import -window "$win" "$shot" || fail "could not capture the window"
    is_yellow "$shot" "$1" "$2" || fail "the $target under the pointer at ($1, $2) is not yellow ($r $g $b)"
    is_blue "$shot" "$3" "$4" || fail "the shape at ($3, $4) away from the pointer is not blue ($r $g $b)"
  done
  escape_and_expect_zero
  [ ! -s "$err" ] || fail "the picking example wrote to stderr"
}

# check_collide PROGRAM: the ball stops touching the cube, both red, at the place the geometry
# gives (the cube's corner at x 0.13, the ball's radius 0.8).
check_collide() {
  start "Colliding shapes" "$1"
  wait_for_line '^touch at x '
  local x px py shot=$scratch/collide.png
  read -r x px py < <(sed -n 's/^touch at x \([-0-9.]*\), ball at pixel \([0-9]*\) \([0-9]*\)$/\1 \2 \3/p' "$scratch/out")
  check "$x > -0.8 && $x < -0.4" || fail "the ball stopped at x $x, not where it meets the cube"
  sleep 0.3
  import -window "$win" "$shot" || fail "could not capture the window"
  is_red "$shot" "$px" "$py" || fail "the ball at ($px, $py) is not red after touching ($r $g $b)"
  escape_and_expect_zero
  [ ! -s "$err" ] || fail "the collision example wrote to stderr"
}

# check_fall PROGRAM: the first block rests on the ground (its centre at y 1), the second on the
# first (at y 3), and the ray down meets the top block's top face (y 4, facing up, 16 away).
check_fall() {
  start "Falling blocks" "$1"
  wait_for_line '^ray hit '
  grep -q '^block 1 rests on the ground at y 1.00$' "$scratch/out" ||
    fail "block 1 did not rest on the ground at y 1: $(cat "$scratch/out")"
  grep -q '^block 2 rests on a block at y 3.00$' "$scratch/out" ||
    fail "block 2 did not rest on block 1 at y 3: $(cat "$scratch/out")"
  grep -q '^ray hit the top block at y 4.00, normal 0.00 1.00 0.00, 16.00 away$' "$scratch/out" ||
    fail "the ray did not mark the top block's top: $(cat "$scratch/out")"
  escape_and_expect_zero
  [ ! -s "$err" ] || fail "the falling blocks example wrote to stderr"
}

case $mode in
example_fall)
  check_fall "$1"
  ;;

example)
  check_globe "$1"
  ;;

example_pick)
  check_pick "$1"
  ;;

example_collide)
  check_collide "$1"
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

  # One version everywhere: the header's is the library file's, pkg-config's and the CMake
  # package's (find_package below asks for exactly it).
  header_version=$(sed -n 's/^#define E3D_VERSION_\(MAJOR\|MINOR\|PATCH\) \+\([0-9]\+\).*/\2/p' \
    "$prefix/include/engine3d.h" | paste -sd.)
  [[ $header_version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "engine3d.h states no version ('$header_version')"
  [ -f "$libdir/libengine3d.so.$header_version" ] ||
    fail "the library is not libengine3d.so.$header_version: $(ls "$libdir" | tr '\n' ' ')"
  [ "$soname" = "libengine3d.so.${header_version%%.*}" ] || fail "SONAME $soname for version $header_version"

  # pkg-config, as a Makefile would use it.
  export PKG_CONFIG_PATH=$libdir/pkgconfig
  pc_version=$(pkg-config --modversion engine3d)
  [ "$pc_version" = "$header_version" ] || fail "engine3d.pc says $pc_version, engine3d.h $header_version"
  # shellcheck disable=SC2046,SC2086
  cc -std=gnu11 -Wall -Wextra -Werror $cflags -o "$work/globe_pkgconfig" "$source/examples/spinning_globe.c" \
    $(pkg-config --cflags --libs engine3d sdl2) -Wl,-rpath,"$libdir" >"$work/cc.log" 2>&1 ||
    { cat "$work/cc.log"; fail "the example does not build with pkg-config"; }

  # find_package, as a CMake project would.
  mkdir -p "$work/outside"
  cp "$source/examples/spinning_globe.c" "$source/tests/install/support_user.cpp" \
    "$source/tests/install/query_user.c" "$work/outside/"
  cat >"$work/outside/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(outside C)
find_package(engine3d $header_version EXACT REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(globe_cmake spinning_globe.c)
target_link_libraries(globe_cmake PRIVATE engine3d::engine3d PkgConfig::SDL2)
add_executable(query_cmake query_user.c)
target_link_libraries(query_cmake PRIVATE engine3d::engine3d PkgConfig::SDL2 m)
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

  # The picking, collision and falling-blocks examples, from the header alone, against the
  # install.
  for example in mouse_pick colliding_shapes falling_blocks; do
    # shellcheck disable=SC2046,SC2086
    cc -std=gnu11 -Wall -Wextra -Werror $cflags -o "$work/$example" "$source/examples/$example.c" \
      $(pkg-config --cflags --libs engine3d sdl2) -Wl,-rpath,"$libdir" >"$work/cc.log" 2>&1 ||
      { cat "$work/cc.log"; fail "the $example example does not build with pkg-config"; }
  done
  check_pick "$work/mouse_pick"
  check_collide "$work/colliding_shapes"
  check_fall "$work/falling_blocks"

  # Every query and frame operation, checked against hand-worked answers, both ways.
  # shellcheck disable=SC2046,SC2086
  cc -std=gnu11 -Wall -Wextra -Werror $cflags -o "$work/query_pkgconfig" \
    "$source/tests/install/query_user.c" $(pkg-config --cflags --libs engine3d sdl2) -lm \
    -Wl,-rpath,"$libdir" >"$work/cc.log" 2>&1 ||
    { cat "$work/cc.log"; fail "the query program does not build with pkg-config"; }
  for program in "$work/query_pkgconfig" "$work/outside/build/query_cmake"; do
    LD_PRELOAD=$keep_loaded "$program" "$scratch" >"$scratch/out" 2>"$err" ||
      { cat "$scratch/out"; fail "$program gives wrong answers"; }
    grep -q '^query_user: [0-9]* checks, 0 wrong$' "$scratch/out" ||
      fail "$program did not report its checks: $(cat "$scratch/out")"
    [ ! -s "$err" ] || fail "$program wrote to stderr"
  done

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
