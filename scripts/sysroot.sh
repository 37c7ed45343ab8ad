#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a sysroot of another Debian architecture from that architecture's own
# packages and prints its path: the C library, the C++ runtime and headers,
# and what the tests link. The packages come through a private apt
# configuration (its own sources, lists, empty dpkg status and archive
# folder), so nothing of the machine's own packages or apt state changes and
# the target's versions need not match the machine's.
#
#   scripts/sysroot.sh arm64|armhf|s390x
#
# The cache is ${KESTRIN_CACHE}/cross/ARCH: KESTRIN_CACHE defaults to
# /var/cache/kestrin for root (where the tests' runs as user nobody can read
# the sysroot) and to ${XDG_CACHE_HOME:-$HOME/.cache}/kestrin for others. The
# lists are fetched again when older than KESTRIN_CROSS_LISTS_AGE minutes
# (default 1440) and the sysroot is unpacked again only when the set of
# packages changed.
set -euo pipefail

arch=${1:-}
case $arch in
  arm64) triplet=aarch64-linux-gnu ;;
  armhf) triplet=arm-linux-gnueabihf ;;
  s390x) triplet=s390x-linux-gnu ;;
  *) echo "usage: $0 arm64|armhf|s390x" >&2; exit 2 ;;
esac
say() { echo "sysroot $arch: $*" >&2; }

# What the build and the tests link, and the locale sources (the locales
# package is the same for every architecture) and terminfo entries the tests
# read, so that the emulated tests see the target's files, not the machine's.
# The C++ runtime's version is the release's default compiler's (that of
# its g++ and g++-TRIPLET), added once the lists are there.
packages=(libc6-dev libgtest-dev libgmock-dev libgmp-dev libmpfr-dev
          libvterm-dev libtinfo6 libncurses-dev ncurses-base ncurses-term locales)

if [ -n "${KESTRIN_CACHE:-}" ]; then
  cache_root=$KESTRIN_CACHE
elif [ "$(id -u)" -eq 0 ]; then
  cache_root=/var/cache/kestrin
else
  cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/kestrin
fi
mkdir -p "$cache_root/cross/$arch"
# The real path: it is the one the dpkg database below records.
cache=$(realpath "$cache_root/cross/$arch")
# The emulator's prefix goes into the tests as words separated by blanks.
case $cache in
  *[[:space:]]*) say "the cache path '$cache' holds a blank; set KESTRIN_CACHE"; exit 1 ;;
esac
apt_dir=$cache/apt
debs=$cache/debs
sysroot=$cache/sysroot
mkdir -p "$apt_dir"/{etc/sources.list.d,etc/preferences.d,etc/trusted.gpg.d,lists/partial,dpkg,log,cache} \
  "$debs/partial"
# One run at a time per architecture.
exec 9>"$cache/lock"
flock 9

