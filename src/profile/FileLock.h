#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qorv {

// The writers' lock of one data file: flock() on a lock file beside it
// (".qorv.qlt.lock" for "qorv.qlt"), because the data file itself is replaced
// by a rename on every save and a lock on it would be left behind with the
// old inode. Every save takes it around read, edit and rename, so two
// programs saving the same file take turns instead of renaming over each
// other's work. Readers never take it.
//
// The lock file also holds a stamp that each save renews. A writer that
// finds the stamp it left (or read) unchanged knows that no other writer has
// saved since, even where a reused inode, an equal size and the file
// system's coarse clock make two versions of the file look alike.
class FileLock {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{10000};

    // Takes the lock of the data file `dataPath` (already resolved through
    // its symbolic links), waiting at most `wait` for another writer. On
    // failure, nullopt with `error` set.
    static std::optional<FileLock> Take(const std::string& dataPath, std::string& error,
                                        std::chrono::milliseconds wait = kDefaultWait);

    // The lock file that guards `dataPath`.
    static std::string PathFor(const std::string& dataPath);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock(); // releases the lock

    // The stamp in the lock file when the lock was taken: 0 for a lock file
    // no save has stamped yet.
    std::uint64_t stamp() const { return stamp_; }

    // Records a save: writes a fresh stamp, which stamp() then gives. A lock
    // file that cannot be written (another user's, opened read-only) keeps
    // its stamp: the other writers then rely on the file's identity alone.
    void renewStamp();

private:
    FileLock(int fd, bool writable, std::uint64_t stamp) : fd_(fd), writable_(writable), stamp_(stamp) {}

    int fd_ = -1;
    bool writable_ = false;
    std::uint64_t stamp_ = 0;
};

} // namespace qorv
