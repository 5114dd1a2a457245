#!/usr/bin/env bash
# velm's two commands for a fresh Debian 12 machine, run as root:
#   ./run.sh test   install what the build needs, build, run every test (normal and
#                   sanitizer builds); exits non-zero on any failure
#   ./run.sh play   install, build, make the demo data (tools/demo), and start the most
#                   complete thing there is
set -euo pipefail
cd "$(dirname "$0")"

# Every Debian package the build, the tests and the game need: one list, one place.
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
  libogg-dev libvorbis-dev
  libsdl2-dev libx11-dev libimgui-dev libfreetype-dev libfontconfig-dev
  fonts-ipafont-mincho fonts-ipafont-gothic
  libpixman-1-dev
  xvfb xauth xdotool openbox
  python3 imagemagick espeak-ng sox vorbis-tools strace
)

JOBS=$(nproc 2>/dev/null || echo 4)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "run.sh: installing ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {
  local dir=$1
  echo "run.sh: tests in $dir"
  ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 600
}

# The programs whose code runs on more than one thread (the sound manager's update thread,
# the mixer's output), built with ThreadSanitizer and run once.
TSAN_TESTS=(tests/sound/velm_sound_tests tests/platform/velm_platform_tests)

run_tsan_tests() {
  local dir=build/tsan status=0 t
  echo "run.sh: ThreadSanitizer tests in $dir"
  for t in "${TSAN_TESTS[@]}"; do
    VELM_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TSAN_OPTIONS=halt_on_error=1 \
      "$dir/$t" --gtest_brief=1 || status=1
  done
  return $status
}

# The libFuzzer targets, each for a bounded time from its seeds.
run_fuzzers() {
  local dir=build/fuzz seconds=${VELM_FUZZ_SECONDS:-20}
  echo "run.sh: fuzzing, ${seconds}s per target"
  rm -rf "$dir/corpus"
  tests/fuzz/seed.sh build/release/tools/velm-tool "$dir/corpus"
  local names=() pids=()
  for f in "$dir"/tests/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    local name
    name=$(basename "$f")
    mkdir -p "$dir/corpus/$name"
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
      "$f" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 -print_final_stats=0 \
      "$dir/corpus/$name" >"$dir/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
  done
  local status=0 i
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "run.sh: ${names[$i]} ok"
    else
      echo "run.sh: ${names[$i]} found a fault:"
      tail -40 "$dir/${names[$i]}.log"
      status=1
    fi
  done
  return $status
}

# The sources changed since the layout was last set (the commit that last changed
# .clang-format, or VELM_FORMAT_BASE) must be laid out as .clang-format says.
check_format() {
  local base=${VELM_FORMAT_BASE:-$(git log -1 --format=%H -- .clang-format 2>/dev/null || true)}
  if [ -z "$base" ]; then
    echo "run.sh: no history to compare with, the layout of the sources is not checked"
    return 0
  fi
  local files=()
  mapfile -t files < <({ git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h'
                         git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
  echo "run.sh: the layout of ${#files[@]} sources changed since ${base:0:12}"
  [ ${#files[@]} -eq 0 ] || clang-format --dry-run --Werror "${files[@]}"
}

case "${1:-}" in
  test)
    install_packages
    # A warning fails the builds of the tests.
    build build/release -DCMAKE_BUILD_TYPE=Release -DVELM_WERROR=ON
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVELM_SANITIZE=ON -DVELM_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVELM_WERROR=ON
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELM_TSAN=ON \
      -DVELM_BUILD_BENCH=OFF -DVELM_WERROR=ON >/dev/null
    cmake --build build/tsan -j "$JOBS" --target "${TSAN_TESTS[@]##*/}"
    CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=Debug -DVELM_FUZZ=ON \
      -DVELM_BUILD_TESTS=OFF -DVELM_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVELM_WERROR=ON
    status=0
    check_format || status=1
    run_tests build/release || status=1
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
      run_tests build/sanitize || status=1
    run_tsan_tests || status=1
    run_fuzzers || status=1
    exit $status
    ;;
  play)
    install_packages
    build build/release -DCMAKE_BUILD_TYPE=Release
    # The demo scenario beside the program (../data from its folder); only what changed is made.
    python3 tools/demo/build.py --tool build/release/tools/velm-tool --data build/release/data
    shift
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      # No display: the game runs headless for ten seconds of frames, then quits.
      echo "run.sh: no display, running velm headless" >&2
      export VELM_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
      export VELM_MAX_FRAMES=${VELM_MAX_FRAMES:-600}
    fi
    exec build/release/game/velm "$@"
    ;;
  *)
    echo "usage: ./run.sh test | ./run.sh play" >&2
    exit 2
    ;;
esac
