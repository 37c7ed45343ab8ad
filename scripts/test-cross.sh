#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds Kestrin for another processor and runs the whole suite under
# qemu user emulation: arm64 (long double is quad), armhf (32-bit, long double
# is double, no 128-bit integers), s390x (big-endian). Installs what it needs.
#   scripts/test-cross.sh arm64|armhf|s390x [--install-only]
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
case $arch in
  arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 processor=aarch64 ;;
  armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm processor=arm ;;
  s390x) triplet=s390x-linux-gnu qemu=qemu-s390x processor=s390x ;;
  *) echo "usage: $0 arm64|armhf|s390x [--install-only]" >&2; exit 2 ;;
esac
jobs=${KESTRIN_JOBS:-$(nproc)}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_get() {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"
}
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# The foreign C library must be the very version of the native one: without
# the pin apt would upgrade amd64 packages, or find no installable set.
libc_version=$(dpkg-query -W -f='${Version}' "libc6:$(dpkg --print-architecture)")
packages=(qemu-user "g++-$triplet" cmake make pkg-config locales "libc6:$arch=$libc_version"
          "libgtest-dev:$arch" "libgmock-dev:$arch" "libgmp-dev:$arch" "libmpfr-dev:$arch"
          "libvterm-dev:$arch" "libtinfo6:$arch")
missing=()
for p in "${packages[@]}"; do installed "${p%%=*}" || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  dpkg --print-foreign-architectures | grep -qx "$arch" || "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
  apt_get update
  apt_get install --no-install-recommends "${missing[@]}" >/dev/null
fi
[ "${2:-}" = --install-only ] && exit 0

# A plain cross configuration: compiler, system, processor, and the emulator
# named explicitly (no binfmt_misc), with the foreign libraries' root "/"
# where the multiarch C library and its loader are.
build=build-cross-$arch
emulator=$(command -v "$qemu")
export PKG_CONFIG_LIBDIR=/usr/lib/$triplet/pkgconfig:/usr/share/pkgconfig
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$processor" \
  -DCMAKE_CXX_COMPILER="$triplet-g++" -DCMAKE_LIBRARY_ARCHITECTURE="$triplet" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator;-L;/" -DKESTRIN_BENCH=OFF \
  -DKESTRIN_TINFO_LIBRARY="/usr/lib/$triplet/libtinfo.so.6"
cmake --build "$build" -j"$jobs"

# glibc's compiled locales are in the machine's byte order: for a
# big-endian guest the ones the tests use are built afresh and found
# through LOCPATH.
if [ "$arch" = s390x ]; then
  export LOCPATH=$PWD/$build/locales
  mkdir -p "$LOCPATH"
  for locale in C.UTF-8 en_US.ISO-8859-1; do
    [ -d "$LOCPATH/$locale" ] ||
      localedef --big-endian -i "${locale%%.*}" -f "${locale#*.}" "$LOCPATH/$locale"
  done
fi

# Tests whose subject is the host's kernel rather than the processor run
# natively only: "ctest name pattern :: reason". Everything else runs under
# emulation too: the other signal and key-wait tests, job control (stop and
# continue), the runs as another user, the small file systems and rlimits,
# and the package checks (host tools on the build tree). The check that a
# soft build holds no x87 instruction exists for x86 builds only.
native_only=(
  'WaysOut\.EveryTerminatingSignalGivesTheTerminalBack$ :: every terminating signal, sent by the host to the emulated process: qemu-user maps the guest'"'"'s real-time signals onto the host'"'"'s past those it and the C library reserve, so the host'"'"'s 63 and 64 are not the program'"'"'s 63 and 64'
  'Signals\.EveryTerminatingSignalDuringASaveLeavesOnlyTheOldFile$ :: the same signals, sent by the host during a save: 63 and 64 do not reach the program as such under qemu-user'
)
exclude=
for entry in "${native_only[@]}"; do
  pattern=${entry%% :: *}
  echo "natively only: ${entry#* :: } ($pattern)" >&2
  exclude+=${exclude:+|}$pattern
done

# The random counts are scaled down under emulation (never to zero); the
# worked example and the end-to-end tests run in full.
cd "$build"
KESTRIN_RANDOM_SCALE=${KESTRIN_RANDOM_SCALE:-0.1} \
  ctest --output-on-failure -j"$jobs" --timeout 900 -E "$exclude"
