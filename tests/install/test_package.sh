#!/usr/bin/env bash
# test_package.sh BUILD VERSION: make package builds partikum_<version>_<arch>.deb
# with its dependencies computed, the project's maintainer, and the files of
# the installation under /usr and nowhere else; nothing in it points into
# the build tree; lintian finds no error in it.
. "$(dirname "$0")/common.sh"
build=$1 version=$2
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || { echo "no dpkg-dev: skipped"; exit 77; }
out=$(mktemp -d "${TMPDIR:-/tmp}/partikum-package.XXXXXX")
trap 'rm -rf "$out"' EXIT

# The package of the build tree as it stands (cpack installs into a folder
# of its own under $out, so this runs beside the staged installation).
(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$out" >"$out/cpack.log" 2>&1) ||
    { cat "$out/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$out/partikum_${version}_${arch}.deb
[ -s "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = partikum ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "architecture $(field Architecture)"
field Maintainer | grep -q '^PARTIKUM maintainers <.*@.*>$' || fail "maintainer $(field Maintainer)"
deps=$(field Depends)
for lib in libc6 libstdc++6 libfltk1.3; do
    printf '%s\n' "$deps" | tr ',' '\n' | awk '{ print $1 }' | grep -qxF "$lib" || fail "Depends lacks $lib: $deps"
done

if [ -d "$build/python/partikum" ]; then
    printf '%s\n' "$deps" | tr ',' '\n' | awk '{ print $1 }' | grep -qxF python3-numpy || fail "Depends lacks python3-numpy: $deps"
fi

list=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
for f in $INSTALLED_FILES; do
    printf '%s\n' "$list" | grep -qxF "./usr/$f" || fail "the package lacks /usr/$f"
done
if [ -d "$build/python/partikum" ]; then
    for f in usr/lib/python3/dist-packages/partikum/__init__.py usr/share/partikum/examples/isotherm.py; do
        printf '%s\n' "$list" | grep -qxF "./$f" || fail "the package lacks /$f"
    done
    printf '%s\n' "$list" | grep -q '^\./usr/lib/python3/dist-packages/partikum/_core\..*\.so$' || fail "the package lacks the compiled module"
    # removing the package also removes the byte code Python writes beside the module
    dpkg-deb -I "$deb" prerm 2>/dev/null | grep -qF 'dist-packages/partikum/__pycache__' || fail "no prerm that removes the byte code"
fi
bad=$(printf '%s\n' "$list" | grep -vE '^\./(usr(/.*)?)?$' || true)
[ -z "$bad" ] || fail "paths outside /usr: $bad"
src=$(cd "$(dirname "$0")/../.." && pwd)
printf '%s\n' "$list" | grep -F -e "$build" -e "$src/" -e _CPack_Packages && fail "paths into the build tree"

# The contents: no run path and no text that leads into the build tree, and
# the programs stripped (their debug information names the build tree).
mkdir "$out/x" && dpkg-deb -x "$deb" "$out/x"
for f in $(find "$out/x" -type f); do
    zcat -f "$f" | grep -aqF -e "$build" -e "$src/" && fail "/${f#"$out"/x/} refers to the build tree"
done
# Debian's own checks of a package: no error. Its warnings are printed for
# the reader (lintian refuses nothing then).
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1
    grep -v 'running with root privileges' "$out/lintian.log" | sed 's/^/lintian: /'
    grep -q '^E: ' "$out/lintian.log" && fail "lintian finds errors in $(basename "$deb")"
else
    echo "lintian missing: the package is not checked by it"
fi
echo "package ok: $(basename "$deb"), $(printf '%s\n' "$list" | grep -vc '/$') files; Depends: $deps"
