#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian binary package into dist/ and runs lintian on it and on
# the source package.
#
#   scripts/package.sh [--arch ARCH] [-j JOBS]
#
# --arch cross-builds for another Debian architecture (arm64, armhf, s390x)
# with Debian's cross toolchain against a sysroot of that architecture's own
# packages (scripts/sysroot.sh), and runs the tests under qemu-user. The build
# uses JOBS cores (default: nproc, which follows taskset). DEB_BUILD_OPTIONS
# from the environment is passed on; with nocheck the tests are not built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build_arch=$(dpkg --print-architecture)
host_arch=$build_arch
jobs=$(nproc)
while (($#)); do
  case "$1" in
    --arch) host_arch=${2:?--arch needs an architecture}; shift 2 ;;
    -j) jobs=${2:?-j needs a number}; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "usage: $0 [--arch ARCH] [-j JOBS]" >&2; exit 2 ;;
  esac
done

say() { echo "package: $*" >&2; }
. scripts/apt.sh
# True when installing would add packages only, never upgrade or remove one.
adds_only() {
  local plan
  plan=$(apt-get -s -o Debug::NoLocking=1 "$@" 2>&1) || return 1
  ! grep -qE '^(Inst [^ ]+ \[|Remv )' <<<"$plan"
}

# The Build-Depends for a host architecture and profiles, one a line, the
# first of each set of alternatives, with their architecture qualifier.
host_build_deps() {
  perl -MDpkg::Control::Info -MDpkg::Deps -e '
    my $source = Dpkg::Control::Info->new("debian/control")->get_source();
    my $deps = deps_parse($source->{"Build-Depends"}, build_dep => 1,
        reduce_restrictions => 1, host_arch => $ARGV[0],
        build_profiles => [split /,/, $ARGV[1] // ""]);
    foreach my $dep ($deps->get_deps()) {
      my ($first) = $dep->isa("Dpkg::Deps::OR") ? $dep->get_deps() : ($dep);
      print $first->{package}, defined $first->{archqual} ? ":$first->{archqual}" : "", "\n";
    }' "$1" "$2"
}

install_missing --no-install-recommends debhelper dpkg-dev lintian mandoc man-db

# One version: CMake's project version is the source of it.
version=$(sed -n 's/^project(kestrin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [ -z "$version" ] || [ "$version" != "$changelog_version" ]; then
  say "CMakeLists.txt has version '$version', debian/changelog '$changelog_version'"
  exit 1
fi

# nocheck in DEB_BUILD_OPTIONS also drops the test-only build dependencies.
options=()
for option in ${DEB_BUILD_OPTIONS:-}; do
  case "$option" in parallel=*) ;; *) options+=("$option") ;; esac
done
options+=("parallel=$jobs")
export DEB_BUILD_OPTIONS="${options[*]}"
profiles=()
grep -qw nocheck <<<"$DEB_BUILD_OPTIONS" && profiles+=(nocheck)
[ "$host_arch" = "$build_arch" ] || profiles+=(cross)
profile_list=$(IFS=,; echo "${profiles[*]}")

buildpackage_flags=(-b -us -uc)
[ -z "$profile_list" ] || buildpackage_flags+=("-P$profile_list")
build_dep_flags=()
[ -z "$profile_list" ] || build_dep_flags+=(-P "$profile_list")

if [ "$host_arch" = "$build_arch" ]; then
  if ! dpkg-checkbuilddeps ${profile_list:+-P"$profile_list"} >/dev/null 2>&1; then
    say "installing the build dependencies"
    apt_get build-dep -y -qq "${build_dep_flags[@]}" ./ >/dev/null
  fi
else
  # Cross build: the target's libraries come from a sysroot of its own
  # packages (scripts/sysroot.sh), never from multiarch, so that none of this
  # machine's packages change and its C library may be newer than the
  # target's. Tools come from the machine.
  triplet=$(dpkg-architecture -a "$host_arch" -q DEB_HOST_MULTIARCH 2>/dev/null)
  case $host_arch in
    arm64 | armhf | s390x) ;;
    *) say "no sysroot is prepared for $host_arch (scripts/sysroot.sh: arm64, armhf, s390x)"; exit 1 ;;
  esac
  cross_essential=crossbuild-essential-$host_arch
  # The plan of every install is checked before anything is installed.
  tools=()
  if adds_only install --no-install-recommends "$cross_essential"; then
    tools+=("$cross_essential")
  else
    tools+=("g++-$triplet")
  fi
  in_sysroot=()
  refused=()
  sysroot=$(scripts/sysroot.sh "$host_arch")
  while read -r dep; do
    name=${dep%%:*}
    case $name in
      debhelper-compat) continue ;;
      # The machine's pkg-config, pointed at the sysroot by debian/rules.
      pkg-config) tools+=(pkg-config); continue ;;
    esac
    if [ "$(dpkg-query --admindir="$sysroot/.dpkg" -W -f='${db:Status-Status}' "$name" 2>/dev/null)" = installed ]; then
      in_sysroot+=("$name")
      continue
    fi
    fields=$(apt-cache show "$name:$build_arch" 2>/dev/null | sed '/^$/q' || true)
    if [ "$dep" = "$name:native" ] || grep -qx 'Multi-Arch: foreign' <<<"$fields" ||
      grep -qx 'Architecture: all' <<<"$fields"; then
      tools+=("$name")
    else
      # A library of the target that the sysroot lacks. Multiarch is not
      # used: it would pair the target's C library with this machine's very
      # version, which the target's index may not have.
      machine_libc=$(dpkg-query -W -f='${Version}' "libc6:$build_arch")
      target_libc=$(dpkg-query --admindir="$sysroot/.dpkg" -W -f='${Version}' libc6)
      refused+=("$name:$host_arch is not in the sysroot (scripts/sysroot.sh lists its packages); from multiarch it would need libc6:$host_arch at this machine's version $machine_libc, and the $host_arch index has $target_libc")
    fi
  done < <(host_build_deps "$host_arch" "$profile_list")
  missing_tools=()
  for p in "${tools[@]}"; do installed "$p" || missing_tools+=("$p"); done
  if ((${#missing_tools[@]})) && ! adds_only install --no-install-recommends "${missing_tools[@]}"; then
    refused+=("$(apt-get -s -o Debug::NoLocking=1 install --no-install-recommends "${missing_tools[@]}" 2>&1 |
      sed -nE 's/^Inst ([^ ]+) \[([^]]+)\] \(([^ ]+).*/\1 (installed \2, wanted \3)/p; s/^Remv (.*)/\1 (removed)/p' |
      paste -sd ';' -): would change to install ${missing_tools[*]}")
  fi
  if ((${#refused[@]})); then
    say "stopping before anything is installed: a build dependency for $host_arch is not in the" \
      "sysroot, or cannot be installed without changing this machine's own packages:"
    printf '  %s\n' "${refused[@]}" >&2
    exit 1
  fi
  ((${#missing_tools[@]} == 0)) || install_missing --no-install-recommends "${missing_tools[@]}"
  say "build dependencies for $host_arch from the sysroot $sysroot: ${in_sysroot[*]}"
  # The sysroot's packages are not in the machine's dpkg database, so
  # dpkg-checkbuilddeps cannot see them: checked above instead (-d).
  export KESTRIN_SYSROOT=$sysroot
  buildpackage_flags+=(-d -a "$host_arch")
fi

# Build from a copy of the tree, so that dpkg-buildpackage's output (written
# beside the source directory) and debhelper's files stay out of the tree.
work="$root/build/package-$host_arch"
stage="$work/kestrin-$version"
rm -rf "$work"
mkdir -p "$stage"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T - | tar -C "$stage" -xf -
else
  tar -cf - --exclude=./build\* --exclude=./dist --exclude=./.git . | tar -C "$stage" -xf -
fi

say "source package"
(cd "$work" && dpkg-source -b "kestrin-$version" >/dev/null)

say "building for $host_arch with DEB_BUILD_OPTIONS='$DEB_BUILD_OPTIONS'" \
  "${profile_list:+(profiles $profile_list)}; log in ${work#"$root"/}/build.log"
start=$SECONDS
if ! (cd "$stage" && dpkg-buildpackage "${buildpackage_flags[@]}") >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  say "dpkg-buildpackage failed; the whole log is ${work#"$root"/}/build.log"
  exit 1
fi
say "built in $((SECONDS - start)) s"

mkdir -p dist
changes="kestrin_${version}_${host_arch}.changes"
for f in "$work"/*.deb "$work"/*.ddeb "$work"/*.buildinfo "$work/$changes"; do
  [ -e "$f" ] && mv -f "$f" dist/
done
deb="dist/kestrin_${version}_${host_arch}.deb"
[ -f "$deb" ] || { say "no $deb was made"; exit 1; }

# The package, the program and its manual page carry the one version.
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { say "the package's version is not $version"; exit 1; }
run_packaged=()
if [ "$host_arch" != "$build_arch" ]; then
  run_packaged=("qemu-$(dpkg-architecture -a "$host_arch" -q DEB_HOST_GNU_CPU 2>/dev/null)" -L "$sysroot")
  command -v "${run_packaged[0]}" >/dev/null || run_packaged=()
fi
if [ "$host_arch" = "$build_arch" ] || ((${#run_packaged[@]})); then
  reported=$("${run_packaged[@]}" "$unpacked/usr/bin/kestrin" --version)
  [ "$reported" = "kestrin $version" ] || { say "kestrin --version says '$reported'"; exit 1; }
fi
sh tests/package/manual_page_lint.sh "$unpacked/usr/share/man/man1/kestrin.1.gz" \
  "$unpacked/usr/share/man/man5/kestrin-tub.5.gz" >/dev/null

say "lintian"
lintian --fail-on error,warning --display-info \
  "dist/$changes" "$work/kestrin_${version}.dsc" || lintian_status=$?
lintian_status=${lintian_status:-0}
if [ "$lintian_status" -ne 0 ]; then
  say "lintian found errors or warnings"
  exit "$lintian_status"
fi
say "done: $deb"
