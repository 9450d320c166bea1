# Helpers of the installation tests. Source it: . "$(dirname "$0")/common.sh"
set -u

fail() { echo "FAIL: $*" >&2; exit 1; }

# What an installation holds, below its prefix.
INSTALLED_FILES="bin/partikum bin/partikum-batch share/partikum/partikum.html
    share/applications/partikum.desktop share/metainfo/partikum.metainfo.xml
    share/icons/hicolor/scalable/apps/partikum.svg share/icons/hicolor/48x48/apps/partikum.png
    share/icons/hicolor/128x128/apps/partikum.png share/icons/hicolor/256x256/apps/partikum.png
    share/man/man1/partikum.1.gz share/man/man1/partikum-batch.1.gz
    share/doc/partikum/copyright share/doc/partikum/changelog.gz
    share/partikum/web/index.html share/partikum/web/partikum.js share/partikum/web/partikum.wasm
    share/partikum/web/partikum.html share/partikum/web/app.js share/partikum/web/worker.js share/partikum/web/partikum.css
    share/partikum/web/manual.html"

# The options a --help text lists: on each indented line, the leading words
# that begin with "-" ("-D<CYCLES>" gives -D, "--csv, --no-csv" both).
help_options() {
    awk '/^[ \t]/ {
        for (i = 1; i <= NF; i++) {
            if ($i !~ /^-/) break
            if (match($i, /^--[a-z][a-z-]*/) || match($i, /^-[A-Za-z]/)) print substr($i, RSTART, RLENGTH)
        }
    }' | sort -u
}

# The item headers (the line after each .TP) of a manual page, as plain text.
man_items() {
    zcat -f "$1" | awk 'tp { print; tp = 0 } /^\.TP/ { tp = 1 }' |
        sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\c//g'
}

# check_man PAGE PROGRAM: every option of `PROGRAM --help` is an item of PAGE.
check_man() {
    local page=$1 program=$2 help opts items o missing=""
    help=$("$program" --help) || fail "$program --help: exit status $?"
    opts=$(printf '%s\n' "$help" | help_options)
    [ -n "$opts" ] || fail "no options found in $program --help"
    items=$(man_items "$page")
    for o in $opts; do
        printf '%s\n' "$items" | grep -qE -- "(^|[^A-Za-z-])$o([^A-Za-z-]|\$)" || missing="$missing $o"
    done
    [ -z "$missing" ] || fail "$(basename "$page") does not describe$missing (listed by $(basename "$program") --help)"
    echo "$(basename "$page"): all of $(echo $opts) described"
}
