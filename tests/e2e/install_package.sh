#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks the layout a desktop
# expects (the program and its tools, a man page for each, the demo disc,
# the icons, the menu entry, the AppStream metadata); has the desktop and
# AppStream validators judge those files; and, for a build made for /usr,
# makes the Debian package and has lintian judge it.
# Usage: install_package.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
build_dir=$(dirname "$bin_dir")
for tool in desktop-file-validate appstreamcli lintian file cpack; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build_dir/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

DESTDIR=$work/root cmake --install "$build_dir" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
root=$work/root$prefix

for file in bin/qorv bin/qorv-mci bin/qorv-profile bin/qorv-demo-install \
    share/qorv/demo/qorv-demo.cue share/qorv/demo/qorv-demo.bin share/qorv/demo/qorv-demo.qlt \
    share/applications/qorv.desktop share/metainfo/qorv.metainfo.xml \
    share/icons/hicolor/scalable/apps/qorv.svg share/doc/qorv/copyright share/doc/qorv/changelog.gz; do
    [ -f "$root/$file" ] || fail "$prefix/$file is not installed"
done
for program in "$root"/bin/*; do
    [ -x "$program" ] || fail "$program is not executable"
    name=$(basename "$program")
    [ -f "$root/share/man/man1/$name.1.gz" ] || fail "$name has no man page"
done
for size in 48 128 256; do
    file "$root/share/icons/hicolor/${size}x${size}/apps/qorv.png" | grep -q "PNG image data, $size x $size," ||
        fail "no ${size}x${size} PNG icon"
done
# The demo's cue names its BIN beside it, so the installed demo plays from there.
grep -q '^FILE "qorv-demo.bin"' "$root/share/qorv/demo/qorv-demo.cue" || fail "the installed cue does not name its BIN beside it"

# Installed elsewhere than its prefix (here under DESTDIR), the program still
# knows it is installed from where it is: the user's folders, not its bin/.
mkdir -p "$work/home"
folders=$(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" "$root/bin/qorv" --help 2>&1)
echo "$folders" | grep -qx "qorv.ini: $work/home/.config/qorv" ||
    fail "the installed program does not keep its settings in ~/.config/qorv: $(echo "$folders" | grep '^qorv\.')"
echo "$folders" | grep -qx "qorv.qlt: $work/home/.local/share/qorv" || fail "the installed program does not keep its lyrics in ~/.local/share/qorv"

desktop-file-validate "$root/share/applications/qorv.desktop" || fail "desktop-file-validate"
grep -q '^MimeType=.*application/x-cue;' "$root/share/applications/qorv.desktop" || fail "no cue sheets in MimeType"
grep -q '^Exec=qorv %f$' "$root/share/applications/qorv.desktop" || fail "Exec does not pass the file"
appstreamcli validate --no-net "$root/share/metainfo/qorv.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate"; }

if [ "$prefix" = /usr ]; then
    (cd "$build_dir" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
    deb=$(ls "$work/package"/qorv_*_*.deb)
    dpkg-deb -f "$deb" Depends | grep -q 'fonts-noto-cjk' || fail "the package does not depend on fonts-noto-cjk"
    dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package's Depends lack the linked libraries"
    dpkg-deb -f "$deb" Depends | grep -q 'libdiscid0' || fail "the package does not depend on libdiscid0 (disc IDs)"
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian found errors or warnings in $(basename "$deb")"
    grep -v 'running with root privileges' "$work/lintian.log"
else
    echo "the Debian package is checked only for a build made for /usr (this one: $prefix)"
fi
[ $failed -eq 0 ] && echo "install layout, desktop entry, AppStream metadata and package: all good"
exit $failed
