#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace qorv {

// What tells one version of a file from another: a file replaced by rename has
// a new inode; an edit in place changes the size or the modification time,
// which is kept to the nanosecond.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::int64_t mtimeNanoseconds = 0;

    static FileIdentity Of(const struct stat& status);
    bool operator==(const FileIdentity&) const = default;
};

// True when `path` (its links followed) is there but no regular file: a
// folder, a named pipe, a device. Such a file is never read or replaced.
bool IsNonRegularFile(const std::string& path);

// Reads a whole regular file, never waiting on a named pipe or a device. nullopt and `error` set on failure; `missing`
// tells a file that does not exist from one that cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, FileIdentity& identity, bool& missing,
                                         std::string& error);

// The file that `path` names once its symbolic links are followed, link by
// link, up to a target that is no link or does not exist yet: a save through
// a dangling link creates the file the link names instead of replacing the
// link. `path` itself when it is no link.
std::string FollowLinks(const std::string& path);

// Removes the temporary files that saves of `path` have left in its folder
// (a save killed before its rename): those of the pattern SaveFileAtomically
// makes whose lock no save holds (a save holds one on its temporary file
// until it is renamed), whatever process number their names hold. Call it
// holding the writers' lock of `path`.
void RemoveStaleTemporaries(const std::string& path);

// Replaces `path` with `bytes` so that a crash at any moment leaves either the
// old file or the new one: a temporary file in the same folder is written,
// flushed to the disk, given the old file's permissions and renamed over the
// old one, then the folder is flushed. A symbolic link is followed
// (FollowLinks), so the file it names is replaced and the link stays. On failure the temporary file is
// removed, `error` says which step failed and why, and false is returned.
bool SaveFileAtomically(const std::string& path, std::string_view bytes, FileIdentity& saved, std::string& error);

// The errno of the step that made this thread's last ReadWholeFile or
// SaveFileAtomically fail; 0 after a success, or when the step failed for a
// reason of its own (not a regular file). A file too large to read (2 GiB
// and more) gives EFBIG.
int LastFileErrorNumber();

} // namespace qorv
