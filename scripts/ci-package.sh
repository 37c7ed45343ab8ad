#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a clean build machine makes it: the source package
# made from the tree is built, with its tests, in a chroot of this machine's
# release that holds only the build dependencies; lintian checks the
# results; then the package's autopkgtest runs against the built .deb,
# installed in a fresh chroot of the same release.
#
#   scripts/ci-package.sh [-j JOBS]
#
# Needs root (or sudo): chroot and mounts, made in mount and process
# namespaces of their own, so that nothing of them outlives a step. Cached
# outside the clone, in ${KESTRIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrin}/chroot/:
# the base chroot (mmdebstrap --variant=apt, made again when older than a
# week or when the machine's sources change), and the chroots' package lists
# and downloaded .debs. The package lands in dist/; the chroots and logs are
# in build/ci-package/ (the chroots are removed when all passed).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

say() { echo "ci-package: $*" >&2; }

# Through sudo the cache is root's own, unless KESTRIN_CACHE names one.
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { say "needs root: it makes chroots and mounts"; exit 1; }
  exec sudo --preserve-env=KESTRIN_CACHE "$BASH" "$0" "$@"
fi

home=${HOME:-$(getent passwd "$(id -un)" | cut -d: -f6)}
cache=${KESTRIN_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/kestrin}/chroot
work=$root/build/ci-package
arch=$(dpkg --print-architecture)
# shellcheck disable=SC1091
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?no release codename in /etc/os-release}")
base=$cache/$release-$arch.tar

# The steps that need chroots run in a child in new mount and PID
# namespaces: its mounts are private to it, and whatever a test leaves
# running ends with it.
#   chroot_step NAME DIR COMMAND...
chroot_step() {
  unshare --mount --propagation private --pid --fork -- \
    "$BASH" "$0" --chroot-step "$@"
}

# Runs in the child: a fresh chroot DIR from the base, with /proc, a /dev
# of its own (the machine's null, zero, full, random, urandom and tty; a new
# pseudo-terminal instance) and the cached apt lists and archives.
make_chroot() {
  local dir=$1 f
  mkdir -p "$dir"
  tar -C "$dir" --exclude='./dev/*' -xf "$base"
  mount -t proc proc "$dir/proc"
  mount -t tmpfs -o mode=755,nosuid dev "$dir/dev"
  for f in null zero full random urandom tty; do
    touch "$dir/dev/$f"
    mount --bind "/dev/$f" "$dir/dev/$f"
  done
  mkdir "$dir/dev/pts" "$dir/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$dir/dev/pts"
  ln -s pts/ptmx "$dir/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$dir/dev/shm"
  ln -s /proc/self/fd "$dir/dev/fd"
  ln -s /proc/self/fd/0 "$dir/dev/stdin"
  ln -s /proc/self/fd/1 "$dir/dev/stdout"
  ln -s /proc/self/fd/2 "$dir/dev/stderr"
  mkdir -p "$cache/archives/partial" "$cache/lists/partial"
  mount --bind "$cache/archives" "$dir/var/cache/apt/archives"
  mount --bind "$cache/lists" "$dir/var/lib/apt/lists"
  rm -f "$dir/etc/resolv.conf"
  [ ! -e /etc/resolv.conf ] || cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
}

# A command in chroot DIR with a plain environment, as a build machine has.
in_chroot() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root DEBIAN_FRONTEND=noninteractive "$@"
}

# apt in the chroots shares the cached lists and archives: one at a time.
locked() { (flock -w 1800 8 && "$@") 8>"$cache/lock"; }

# Copies a .dsc or .changes file and the files it lists into DEST.
#   copy_with_files FILE DEST
copy_with_files() {
  local dest
  dest=$(realpath "$2")
  { basename "$1"; sed -n '/^Files:/,/^[^ ]/s/^ .* //p' "$1"; } |
    (cd "$(dirname "$1")" && xargs cp -t "$dest")
}

if [ "${1:-}" = --chroot-step ]; then
  step=$2 dir=$3
  shift 3
  make_chroot "$dir"
  case "$step" in
    build)
      jobs=$1 dsc=$2
      mkdir "$dir/build"
      copy_with_files "$work/$dsc" "$dir/build"
      locked in_chroot "$dir" apt-get update -qq
      locked in_chroot "$dir" apt-get build-dep -y -qq --no-install-recommends "/build/$dsc" >/dev/null
      # Superseded .debs leave the cache.
      locked in_chroot "$dir" apt-get autoclean -qq
      echo "ci-package: build dependencies installed in $SECONDS s" >&3
      in_chroot "$dir" sh -c "cd /build && dpkg-source -x $dsc src >/dev/null"
      in_chroot "$dir" sh -c "cd /build/src && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -b -us -uc"
      ;;
    autopkgtest)
      deb=$1 tree=$2
      locked in_chroot "$dir" apt-get update -qq
      # The chroot server runs each command through chroot(8) in DIR; the
      # .deb given makes autopkgtest install it and build nothing.
      locked autopkgtest "$deb" "$tree/" -- chroot "$dir"
      ;;
  esac
  exit 0
