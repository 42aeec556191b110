#!/bin/sh
# Installs the npm packages that the tests run beside the programs into
# BUILD/npm-tools (the build folder given as the argument), once: ts-fsrs,
# the reference implementation of the memory model that due's agreement
# test compares with. Nothing is installed outside the build folder.
set -e
build=${1:?usage: install_npm_tools.sh BUILD}
tools="$build/npm-tools"
wanted="ts-fsrs@5.4.2"
installed=$(sed -n 's/^ *"version": *"\(.*\)",*$/\1/p' "$tools/node_modules/ts-fsrs/package.json" 2>/dev/null | head -n 1)
[ "ts-fsrs@$installed" = "$wanted" ] && exit 0
mkdir -p "$tools"
echo "installing into $tools: $wanted"
npm install --silent --no-audit --no-fund --prefix "$tools" "$wanted"
