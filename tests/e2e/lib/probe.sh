# Shared by the probes that the end-to-end scripts run on the virtual display
# (sourced in the probe, after cd into the program directory).

fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

# Waits up to 10 s for the virtual display to take connections.
wait_for_display() {
    for _ in $(seq 100); do
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the virtual display did not come up"
}

# Starts ./qorv (its stderr added to stderr.txt) and waits up to 10 s for its
# window whose caption matches the extended regular expression NAME; sets pid
# and wid. On a loaded machine the fresh Xvfb now and then refuses the
# program's first connection ("could not connect to display") although it
# takes others; then the program is started once more.
start_program() {
    local attempt start
    for attempt in 1 2; do
        wait_for_display
        start=$(stat -c %s stderr.txt 2>/dev/null || echo 0)
        ./qorv 2>>stderr.txt &
        pid=$!
        wid=
        for _ in $(seq 100); do
            wid=$(xdotool search --pid "$pid" --name "$1" 2>/dev/null | head -n 1)
            [ -n "$wid" ] && return 0
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$pid" 2>/dev/null && fail "no window"
        tail -c +"$((start + 1))" stderr.txt | grep -q "could not connect to display" || fail "the program exited before its window came up"
        echo "the display refused the program's connection; starting it again" >&2
    done
    fail "the display refused the program's connection twice"
}

# Waits up to TENTHS tenths of a second for the window wid to be captioned
# EXPECTED; leaves the last caption seen in caption.
wait_for_caption() {
    caption=
    for _ in $(seq "$2"); do
        caption=$(xdotool getwindowname "$wid")
        [ "$caption" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to TENTHS tenths of a second until the window wid shows a lyric
# line: dark text in the area that AREA_FILE gives ("W H X Y", from
# write_lyric_line_area). The program's own clock shows the line at its
# start time, so what follows it follows what the program plays, whatever
# the machine's load did to the start of the sound.
wait_for_lyric_line() {
    local w h x y darkest
    read -r w h x y <"$1"
    for _ in $(seq "$2"); do
        import -window "$wid" -crop "${w}x${h}+${x}+${y}" +repage lyric-area.png 2>/dev/null &&
            darkest=$(convert lyric-area.png -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null) &&
            awk -v d="$darkest" 'BEGIN { exit !(d < 0.4) }' && return 0
        sleep 0.1
    done
    return 1
}
