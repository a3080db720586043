# Shared by the end-to-end scripts, most of which run the program on the demo
# disc. Sourced (not a test itself: only tests/e2e/*.sh are registered),
# after bin_dir is set.

# Exits with 77 (skipped) unless every named tool is on PATH.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

# Exits with 77 (skipped) unless the program, its CD audio device console
# (without it the program has no drive), the demo tools and the demo disc
# were built.
require_demo_build() {
    local file
    for file in qorv qorv-mci qorv-demo-install qorv-profile demo/qorv-demo.cue demo/qorv-demo.qlt; do
        [ -e "$bin_dir/$file" ] || { echo "skipped: $bin_dir/$file was not built"; exit 77; }
    done
}

# A temporary program directory, removed on exit, in $work: the program, the
# demo disc installed into its profile files, and silent output
# ([cdaudio] Output=none). Sets disc_key to the demo disc's key and
# demo_tracks to its number of audio tracks.
make_demo_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$bin_dir/qorv" "$work/"
    cp -r "$bin_dir/demo" "$work/demo"
    "$bin_dir/qorv-demo-install" "$work" "$work/demo" >/dev/null || { echo "demo installer failed"; exit 1; }
    "$bin_dir/qorv-profile" set "$work/qorv.ini" cdaudio Output none || exit 1
    disc_key=$(head -n 1 "$work/demo/qorv-demo.qlt" | tr -d '[]\r')
    demo_tracks=$(grep -c 'TRACK .* AUDIO' "$work/demo/qorv-demo.cue")
}

# Writes to FILE the caption the window takes while the demo's track 1
# plays, from the demo's own lyrics file: the track's title, " - ", the
# disc's title and " Support System".
write_first_track_caption() {
    local disc_title track_title
    disc_title=$("$bin_dir/qorv-profile" get "$work/qorv.qlt" "$disc_key" Title)
    track_title=$("$bin_dir/qorv-profile" get "$work/qorv.qlt" "$disc_key-1" Title)
    [ -n "$disc_title" ] && [ -n "$track_title" ] || { echo "no titles in the demo's lyrics file"; exit 1; }
    printf '%s - %s Support System' "$track_title" "$disc_title" >"$1"
}

# Writes to FILE where 再生 is, "X Y" in the window's pixels at 96 dpi (15
# twips a pixel): left 2160 and 1095 wide; its top 1.5 button heights (375)
# below the last track slot's row, which is 375 x (tracks - 1) + 120. Below
# the menu bar, taken as 24 px: the button is 25 px high, so any menu bar
# from 12 to 36 px is still a hit.
write_play_button() {
    awk -v n="$demo_tracks" 'BEGIN { printf "%d %d\n", (2160 + 1095 / 2) / 15, (375 * (n - 1) + 120 + 562.5 + 375 / 2) / 15 + 24 }' \
        >"$1"
}

# Writes to FILE the lyric line's area, "WIDTH HEIGHT X Y" in the window's
# pixels as write_play_button counts them: LabelKashiBlack, left 240, 6000 by
# 510 twips, its top 3 button heights below the last track slot's row.
write_lyric_line_area() {
    awk -v n="$demo_tracks" 'BEGIN { printf "%d %d %d %d\n", 6000 / 15, 510 / 15, 240 / 15, (375 * (n - 1) + 120 + 3 * 375) / 15 + 24 }' \
        >"$1"
}

# Runs $work/probe.sh on a virtual X display for at most SECONDS, prints its
# output, and fails (with the program's stderr) unless it printed PASS. The
# probe gets the program directory and this folder (for probe.sh) as $1, $2.
run_probe() {
    local seconds=$1 output lib
    lib=$(dirname "${BASH_SOURCE[0]}")
    output=$(timeout "$seconds" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/probe.sh" "$work" "$lib" 2>&1)
    echo "$output"
    echo "$output" | grep -q '^PASS$' || { echo "--- program's stderr:"; cat "$work/stderr.txt" 2>/dev/null; exit 1; }
}
