# Debian packages the build, the tests and the game need, and the one place
# that installs them. Sourced by run.sh and test.sh.

CRADLE_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libpugixml-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev
  default-jdk-headless
  python3 python3-pil fonts-dejavu-core fonts-noto-color-emoji espeak-ng lame
  # The fuzzers (fuzz/, docs/fuzzing.md): clang with libFuzzer and its sanitizers.
  clang libclang-rt-14-dev
  # The Debian package (tools/package.sh) and its checks (tests/tools/package-check.sh).
  dpkg-dev file help2man lintian appstream
  # The window benchmark's virtual display (bench/tracing_frames.py).
  xvfb xauth
)

# The web version (docs/web.md): emscripten, dpkg-dev for Debian's SDL
# sources (apt-get source), and the browser tests' node, npm and browsers:
# chromium, firefox-esr and WebKit's driver, the last two under xvfb.
CRADLE_WEB_PACKAGES=(emscripten dpkg-dev nodejs npm chromium firefox-esr webkit2gtk-driver xvfb)

cradle_missing_packages() {
  local pkg missing=()
  for pkg in "${CRADLE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]}"
}

# Installs what is missing when run as root; otherwise prints the exact
# command to run and fails.
cradle_ensure_packages() {
  local missing
  missing=$(cradle_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    return 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
}

# The same for the web version's packages.
# A node that brings its own npm (other than Debian's) needs no npm package.
cradle_ensure_web_packages() {
  local kept=() pkg
  for pkg in "${CRADLE_WEB_PACKAGES[@]}"; do
    [ "$pkg" = npm ] && command -v npm >/dev/null && continue
    kept+=("$pkg")
  done
  local CRADLE_PACKAGES=("${kept[@]}")
  cradle_ensure_packages
}