fi

jobs=$(nproc)
while (($#)); do
  case "$1" in
    -j) jobs=${2:?-j needs a number}; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "usage: $0 [-j JOBS]" >&2; exit 2 ;;
  esac
done

# Host tools, by package name, when missing.
. scripts/apt.sh
install_missing --no-install-recommends mmdebstrap autopkgtest lintian dpkg-dev

version=$(dpkg-parsechangelog -S Version)
mkdir -p "$cache"

# The chroots fetch from this machine's own sources of its release, and with
# its own checks of the archive's dates (a machine whose mirror is a frozen
# snapshot turns them off).
# (apt lists the sources whose package lists it has.)
host_sources() {
  # shellcheck disable=SC2016 # apt's own $(FIELD) placeholders
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Created-By: Packages' "Architecture: $arch" |
    awk -v r="$release" '$2 ~ "^" r "(-updates|-security)?$"' | sort -u |
    awk '{ key = $1 " " $2; if (!(key in c)) order[++n] = key; c[key] = c[key] " " $3 }
         END { for (i = 1; i <= n; i++) print "deb " order[i] c[order[i]] }'
}
sources=$(host_sources)
[ -n "$sources" ] || { apt_update && sources=$(host_sources); }
[ -n "$sources" ] || { say "no sources of $release found in this machine's apt configuration"; exit 1; }
aptopts=()
for option in Acquire::Check-Valid-Until Acquire::Check-Date; do
  value=$(apt-config dump "$option" | sed -n "s/^$option \"\(.*\)\";$/\1/p")
  [ -z "$value" ] || aptopts+=("--aptopt=$option \"$value\"")
done
recipe=$(printf '%s\n' "$sources" "${aptopts[@]}")

exec 9>"$cache/lock"
flock -w 1800 9
if [ ! -f "$base" ] || [ -z "$(find "$base" -mmin -$((7 * 24 * 60)))" ] ||
  [ "$(cat "$base.recipe" 2>/dev/null)" != "$recipe" ]; then
  say "making the base chroot of $release ($arch) in $cache"
  start=$SECONDS
  mapfile -t mirrors <<<"$sources"
  # (mmdebstrap takes the format from the name.)
  mmdebstrap --quiet --variant=apt "${aptopts[@]}" "$release" "$base.new.tar" "${mirrors[@]}"
  mv -f "$base.new.tar" "$base"
  printf '%s\n' "$recipe" >"$base.recipe"
  say "base chroot made in $((SECONDS - start)) s"
fi
exec 9>&-

# The source package, from the tree's files that git knows or would add.
rm -rf "$work"
tree=$work/kestrin-$version
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T - | tar -C "$tree" -xf -
else
  tar -cf - --exclude=./build\* --exclude=./dist --exclude=./.git . | tar -C "$tree" -xf -
fi
(cd "$work" && dpkg-source -b "kestrin-$version" >/dev/null)
dsc=kestrin_$version.dsc

say "building in a clean $release chroot with its tests (DEB_BUILD_OPTIONS=parallel=$jobs);" \
  "log in ${work#"$root"/}/build.log"
start=$SECONDS
if ! chroot_step build "$work/root-build" "$jobs" "$dsc" 3>&2 >"$work/build.log" 2>&1; then
  tail -n 80 "$work/build.log" >&2
  say "the build failed; the whole log is ${work#"$root"/}/build.log"
  exit 1
fi
grep -E '^[0-9]+% tests passed' "$work/build.log" >&2 || true
say "built and tested in $((SECONDS - start)) s"

mkdir -p dist
changes=kestrin_${version}_$arch.changes
copy_with_files "$work/root-build/build/$changes" dist
deb=dist/kestrin_${version}_$arch.deb

say "lintian"
start=$SECONDS
lintian --fail-on error,warning --display-info "dist/$changes" "$work/$dsc"
say "lintian passed in $((SECONDS - start)) s"

say "autopkgtest of $deb in a fresh $release chroot; log in ${work#"$root"/}/autopkgtest.log"
start=$SECONDS
if ! chroot_step autopkgtest "$work/root-test" "$root/$deb" "$tree" >"$work/autopkgtest.log" 2>&1; then
  tail -n 60 "$work/autopkgtest.log" >&2
  say "autopkgtest failed; the whole log is ${work#"$root"/}/autopkgtest.log"
  exit 1
fi
awk '/@@@@ summary$/ { on = 1; next } /^autopkgtest \[/ { on = 0 } on' "$work/autopkgtest.log" >&2
say "autopkgtest passed in $((SECONDS - start)) s"

rm -rf "$work/root-build" "$work/root-test"
say "done: $deb"
