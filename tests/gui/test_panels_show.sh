#!/usr/bin/env bash
# Every entry of the Show menu changes what the result panel draws: the
# convergence graphs of the quantities the method has (framed in green), the
# distribution functions on their dark green field, and for the volume and
# the integral of motion of a canonical MD run the notice "is not available"
# in vermilion instead of a graph.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

gui_start -N200   # a gas, MD with the Bussi thermostat (NVT)

# graph frame (0,120,0) on the top edge of the convergence graph; field of
# the distribution graphs; the notice's place
framed() { [ "$(pixel "$GUI_WORK/$1.png" 760 222)" = "0,120,0" ]; }
field() { [ "$(pixel "$GUI_WORK/$1.png" 1000 226)" != "255,255,255" ] && \
          [ "$(pixel "$GUI_WORK/$1.png" 1000 226)" = "$(pixel "$GUI_WORK/$1.png" 1001 226)" ]; }
notice() { [ "$(count_px "$GUI_WORK/$1.png" 200 45 733 226 vermilion)" -gt 50 ]; }

keys alt+s q
have_text() { result quantities && [ "$(count_px "$GUI_WORK/quantities.png" 300 20 718 250 vermilion)" = 0 ] && \
              ! framed quantities && ! notice quantities && \
              [ "$(nonwhite "$GUI_WORK/quantities.png" 300 60 718 122)" != 0 ]; }
poll 10 have_text || fail "the Quantities text is not shown"

# entry letter, name, what the picture must show
while read -r key name kind; do
    xdotool windowactivate --sync "$GUI_WIN" 2>/dev/null || true
    keys alt+s "$key"
    drawn() { result "$name" && ! same_image "$GUI_WORK/$name-result.png" "$GUI_WORK/quantities-result.png" && "$kind" "$name"; }
    poll 10 drawn || fail "Show $name: no $kind picture"
    echo "Show $name: $kind"
done <<'LIST'
e energy framed
t temperature framed
p pressure framed
v volume notice
m momentum framed
i intmotion notice
r rdf field
y yprofile field
d dprofile field
c cprofile field
LIST
