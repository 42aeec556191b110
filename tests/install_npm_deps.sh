#!/bin/sh
# Installs the npm packages the tests need into BUILD_DIR/npm when one is
# missing: anki-apkg-export, an independent writer of Anki packages whose
# files the import is tested on, and ts-fsrs 5.4.2, the reference
# implementation of the memory model that due is checked against (that
# version, since its default weights are the ones due uses). Nothing is
# installed outside the build.
#
#   sh tests/install_npm_deps.sh BUILD_DIR
set -u
prefix="$1/npm"
packages="anki-apkg-export ts-fsrs@5.4.2"
missing=""
for p in $packages; do
  name=${p%@*}
  version=${p#"$name"}
  version=${version#@}
  manifest="$prefix/node_modules/$name/package.json"
  if [ ! -f "$manifest" ]; then
    missing="$missing $p"
  elif [ -n "$version" ] && ! grep -q "\"version\": *\"$version\"" "$manifest"; then
    missing="$missing $p"
  fi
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
