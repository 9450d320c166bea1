#!/usr/bin/env bash
# The menus work by keyboard: Alt+p and the mnemonic of "&Hexagonal crystal"
# build the crystal (331 sites for N = 300, as the debug listing reports);
# Alt+m and "Monte Carlo  NVT (&Metropolis)" switch the running molecular
# dynamics to Monte Carlo (the debug timing lines change from MD to MC);
# Alt+b and "&Periodic" turn the wall lines of the view to grey dashes and
# replace the wall toggles by the shift buttons at the next tick.
. "$(dirname "$0")/harness.sh"

gui_start -D10 -N300 -Z7
poll 20 grep -q '^# initial cfg: N=300 cfg=0' "$GUI_OUT" || fail "no listing of the start-up gas"

# Prepare system, Hexagonal crystal
mark=$(wc -l <"$GUI_ERR")
keys alt+p h
poll 20 grep -q '^# initial cfg: N=331 cfg=11' "$GUI_OUT" || fail "Alt+p h did not build the crystal of 331"

# the crystal starts with Monte Carlo and switches to MD after its 40 sweeps
md_now() { tail -n +"$mark" "$GUI_ERR" | grep -q '^MD'; }
poll 20 md_now || fail "the crystal never switched to molecular dynamics"
keys alt+m m
mark=$(wc -l <"$GUI_ERR")
mc_now() { tail -n +"$mark" "$GUI_ERR" | grep -q '^MC'; }
poll 20 mc_now || fail "Alt+m m did not switch to Metropolis Monte Carlo"
mark=$(wc -l <"$GUI_ERR")
sleep 0.5
tail -n +"$mark" "$GUI_ERR" | grep -q '^MD' && fail "still molecular dynamics after Alt+m m"

# Boundary conditions, Periodic
shot box
keys alt+b p
# left wall line: grey dashes, no vermillion; the " left" toggle is replaced
# by "shift left" at the same place (the panels differ there)
periodic_shown() {
    shot periodic || return 1
    local c1 c2
    c1=$(convert "$GUI_WORK/periodic.png" -crop 7x698+0+31 +repage -fill black +opaque "rgb(192,192,192)" \
         -fill white -opaque "rgb(192,192,192)" -colorspace gray -format '%[fx:mean]' info:)
    c2=$(convert "$GUI_WORK/periodic.png" -crop 7x698+0+31 +repage -fill black +opaque "rgb(213,94,0)" \
         -fill white -opaque "rgb(213,94,0)" -colorspace gray -format '%[fx:mean]' info:)
    awk -v g="$c1" -v r="$c2" 'BEGIN{exit !(g > 0.2 && r == 0)}'
}
poll 20 periodic_shown || fail "the wall lines did not turn into grey dashes"
convert "$GUI_WORK/box.png" -crop 228x83+956+386 +repage "$GUI_WORK/wp1.png"
convert "$GUI_WORK/periodic.png" -crop 228x83+956+386 +repage "$GUI_WORK/wp2.png"
diff=$(compare -metric AE "$GUI_WORK/wp1.png" "$GUI_WORK/wp2.png" null: 2>&1 | cut -d' ' -f1)
[ "${diff%.*}" -gt 200 ] 2>/dev/null || fail "the wall panel did not change ($diff pixels)"
echo "keyboard ok (wall panel: $diff pixels changed)"
