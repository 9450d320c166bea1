#!/usr/bin/env bash
# stage.sh BUILD STAGE PREFIX: make install of BUILD with DESTDIR=STAGE (a
# fresh folder), as `make install DESTDIR=STAGE PREFIX=PREFIX` does.
set -eu
build=$1 stage=$2 prefix=$3
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --strip >"$build/install-stage.log"
[ -x "$stage$prefix/bin/partikum-batch" ] || { echo "FAIL: nothing installed in $stage$prefix" >&2; exit 1; }
echo "staged in $stage$prefix"
