#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds Kestrin for another processor and runs the whole suite under
# qemu user emulation: arm64 (long double is quad), armhf (32-bit, long double
# is double, no 128-bit integers), s390x (big-endian). The target's libraries
# come from a sysroot of its own packages (scripts/sysroot.sh), so none of the
# machine's packages change; the cross compiler and qemu-user are installed
# on the machine when missing.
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

. scripts/apt.sh

# The machine's own tools only: the emulator and the cross compiler.
install_missing --no-install-recommends qemu-user "g++-$triplet" cmake make pkg-config \
  debian-archive-keyring
sysroot=$(scripts/sysroot.sh "$arch")
[ "${2:-}" = --install-only ] && exit 0

# Some tests run the program as user nobody, through the emulator, which then
# reads the sysroot as that user.
if [ "$(id -u)" -eq 0 ] &&
  ! setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$sysroot/usr/lib/$triplet/libc.so"; then
  echo "$0: user nobody cannot read $sysroot, which the tests that run as another" \
    "user need: set KESTRIN_CACHE to a folder every user can read" >&2
  exit 1
fi

# A plain cross configuration (compiler, system, processor) with the
# sysroot's toolchain file, and the emulator named explicitly (no
# binfmt_misc) with the sysroot as its prefix. A build made against another
# set of the target's packages starts afresh.
build=build-cross-$arch
if ! cmp -s "$sysroot/.packages" "$build/sysroot-packages"; then
  rm -rf "$build"
  mkdir -p "$build"
  cp "$sysroot/.packages" "$build/sysroot-packages"
fi
emulator=$(command -v "$qemu")
export PKG_CONFIG_SYSROOT_DIR=$sysroot
export PKG_CONFIG_LIBDIR=$sysroot/usr/lib/$triplet/pkgconfig:$sysroot/usr/share/pkgconfig
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$processor" \
  -DCMAKE_CXX_COMPILER="$triplet-g++" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/sysroot-toolchain.cmake" \
  -DKESTRIN_SYSROOT="$sysroot" -DKESTRIN_TRIPLET="$triplet" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator;-L;$sysroot" -DKESTRIN_BENCH=OFF
cmake --build "$build" -j"$jobs"

# The locales the tests use, compiled for the target's byte order (the
# machine's are little-endian, s390x is big-endian), from the sysroot.
export LOCPATH=$sysroot/usr/lib/locale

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
