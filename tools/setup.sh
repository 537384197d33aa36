# Shared by ./run and ./test: installs what this machine lacks, then configures and builds.
# Sourced, not run.

# Debian packages the build, the hosts and the tests need.
BRIVO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libicu-dev libglib2.0-dev libbrotli-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  chromium xvfb webkit2gtk-driver dbus gstreamer1.0-libav libgl1-mesa-dri python3 valgrind
  fonts-dejavu-core fonts-liberation fonts-noto-color-emoji
)

brivo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
brivo_build_dir="$brivo_root/build"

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
