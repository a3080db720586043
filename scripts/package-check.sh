#!/usr/bin/env bash
# Builds the Debian package and tries it as a user of a fresh Debian 12
# would: installs it with apt into a clean minimal Debian 12 root
# (debootstrap), runs `qorv --version`, puts the installed demo into a user's
# data with qorv-demo-install, starts the program under xvfb, plays the
# demo, records one time with Enter, and checks that the time was saved in
# the user's folder and that cue sheets open with qorv. Saves a screenshot
# as build-package/installed.png.
#   sudo bash scripts/package-check.sh
# Runs as root (debootstrap, chroot); QORV_DEBIAN_BASE: see
# scripts/lib/debian-root.sh. Not part of CI: it downloads a Debian root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian-root.sh

echo "== building the package"
bash scripts/setup.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DQORV_BUILD_TESTS=OFF >/dev/null
cmake --build build-package --parallel "$(nproc)" >/dev/null
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/qorv_*_*.deb)
echo "$deb: $(du -h "$deb" | cut -f1)"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

root=$(mktemp -d /var/tmp/qorv-package-check.XXXXXX)
rmdir "$root"
trap 'remove_debian_root "$root"' EXIT
echo "== a fresh Debian 12 root"
make_debian_root "$root"
cp "$deb" "$root/tmp/"

echo "== apt install ./$(basename "$deb")"
in_debian_root "$root" sh -c 'apt-get update -q >/dev/null &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/'"$(basename "$deb")"' 2>&1 | grep -E "^(Need to get|After this|Setting up qorv)"'
echo "== and what this check itself needs: xvfb, xdotool, xdg-utils, x11-utils, x11-apps, desktop-file-utils"
in_debian_root "$root" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    xvfb xauth xdotool xdg-utils x11-utils x11-apps desktop-file-utils >/dev/null'

echo "== qorv --version"
in_debian_root "$root" qorv --version
in_debian_root "$root" useradd --create-home --shell /bin/bash user

cat >"$root/tmp/user-check.sh" <<'CHECK'
set -u
cd "$HOME"
echo "== qorv --help (its data folders)"
qorv --help | sed -n '/^Data files:/,$p'
echo "== qorv-demo-install"
qorv-demo-install
qorv-profile set qorv.ini cdaudio Output none
echo "== the program under xvfb"
cat >probe.sh <<'PROBE'
set -u
fail() { echo "FAIL: $*"; exit 1; }
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
# Starts qorv with the given arguments and waits for its window: pid, wid.
start() {
    qorv "$@" 2>>"$HOME/stderr.txt" &
    pid=$!
    wid=
    for _ in $(seq 100); do
        wid=$(xdotool search --pid "$pid" --name 'Support System|^0$' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program exited before its window came up"
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window"
    sleep 0.5
}
# Clicks 再生 (where tests/e2e/demo_plays_lyrics.sh finds it for the demo's
# 3 tracks) and waits for the caption to name the track and the disc.
play() {
    xdotool mousemove --window "$wid" 180 132 click 1
    for _ in $(seq 50); do
        case $(xdotool getwindowname "$wid") in *" - "*) break ;; esac
        sleep 0.1
    done
    caption=$(xdotool getwindowname "$wid")
    echo "caption: $caption"
    case $caption in *qorv*" Support System") ;; *) fail "the demo does not play" ;; esac
}
stop() { kill "$pid"; wait "$pid" 2>/dev/null; }

echo "-- qorv, with the demo set in qorv.ini"
start
play
sleep 3
lyrics=$HOME/.local/share/qorv/qorv.qlt
before=$(md5sum <"$lyrics")
xdotool key --window "$wid" Return
sleep 1
[ "$before" != "$(md5sum <"$lyrics")" ] || fail "Enter saved nothing into $lyrics"
echo "Enter saved a time into $lyrics"
xwd -root -silent >/tmp/installed.xwd
stop

echo "-- qorv FILE, as a double-click on the cue sheet starts it (no Image in qorv.ini)"
qorv-profile set qorv.ini cdaudio Image ""
start /usr/share/qorv/demo/qorv-demo.cue
play
stop
echo PASS
PROBE
HOME=$HOME xvfb-run -a -s "-screen 0 800x600x24" bash probe.sh 2>&1
echo "stderr of the program:"; sed 's/^/  /' "$HOME/stderr.txt" 2>/dev/null || true
echo "== the data files"
ls -l "$HOME/.config/qorv" "$HOME/.local/share/qorv"
echo "== which program opens a cue sheet"
xdg-mime query default application/x-cue
CHECK
in_debian_root "$root" su - user -c 'bash /tmp/user-check.sh' | tee build-package/package-check.log
if command -v convert >/dev/null && [ -f "$root/tmp/installed.xwd" ]; then
    convert "xwd:$root/tmp/installed.xwd" build-package/installed.png && echo "screenshot: build-package/installed.png"
fi
grep -q '^PASS$' build-package/package-check.log && ! grep -q '^FAIL' build-package/package-check.log
