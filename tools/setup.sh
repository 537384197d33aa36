# Shared by ./run and ./test: installs what this machine lacks, then configures and builds.
# Sourced, not run.

# Debian packages the build, the hosts and the tests need.
BRIVO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libicu-dev libglib2.0-dev libbrotli-dev libboost-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  chromium xvfb webkit2gtk-driver dbus gstreamer1.0-libav libgl1-mesa-dri python3 valgrind
  fonts-dejavu-core fonts-liberation fonts-noto-color-emoji
  g++-mingw-w64-x86-64-posix wine64 wine xdotool
  desktop-file-utils appstream dpkg-dev
)

brivo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
brivo_build_dir="$brivo_root/build"
# The back end cross-built for Windows; its tests run under Wine, in a prefix kept there.
brivo_windows_dir="$brivo_build_dir/windows"

brivo_install_packages() {
  local missing=() package
  for package in "${BRIVO_PACKAGES[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q </dev/null
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

brivo_install_ui_packages() {
  [ -f "$brivo_root/ui/package-lock.json" ] || return 0
  if ! command -v npm >/dev/null 2>&1; then
    echo "npm is missing: install Node.js 20 or newer" >&2
    return 1
  fi
  # npm ci wipes node_modules; only pay for it when the lock file changed.
  local stamp="$brivo_root/ui/node_modules/.brivo-lock"
  if ! cmp -s "$brivo_root/ui/package-lock.json" "$stamp" 2>/dev/null; then
    (cd "$brivo_root/ui" && npm ci --no-audit --no-fund) && cp "$brivo_root/ui/package-lock.json" "$stamp"
  fi
}

brivo_build() {
  if [ ! -f "$brivo_build_dir/build.ninja" ]; then
    cmake -S "$brivo_root" -B "$brivo_build_dir" -G Ninja || return 1
  fi
  cmake --build "$brivo_build_dir" -- -j"$(nproc)"
}

brivo_build_windows() {
  if [ ! -f "$brivo_windows_dir/build.ninja" ]; then
    cmake -S "$brivo_root" -B "$brivo_windows_dir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$brivo_root/cmake/toolchains/mingw-w64.cmake" || return 1
  fi
  cmake --build "$brivo_windows_dir" -- -j"$(nproc)"
}

# One wineserver for all Windows tests, started before ctest: each test would otherwise
# wait for a server of its own. Booting the prefix here, with the output going nowhere,
# also starts Wine's background services outside ctest, which would otherwise hold a
# test's output open for as long as the server lives.
brivo_start_wine() {
  export WINEPREFIX="$brivo_windows_dir/wineprefix" WINEDEBUG=-all
  # A new prefix would otherwise offer to fetch Wine's .NET and HTML engines, which no
  # test uses; a machine without a display or network must not wait on that.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # A server already running for this prefix (an earlier run's) serves as well.
  wineserver -p 2>/dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

brivo_stop_wine() {
  WINEPREFIX="$brivo_windows_dir/wineprefix" wineserver -k 2>/dev/null || true
}
