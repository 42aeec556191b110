#!/bin/sh
# Installs the npm packages the tests need into BUILD_DIR/npm when one is
# missing: anki-apkg-export, an independent writer of Anki packages whose
# files the import is tested on. Nothing is installed outside the build.
#
#   sh tests/install_npm_deps.sh BUILD_DIR
set -u
prefix="$1/npm"
packages="anki-apkg-export"
missing=""
for p in $packages; do
  [ -f "$prefix/node_modules/$p/package.json" ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if ! command -v npm >/dev/null 2>&1; then
  echo "The tests need npm (Debian's package npm) to install:$missing" >&2
  exit 1
fi
echo "installing into $prefix:$missing"
# shellcheck disable=SC2086
npm install --prefix "$prefix" --no-audit --no-fund --loglevel=error $missing >/dev/null || {
  echo "could not install:$missing" >&2
  exit 1
}
