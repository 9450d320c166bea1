#!/usr/bin/env bash
# with_xvfb.sh PROGRAM [ARGS...]: runs PROGRAM with DISPLAY set to a private
# X server, which is removed afterwards; the exit status is PROGRAM's.
. "$(dirname "$0")/harness.sh" /bin/true
gui_xvfb
"$@"
