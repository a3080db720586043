# Shared by the scripts that try qorv on a fresh minimal Debian 12: making
# such a root with debootstrap, and running commands in it. Sourced.
# Needs root, debootstrap and a way to Debian's archive.

# Makes a minimal Debian 12 in DIR. With QORV_DEBIAN_BASE naming a root made
# before (by this function), copies that instead of downloading it again.
make_debian_root() {
    local dir=$1
    if [ -n "${QORV_DEBIAN_BASE:-}" ] && [ -d "$QORV_DEBIAN_BASE/usr" ]; then
        cp -a "$QORV_DEBIAN_BASE" "$dir"
    else
        debootstrap --variant=minbase bookworm "$dir" http://deb.debian.org/debian >"$dir.debootstrap.log" 2>&1 ||
            { echo "debootstrap failed; see $dir.debootstrap.log" >&2; return 1; }
    fi
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    mount -t proc proc "$dir/proc"
    mount --bind /dev "$dir/dev"
    mount -t tmpfs tmpfs "$dir/tmp"
}

# Unmounts what make_debian_root mounted and removes DIR; never while
# anything is still mounted in it (the host's /dev is bound there), and
# never across into another file system.
remove_debian_root() {
    local dir=$1 point
    [ -d "$dir" ] || return 0
    for point in tmp dev proc; do
        if mountpoint -q "$dir/$point"; then
            umount "$dir/$point" 2>/dev/null || umount -l "$dir/$point"
        fi
    done
    if grep -q " $dir/" /proc/mounts; then
        echo "still mounted below $dir; left in place" >&2
        return 1
    fi
    rm -rf --one-file-system "$dir" "$dir.debootstrap.log"
}

# Runs a shell command line as root in DIR, with a clean environment.
in_debian_root() {
    local dir=$1
    shift
    chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 "$@"
}
