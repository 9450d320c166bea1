# Shared helpers of the window tests: a private X server, the real program,
# keyboard input, screenshots and polling. Source it from a test script:
#   . "$(dirname "$0")/harness.sh"; gui_start [options...]
# The first argument of every test script is the path of the partikum program.
# Each test runs in its own scratch directory (the working directory of the
# program) and cleans up the X server and the program however it ends.
set -u

PARTIKUM=$(realpath "${PARTIKUM:-$1}")
GUI_WORK=$(mktemp -d "${TMPDIR:-/tmp}/partikum-gui.XXXXXX")
GUI_XVFB_PID=""
GUI_APP_PID=""
GUI_WIN=""
GUI_STATUS=""
GUI_ERR="$GUI_WORK/stderr.txt"
GUI_OUT="$GUI_WORK/stdout.txt"
GUI_SHOTS=${GUI_SHOTS:-}

gui_cleanup() {
    if [ -n "$GUI_APP_PID" ] && kill -0 "$GUI_APP_PID" 2>/dev/null; then
        kill "$GUI_APP_PID" 2>/dev/null
        wait "$GUI_APP_PID" 2>/dev/null
    fi
    if [ -n "$GUI_XVFB_PID" ] && kill -0 "$GUI_XVFB_PID" 2>/dev/null; then
        kill "$GUI_XVFB_PID" 2>/dev/null
        wait "$GUI_XVFB_PID" 2>/dev/null
    fi
    rm -rf "$GUI_WORK"
}
trap gui_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$GUI_ERR" ]; then echo "--- program stderr (last lines):" >&2; tail -n 20 "$GUI_ERR" >&2; fi
    exit 1
}

# poll TIMEOUT_SECONDS COMMAND...: true as soon as COMMAND succeeds.
poll() {
    local limit=$1; shift
    local end=$(( $(date +%s%N) / 1000000 + limit * 1000 ))
    while :; do
        "$@" && return 0
        [ $(( $(date +%s%N) / 1000000 )) -ge $end ] && return 1
        sleep 0.1
    done
}

# A private X server on a display it chooses itself (no clash with parallel tests).
gui_xvfb() {
    local fdfile="$GUI_WORK/display"
    exec 9>"$fdfile"
    Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp -noreset >"$GUI_WORK/xvfb.log" 2>&1 &
    GUI_XVFB_PID=$!
    exec 9>&-
    poll 20 test -s "$fdfile" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fdfile")"
    poll 20 xdpyinfo_ok || fail "X server $DISPLAY does not answer"
}
xdpyinfo_ok() { xdotool getmouselocation >/dev/null 2>&1; }

# Starts the program with the given arguments in the scratch directory and
# waits for its main window.
gui_start() {
    [ -x "$PARTIKUM" ] || fail "program $PARTIKUM not found"
    [ -n "${DISPLAY:-}" ] && [ -n "$GUI_XVFB_PID" ] || gui_xvfb
    (cd "$GUI_WORK" && exec stdbuf -oL -eL "$PARTIKUM" "$@" >"$GUI_OUT" 2>"$GUI_ERR") &
    GUI_APP_PID=$!
    poll 20 find_window || fail "no window \"PARTIKUM 09/2025\" appeared"
    xdotool windowfocus --sync "$GUI_WIN" 2>/dev/null || true
}
find_window() {
    GUI_WIN=$(xdotool search --name '^PARTIKUM 09/2025$' 2>/dev/null | head -n1)
    [ -n "$GUI_WIN" ] && xwininfo -id "$GUI_WIN" 2>/dev/null | grep -q 'IsViewable'
}

# Keys to the program's window (xdotool key syntax: alt+p, Return, ...).
keys() {
    xdotool windowfocus --sync "$GUI_WIN" 2>/dev/null || true
    local k
    for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.15; done
}

# shot NAME: a screenshot of the main window as $GUI_WORK/NAME.png (also
# copied to $GUI_SHOTS when that directory is given, for looking at).
shot() {
    import -window "$GUI_WIN" "$GUI_WORK/$1.png" 2>/dev/null || return 1
    if [ -n "$GUI_SHOTS" ]; then mkdir -p "$GUI_SHOTS" && cp "$GUI_WORK/$1.png" "$GUI_SHOTS/"; fi
}

# pixel IMAGE X Y: the colour at (X, Y) as "r,g,b" (0..255).
pixel() {
    convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# nonwhite IMAGE W H X Y: the fraction of pixels in the rectangle that are not white.
nonwhite() {
    convert "$1" -crop "$2x$3+$4+$5" +repage -fill black +opaque white -negate \
        -colorspace gray -format '%[fx:mean]' info:
}

# True while the program runs; app_exited sets GUI_STATUS to its exit status.
app_running() { kill -0 "$GUI_APP_PID" 2>/dev/null; }
app_exited() {
    app_running && return 1
    wait "$GUI_APP_PID"
    GUI_STATUS=$?
    GUI_APP_PID=""
    return 0
}

# Names of the windows the program shows now (one per line).
window_names() {
    xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done
}
has_window() { window_names | grep -qF -- "$1"; }
