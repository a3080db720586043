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

# Waits up to 10 s for a window of the program whose caption matches $1 and
# whose id is none of $2 (a list of ids, the windows there before); prints
# its id. The 歌詞 menu's own popup is captioned as the question is.
wait_for_window() {
    local found
    for _ in $(seq 100); do
        found=$(xdotool search --pid "$pid" --name "$1" 2>/dev/null | grep -vxF -e "${2:-none}" | tail -n 1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# 歌詞 → 歌詞ファイルを読み込む from the window wid: waits for the file dialog
# captioned DIALOG (an extended regular expression), gives it FILE, and
# answers yes to the question before the recorded times are replaced. A
# loaded machine may show a dialog before it takes keys: the name is typed
# again (over what came through) while no question comes, and yes is said
# again while the question stays.
import_lyrics_file() {
    local dialog question before attempt
    xdotool key --clearmodifiers alt+l
    sleep 0.3
    xdotool key --clearmodifiers i
    dialog=$(wait_for_window "$1") || fail "no file dialog '$1' (the window's caption: $(xdotool getwindowname "$wid"))"
    before=$(xdotool search --pid "$pid" --name '^歌詞$' 2>/dev/null)
    for attempt in 1 2 3; do
        sleep 0.5
        [ "$attempt" = 1 ] || xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 10 "$2"
        xdotool key --clearmodifiers Return
        question=$(wait_for_window '^歌詞$' "$before") && break
    done
    [ -n "$question" ] || fail "no question before the times are replaced"
    for _ in $(seq 10); do
        sleep 0.3
        xdotool key --clearmodifiers alt+y
        for _ in $(seq 10); do
            xwininfo -id "$question" 2>/dev/null | grep -q IsViewable || return 0
            sleep 0.1
        done
    done
    fail "the question did not take yes"
}

# Waits until the data file ./qorv.qlt holds VALUE under SECTION and KEY: the
# window saves off its own thread, as long as that takes (30 s at most on a
# loaded machine). Leaves the last value read in `value`.
wait_for_stored() {
    for _ in $(seq 300); do
        value=$(./qorv-profile get qorv.qlt "$1" "$2")
        [ "$value" = "$3" ] && return 0
        sleep 0.1
    done
    xdotool search --pid "$pid" --name '^歌詞$' >/dev/null 2>&1 && echo "the question is still open"
    return 1
}
