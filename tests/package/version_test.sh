#!/bin/sh
# SPDX-License-Identifier: MIT
# CMake's project version is the one version: the Debian changelog's latest
# entry and the user changelog's latest heading must carry it too.
# usage: version_test.sh SOURCE_DIR VERSION
set -eu
source=$1 version=$2
status=0
debian=$(sed -n '1s/^kestrin (\([^)]*\)).*/\1/p' "$source/debian/changelog")
if [ "$debian" != "$version" ]; then
  echo "FAIL: debian/changelog has '$debian', CMakeLists.txt has '$version'" >&2
  status=1
fi
user=$(sed -n 's/^## \([^ ]*\).*/\1/p' "$source/CHANGELOG.md" | head -n 1)
if [ "$user" != "$version" ]; then
  echo "FAIL: CHANGELOG.md's latest entry is '$user', CMakeLists.txt has '$version'" >&2
  status=1
fi
[ $status -ne 0 ] || echo "version $version everywhere"
exit $status
