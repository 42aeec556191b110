#!/bin/sh
# Installs the Debian packages that the build and the tests need when one is
# missing and we run as root; elsewhere names what to install.
# With the argument "build": only what building the programs needs.
packages="cmake g++ make googletest libgtest-dev"
[ "$1" = build ] || packages="$packages libbenchmark-dev python3 python3-pytest
python3-pyte python3-dbf python3-dbfread man-db clang libclang-rt-14-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null && apt-get install -y -qq $missing >/dev/null && exit 0
  echo "could not install:$missing" >&2
  exit 1
fi
echo "The tests need these Debian packages:$missing" >&2
echo "Install them with: sudo apt-get install$missing" >&2
exit 1
