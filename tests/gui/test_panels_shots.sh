#!/usr/bin/env bash
# Screenshots of the whole window for review (in $GUI_SHOTS): gas, vapour-
# liquid equilibrium, slab, crystal, periodic liquid with its RDF, Vicsek,
# the gas with its speed distribution.
# Each prepared system must show its particles, the information panel and
# the text of a finished block in the result panel.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

text_drawn() { [ "$(nonwhite "$GUI_WORK/$1.png" 300 40 718 120)" != 0 ]; }
particles() { [ "$(nonwhite "$GUI_WORK/$1.png" 600 600 50 80)" != 0 ]; }
rdf_drawn() { [ "$(pixel "$GUI_WORK/$1.png" 1000 226)" = "$(pixel "$GUI_WORK/$1.png" 1180 226)" ] &&
              [ "$(pixel "$GUI_WORK/$1.png" 1000 226)" != "255,255,255" ]; }

while read -r init name show; do
    gui_start -I"$init"
    case "$show" in
        rdf) keys alt+s r ;;
        speed) keys alt+s s ;;
    esac
    ready() {
        shot "panels-$name" && text_drawn "panels-$name" && particles "panels-$name" &&
            { [ "$show" = - ] || rdf_drawn "panels-$name"; }
    }
    poll 20 ready || fail "$name: no particles, block text or graph"
    sleep 1.5  # let the system move on a little for the picture (no test)
    shot "panels-$name"
    kill "$GUI_APP_PID" && wait "$GUI_APP_PID" 2>/dev/null
    GUI_APP_PID=""
    echo "$name shown"
done <<'LIST'
0 gas -
3 vle -
4 slab -
11 crystal -
10 periodic-liquid rdf
16 vicsek -
0 gas-speed speed
LIST