# The machine's own release and mirror, taken from its apt configuration
# (each suite's first source), unless KESTRIN_CROSS_SOURCES names a
# sources.list to use instead.
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { say "no VERSION_CODENAME in /etc/os-release"; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
sources=$apt_dir/etc/sources.list
if [ -n "${KESTRIN_CROSS_SOURCES:-}" ]; then
  cp "$KESTRIN_CROSS_SOURCES" "$sources.new"
else
  [ -r "$keyring" ] || { say "$keyring is missing (package debian-archive-keyring)"; exit 1; }
  targets=$(apt-get indextargets --no-release-info --format '$(RELEASE) $(COMPONENT) $(REPO_URI)' 'Identifier: Packages')
  : >"$sources.new"
  for suite in "$codename" "$codename-updates" "$codename-security"; do
    uri=$(awk -v s="$suite" '$1 == s && $2 == "main" { print $3; exit }' <<<"$targets")
    [ -n "$uri" ] || { say "the machine's apt sources have no $suite main (set KESTRIN_CROSS_SOURCES)"; exit 1; }
    echo "deb [signed-by=$keyring] $uri $suite main" >>"$sources.new"
  done
fi
if cmp -s "$sources.new" "$sources"; then rm "$sources.new"; else mv "$sources.new" "$sources"; fi
[ -e "$apt_dir/dpkg/status" ] || : >"$apt_dir/dpkg/status"

# Every path is the cache's; the machine's hooks (which act on its own
# state) are cleared; only the target architecture, no essential set, no
# recommends.
conf=$apt_dir/apt.conf
cat >"$conf.new" <<EOF
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear DPkg::Pre-Invoke;
#clear DPkg::Post-Invoke;
#clear DPkg::Pre-Install-Pkgs;
#clear APT::Architectures;
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
APT::Install-Suggests "false";
pkgCacheGen::Essential "none";
Acquire::Languages "none";
Dir::Etc::SourceList "$sources";
Dir::Etc::SourceParts "$apt_dir/etc/sources.list.d";
Dir::Etc::Preferences "$apt_dir/etc/preferences";
Dir::Etc::PreferencesParts "$apt_dir/etc/preferences.d";
Dir::Etc::Trusted "$apt_dir/etc/trusted.gpg";
Dir::Etc::TrustedParts "$apt_dir/etc/trusted.gpg.d";
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "$apt_dir/dpkg/status";
Dir::State::extended_states "$apt_dir/extended_states";
Dir::Cache "$apt_dir/cache";
Dir::Cache::Archives "$debs";
Dir::Log "$apt_dir/log";
EOF
if cmp -s "$conf.new" "$conf"; then rm "$conf.new"; else mv "$conf.new" "$conf"; rm -f "$apt_dir/updated"; fi
apt_private() { apt-get -c "$conf" -q "$@"; }

update() {
  say "fetching the package lists"
  apt_private update >"$apt_dir/log/update.log" 2>&1 ||
    { cat "$apt_dir/log/update.log" >&2; say "apt-get update failed"; return 1; }
  touch "$apt_dir/updated"
}
lists_age=${KESTRIN_CROSS_LISTS_AGE:-1440}
updated_now=
if [ ! -e "$apt_dir/updated" ] || [ -n "$(find "$apt_dir/updated" -mmin +"$lists_age")" ] ||
  ! compgen -G "$apt_dir/lists/*_Packages*" >/dev/null; then
  update
  updated_now=1
fi

# The set of packages (with dependencies) as apt resolves it from these
# lists; when it is unchanged, the sysroot is up to date.
resolve() {
  local gcc_major
  : >"$apt_dir/log/resolve.log"
  gcc_major=$(apt-cache -c "$conf" depends g++ 2>>"$apt_dir/log/resolve.log" |
    sed -n 's/^ *Depends: g++-\([0-9][0-9]*\)$/\1/p' | head -n1)
  [ -n "$gcc_major" ] || return 1
  apt_private install -s "${packages[@]}" "libstdc++-$gcc_major-dev" 2>>"$apt_dir/log/resolve.log" |
    awk '$1 == "Inst" { gsub(/[()]/, "", $3); print $2, $3 }' | sort
}
plan=$(resolve) || plan=
if [ -z "$plan" ] && [ -z "$updated_now" ]; then
  update
  updated_now=1
  plan=$(resolve) || plan=
fi
[ -n "$plan" ] || { cat "$apt_dir/log/resolve.log" >&2; say "the packages do not resolve"; exit 1; }
# This script's own text is part of the stamp: a change in how the sysroot
# is made makes it anew.
this_script=$(sha256sum <"${BASH_SOURCE[0]}" | cut -d' ' -f1)
stamp="$(printf '%s\n' "$this_script" "${packages[@]}" "--" "$plan")"

# The emulator's prefix is also the guest's view of "/" when it lists it: a
# program that looks up /tmp or /dev by listing the root must find them
# there. So every name of the machine's root that the packages do not bring
# is a link to the machine's own, kept up to date on each run.
link_machine_root() {
  local entry name
  for entry in /*; do
    name=${entry#/}
    [ -e "$1/$name" ] || [ -L "$1/$name" ] || ln -s "$entry" "$1/$name"
  done
  for entry in "$1"/*; do
    [ ! -L "$entry" ] || [ -e "$entry" ] || rm -f "$entry"
  done
}

if [ -e "$sysroot/.packages" ] && [ "$(cat "$sysroot/.packages")" = "$stamp" ]; then
  link_machine_root "$sysroot"
  echo "$sysroot"
  exit 0
fi

say "downloading $(wc -l <<<"$plan") packages"
download() {
  # Exactly the planned versions.
  local wanted=()
  mapfile -t wanted < <(tr ' ' = <<<"$plan")
  apt_private install --download-only -y "${wanted[@]}" >"$apt_dir/log/download.log" 2>&1
}
if ! download; then
  # An old list may name files that the mirror no longer has.
  if [ -z "$updated_now" ]; then
    update
    plan=$(resolve)
    stamp="$(printf '%s\n' "$this_script" "${packages[@]}" "--" "$plan")"
  fi
  download || { cat "$apt_dir/log/download.log" >&2; say "downloading failed"; exit 1; }
fi

# The planned packages' files; any other .deb in the archive folder is an
# older version and goes.
files=()
while read -r name version; do
  file=$debs/${name}_${version//:/%3a}_$arch.deb
  [ -e "$file" ] || file=$debs/${name}_${version//:/%3a}_all.deb
  [ -e "$file" ] || { say "no file for $name $version in $debs"; exit 1; }
  files+=("$file")
done <<<"$plan"
find "$debs" -maxdepth 1 -name '*.deb' -print0 |
  { grep -zvxF -f <(printf '%s\n' "${files[@]}") || true; } | xargs -0r rm -f

say "unpacking into $sysroot"
rm -rf "$sysroot.new"
mkdir -p "$sysroot.new"
# Beside it a dpkg database of these packages (status, file lists with
# the sysroot's paths, symbols and shlibs files), for dpkg-shlibdeps
# --admindir in a cross package build.
admin=$sysroot.new/.dpkg
mkdir -p "$admin/info" "$admin/updates" "$sysroot.new/.control"
: >"$admin/status"
echo 1 >"$admin/info/format"
echo "$arch" >"$admin/arch"
for file in "${files[@]}"; do
  dpkg-deb -x "$file" "$sysroot.new"
  control=$sysroot.new/.control/x
  rm -rf "$control"
  dpkg-deb -e "$file" "$control"
  name=$(dpkg-deb -f "$file" Package)
  [ "$(dpkg-deb -f "$file" Multi-Arch)" != same ] || name+=":$(dpkg-deb -f "$file" Architecture)"
  { sed '/^Package:/a Status: install ok installed' "$control/control"; echo; } >>"$admin/status"
  for part in symbols shlibs; do
    [ ! -e "$control/$part" ] || cp "$control/$part" "$admin/info/$name.$part"
  done
  # Each path under both of its names in the merged /usr.
  dpkg-deb --fsys-tarfile "$file" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' |
    awk -v root="$sysroot" '{ print root $0 }
      /^\/(bin|sbin|lib[^\/]*)(\/|$)/ { print root "/usr" $0 }
      /^\/usr\/(bin|sbin|lib[^\/]*)(\/|$)/ { print root substr($0, 5) }' >"$admin/info/$name.list"
done
rm -rf "$sysroot.new/.control"

# A merged /usr, as on the machine: the target's loader looks for a library
# in /lib/TRIPLET before /usr/lib/TRIPLET, and the emulator takes the
# machine's file wherever the sysroot has none, so with separate folders a
# library of /usr/lib could come from the machine (from its multiarch
# packages, where it has some) instead of the sysroot.
for dir in bin sbin lib lib32 lib64 libx32; do
  if [ -d "$sysroot.new/$dir" ] && [ ! -L "$sysroot.new/$dir" ]; then
    mkdir -p "$sysroot.new/usr/$dir"
    tar -C "$sysroot.new/$dir" -cf - . | tar -C "$sysroot.new/usr/$dir" -xf -
    rm -rf "$sysroot.new/$dir"
  fi
  [ -e "$sysroot.new/$dir" ] || [ ! -d "$sysroot.new/usr/$dir" ] || ln -s "usr/$dir" "$sysroot.new/$dir"
done

# Absolute links point into the machine's root: made relative, so that they
# stay inside the sysroot for the linker and the emulator alike.
while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  dir=$(dirname "${link#"$sysroot.new"}")
  ln -sfn "$(realpath -m -s --relative-to="$dir" "$target")" "$link"
done < <(find "$sysroot.new" -type l -lname '/*' -print0)

# The guest's loader reads /etc/ld.so.cache through the emulator, which
# falls back to the machine's own file where the sysroot has none: an empty
# one makes it search its default directories, the target's multiarch ones.
mkdir -p "$sysroot.new/etc"
: >"$sysroot.new/etc/ld.so.cache"

# Compiled locales are in the byte order of the processor that reads them:
# the ones the tests use are built for the target (the tests find them
# through LOCPATH, set to usr/lib/locale of the sysroot).
case $arch in s390x) order=--big-endian ;; *) order=--little-endian ;; esac
mkdir -p "$sysroot.new/usr/lib/locale"
for locale in C.UTF-8 en_US.ISO-8859-1; do
  I18NPATH=$sysroot.new/usr/share/i18n localedef "$order" -i "${locale%%.*}" -f "${locale#*.}" \
    "$sysroot.new/usr/lib/locale/$locale" ||
    { say "localedef of $locale failed"; exit 1; }
done

# Only the multiarch triplet's libraries are wanted; a check that the C
# library and its loader are where the emulator looks.
[ -e "$sysroot.new/usr/lib/$triplet/libc.so" ] || { say "no libc.so for $triplet"; exit 1; }
link_machine_root "$sysroot.new"
printf '%s\n' "$stamp" >"$sysroot.new/.packages"
rm -rf "$sysroot"
mv "$sysroot.new" "$sysroot"
say "ready: $(du -sh "$sysroot" | cut -f1)"
echo "$sysroot"
