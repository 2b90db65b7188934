#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds, and then either
# starts ZELK in the built application folder ("run") or runs every test
# ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins
  libsqlite3-dev zlib1g-dev libjpeg-dev libcurl4-openssl-dev libxlsxwriter-dev libminizip-dev libfreexl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-pyftpdlib python3-openssl python3-openpyxl python3-xlwt poppler-utils xvfb xauth
  fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai qt6-translations-l10n
  xdotool x11-apps x11-utils openbox ccache)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# Compiles go through ccache with paths taken below the checkout, so building
# sources compiled before (in another clone, or after the build folder was
# removed) takes the objects already made.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# Extra CMake options go to the configure step.
build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
  cmake --build build
}

# The same tree with AddressSanitizer and UndefinedBehaviorSanitizer, warnings
# as errors as well: any memory error, leak of ours or undefined behaviour
# fails its test, and a warning only the sanitized compile gives fails the
# build.
build_sanitized() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" -DZELK_SANITIZE=ON -DZELK_BUILD_BENCH=OFF \
    -DZELK_WERROR=ON
  cmake --build build-asan
}

case "${1:-}" in
  run)
    install_packages
    build -DZELK_WERROR=OFF
    exec build/Zelkor/ZELK "${@:2}"
    ;;
  test)
    install_packages
    # The tests build with warnings as errors; "run" does not.
    build -DZELK_WERROR=ON
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
    # Then the whole suite again under the sanitizers; the long day walk runs
    # in the normal build only, the saved-day start and close in both.
    build_sanitized
    (cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" \
       -E '^UserWalk\.ADayByKeyboardAndMouse$')
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
