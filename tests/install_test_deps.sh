#!/bin/sh
# Installs the Debian packages that the build and the tests need when one is
# missing and we run as root; elsewhere names what to install.
# With the argument "programs": only what building the programs needs; with
# "bench": also the peer programs that the benchmarks measure against, the
# word lists their words come from, and GNU time, which measures memory.
#
# While another program holds the package manager's lock (an unattended
# upgrade, a second build installing at the same time), it waits for the
# lock, checking every NELVAS_LOCK_RETRY_SECONDS seconds (default 5), for
# at most NELVAS_LOCK_WAIT_SECONDS (default 1800).
packages="cmake g++ make zlib1g-dev libexpat1-dev libsqlite3-dev libzstd-dev"
[ "$1" = programs ] || packages="$packages googletest libgtest-dev python3
python3-pytest python3-pyte python3-dbf python3-dbfread python3-pyshp shapelib r-base-core r-cran-foreign
man-db groff mandoc clang libclang-rt-14-dev tmux lintian git espeak-ng aspell aspell-eo aspell-de sox chromium
kwordquiz libkeduvocdocument-dev qtbase5-dev libreoffice-calc-nogui libreoffice-base-drivers gdal-bin sqlite3 zstd nodejs strace"
# npm installs the independent writer of Anki packages into the build; a
# Node.js that brings its own npm needs no Debian package of it.
[ "$1" = programs ] || command -v npm >/dev/null 2>&1 || packages="$packages npm"
[ "$1" = bench ] && packages="$packages pgdbf wesperanto wngerman time"
retry_seconds=${NELVAS_LOCK_RETRY_SECONDS:-5}
wait_seconds=${NELVAS_LOCK_WAIT_SECONDS:-1800}

# Installed, also when its triggers have not run yet: dpkg runs them at the
# end of whatever install is going on, and the files are all in place.
is_installed() {
  case "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" in
    "install ok installed" | "install ok triggers-pending" | "install ok triggers-awaited") return 0 ;;
  esac
  return 1
}

# apt-get with its arguments; while the lock is held by another program,
# says so once and tries again. Its errors go to standard error.
apt_get_waiting() {
  errors=$(mktemp)
  waited=0
  told=no
  while :; do
    apt-get -qq -o DPkg::Lock::Timeout="$retry_seconds" "$@" >/dev/null 2>"$errors" && break
    if ! grep -q -e "Could not get lock" -e "Unable to acquire" -e "Unable to lock" "$errors" ||
       [ "$waited" -ge "$wait_seconds" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if [ "$told" = no ]; then
      echo "waiting for the package manager: another program holds its lock" >&2
      told=yes
    fi
    sleep "$retry_seconds"
    waited=$((waited + retry_seconds))
  done
  rm -f "$errors"
}

missing=""
for p in $packages; do
  is_installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086
  apt_get_waiting update && apt_get_waiting install -y $missing && exit 0
  echo "could not install:$missing" >&2
  exit 1
fi
needing="The tests need"
[ "$1" = programs ] && needing="Building the programs needs"
echo "$needing these Debian packages:$missing" >&2
echo "Install them with: sudo apt-get install$missing" >&2
exit 1
