#!/usr/bin/env bash
# test_files.sh STAGE PREFIX BUILD: the staged installation holds every file
# in its place, the desktop entry and the metainfo validate, the icons have
# their sizes, the manual pages describe every option of --help, and no
# installed file points back into the build tree; the licence is where
# Debian and software centres look for it.
. "$(dirname "$0")/common.sh"
stage=$1 prefix=$2 build=$3
root=$stage$prefix

for f in $INSTALLED_FILES; do
    [ -s "$root/$f" ] || fail "$prefix/$f not installed"
done
for px in 48 128 256; do
    file -b "$root/share/icons/hicolor/${px}x${px}/apps/partikum.png" | grep -q "PNG image data, $px x $px" ||
        fail "the ${px}x${px} icon is $(file -b "$root/share/icons/hicolor/${px}x${px}/apps/partikum.png")"
done

# The Python module where Debian's python3 finds it under this prefix, when
# the build made one; it imports from another working directory and runs.
if [ -d "$build/python/partikum" ]; then
    case "$prefix" in
        /usr) pydir=$root/lib/python3/dist-packages ;;
        *) pydir=$root/lib/python$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')/dist-packages ;;
    esac
    ls "$pydir"/partikum/_core*.so >/dev/null 2>&1 || fail "no Python module in ${pydir#"$stage"}"
    [ -s "$root/share/partikum/examples/isotherm.py" ] || fail "no Python examples in $prefix/share/partikum/examples"
    where=$(cd / && PYTHONPATH=$pydir PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c \
        'import partikum; s = partikum.Simulation(N=50, seed=1); s.run(5); s.close(); print(partikum.__file__)') ||
        fail "the installed Python module does not run"
    [ "$where" = "$pydir/partikum/__init__.py" ] || fail "python3 imported $where, not the installed module"
    echo "Python module ok: ${pydir#"$stage"}"
fi

# --version and --help answer with status 0, without a display
for p in partikum partikum-batch; do
    v=$(env -u DISPLAY "$root/bin/$p" --version) || fail "$p --version: exit status $?"
    printf '%s\n' "$v" | head -n1 | grep -qE "^$p [0-9]{4}\.[0-9]{2} \(PARTIKUM [0-9]{2}/[0-9]{4}\)$" || fail "$p --version: $v"
    printf '%s\n' "$v" | grep -q '^arithmetic: ' || fail "$p --version names no arithmetic: $v"
    printf '%s\n' "$v" | grep -q 'MIT licence' || fail "$p --version names no licence: $v"
done

# The licence: the MIT text of LICENSE in Debian's machine-readable copyright
# file, named in the metainfo; the desktop entry knows the window's class.
doc=$root/share/doc/partikum
head -n1 "$doc/copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
grep -A2 -x 'Files: \*' "$doc/copyright" | grep -qx 'License: Expat' || fail "copyright gives no MIT (Expat) licence for the program"
grep -qF 'copies or substantial portions of the Software.' "$(dirname "$0")/../../LICENSE" &&
    grep -qF ' copies or substantial portions of the Software.' "$doc/copyright" || fail "LICENSE and copyright disagree"
grep -qF '<project_license>MIT</project_license>' "$root/share/metainfo/partikum.metainfo.xml" || fail "metainfo names no licence"
grep -qx 'StartupWMClass=partikum' "$root/share/applications/partikum.desktop" || fail "desktop entry lacks StartupWMClass"
zcat "$doc/changelog.gz" | head -n1 | grep -q "^partikum ($(env -u DISPLAY "$root/bin/partikum-batch" --version | awk 'NR == 1 { print $2 }'))" ||
    fail "the changelog's newest entry is not this version"
check_man "$root/share/man/man1/partikum.1.gz" "$root/bin/partikum"
check_man "$root/share/man/man1/partikum-batch.1.gz" "$root/bin/partikum-batch"
zcat "$root/share/man/man1/partikum-batch.1.gz" | grep -q '^\.TH PARTIKUM-BATCH 1 ' || fail "partikum-batch.1 has no title line"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/partikum.desktop" || fail "desktop entry invalid"
    echo "desktop entry valid"
else
    echo "desktop-file-validate missing: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/share/metainfo/partikum.metainfo.xml" || fail "metainfo invalid"
else
    echo "appstreamcli missing: metainfo not validated"
fi

# Nothing installed refers to the build or source tree (the programs are
# stripped, as make install strips them: no debug information, no run path).
src=$(cd "$(dirname "$0")/../.." && pwd)
for f in $(find "$root" -type f); do
    zcat -f "$f" | grep -aqF -e "$build" -e "$src/" && fail "${f#"$stage"} refers to the build or source tree"
done
echo "installed files ok"
