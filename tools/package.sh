#!/usr/bin/env bash
# Builds the Debian package of the desktop game from a Release build in
# build-package/ and prints its path: build-package/cradle_VERSION_ARCH.deb
# (docs/packaging.md). Only the game is built, with Debian's hardening
# flags; CPack lays it out and dpkg-shlibdeps finds the libraries it needs.
# CRADLE_JOBS sets the build's parallel jobs (tools/jobs.sh; one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/jobs.sh
jobs=$cradle_jobs
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCRADLE_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCRADLE_TESTS=OFF -DCRADLE_BENCH=OFF -DCRADLE_ANDROID_JNI=OFF -DCRADLE_SANITIZE=OFF \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build build-package -j "$jobs"
rm -f build-package/cradle_*.deb
(cd build-package && cpack -G DEB >/dev/null)
package=$(ls build-package/cradle_*.deb)
echo "The package: $package"
