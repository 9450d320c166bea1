#!/usr/bin/env bash
# Two droplets placed at random overlap somewhere; switched straight to
# molecular dynamics (method=4: NVE, no automatic start pending) the run
# blows up in its first steps: the view shows the banner "Molecular Dynamics failed!" over the
# information panel, both its lines inside the window, the timer pauses, and the program carries on with Monte
# Carlo (the debug timing lines switch to MC) instead of ending.
. "$(dirname "$0")/harness.sh"

gui_start -D20 -I7 -N300 -Z3 -Pmethod=4
poll 20 grep -q '^MDerror' "$GUI_ERR" || fail "no MD failure reported"

# the banner: yellow background, vermillion text, over the information panel
banner_shown() {
    shot banner || return 1
    [ "$(pixel "$GUI_WORK/banner.png" 1185 90)" = "240,228,66" ] || return 1
    local red
    red=$(convert "$GUI_WORK/banner.png" -crop 470x60+716+28 +repage -fill black +opaque "rgb(213,94,0)" \
          -fill white -opaque "rgb(213,94,0)" -colorspace gray -format '%[fx:mean]' info:)
    awk -v f="$red" 'BEGIN{exit !(f > 0.02)}'
}
poll 20 banner_shown || fail "no error banner in the window"
# both lines end inside the window: no text in the banner's last 8 columns
edge=$(convert "$GUI_WORK/banner.png" -crop 8x66+1184+26 +repage -fill black -fuzz 20% +opaque "rgb(213,94,0)" \
       -fill white -fuzz 20% -opaque "rgb(213,94,0)" -colorspace gray -format '%[fx:mean]' info:)
[ "$edge" = 0 ] || fail "the banner's text runs into the window's edge"

# on with Monte Carlo: MC timing lines after the failure, the program alive
after=$(grep -n '^MDerror' "$GUI_ERR" | tail -n1 | cut -d: -f1)
mc_after() { tail -n +"$after" "$GUI_ERR" | grep -q '^MC'; }
poll 20 mc_after || fail "no Monte Carlo steps after the failure"
app_running || fail "the program ended after the failure"
echo "md failure ok"
