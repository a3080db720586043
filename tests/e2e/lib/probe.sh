# Shared by the probes that the end-to-end scripts run on the virtual display
# (sourced in the probe, after cd into the program directory).

fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }

# Starts ./qorv (its stderr added to stderr.txt) and waits up to 10 s for its
# window whose caption matches the extended regular expression NAME; sets pid
# and wid.
start_program() {
    ./qorv 2>>stderr.txt &
    pid=$!
    wid=
    for _ in $(seq 100); do
        wid=$(xdotool search --pid "$pid" --name "$1" 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window"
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
