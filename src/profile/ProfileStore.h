#pragma once

// The profile layer's shared state: the cached copies of the files and, for
// files saved in the background, their pending edits and the writer's own
// copy. Internal to src/profile (Profile.cpp, BackgroundSaves.cpp).

#include "profile/FileSave.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileSaving.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qorv::store {

// One WriteIniString or EditIniSection, its texts already cleaned.
struct Edit {
    std::uint64_t number = 0;
    std::string section;
    std::vector<std::pair<std::string, std::string>> values;
    std::function<bool(std::string_view key)> removeKey; // may be empty
    std::vector<std::string> removeNames; // keys removed by name (ASCII case folded)

    // `later`: through ProfileFile::setLater, which costs the same on any
    // size of file; else straight into the text.
    void applyTo(ProfileFile& file, bool later) const;
};

struct Entry {
    // The cached copy: the file as last read (or saved by Immediate mode)
    // plus every edit made since, pending ones included. Null when not
    // cached; trusted while the file on disk still has `identity`.
    std::unique_ptr<ProfileFile> file;
    FileIdentity identity;
    std::optional<std::uint64_t> lockStamp; // the writers' lock stamp that goes with it
    std::uint64_t lastUse = 0;

    SaveMode mode = SaveMode::Immediate;
    // The cached copy was checked against the disk since the file went to
    // Background mode: only such a copy stands in for a file that has gone.
    bool confirmedInBackground = false;

    // Background saving. Edits are numbered from 1 in the order made;
    // every edit up to `savedUpTo` is on disk, the others are `pending`.
    std::deque<Edit> pending;
    std::uint64_t lastNumber = 0;
    std::uint64_t savedUpTo = 0;
    bool saving = false;           // the writer works on this file now
    std::uint64_t savingUpTo = 0;  // the last edit the save in progress holds
    std::string error;             // of the last failed save; empty after a success
    std::uint64_t failedUpTo = 0;  // the last edit that failed save held
    std::uint64_t failedSaves = 0; // failed saves so far
    int failuresInARow = 0;
    std::chrono::steady_clock::time_point retryAt;
    bool retryAsked = false; // a flush or a retry came during the save in progress

    // The writer's own copy, touched only while `saving`: the file as saved
    // last (or read), with every edit up to `diskUpTo` applied.
    std::unique_ptr<ProfileFile> disk;
    FileIdentity diskIdentity;
    std::optional<std::uint64_t> diskStamp;
    std::uint64_t diskUpTo = 0;

    bool loading = false; // PreloadIniFile is reading it
    std::uint64_t checkedInTick = 0; // the read tick in which the file on disk was last examined

    bool hasWork() const { return !pending.empty(); }
};

struct Store {
    ~Store();

    std::mutex mutex;
    std::condition_variable changed; // an edit queued, a save done, a mode changed
    std::map<std::string, Entry> files;
    std::uint64_t useCounter = 0;
    bool manual = false;
    std::function<void(const std::string&)> beforeSave;
    std::function<void(const std::string&, std::uint64_t)> afterSave;
    std::vector<std::thread> preloads;
    // CheckIniFilesPerTick: reads examine each file once per tick (numbered
    // from 1 by NextIniReadTick), not at every read.
    bool checkPerTick = false;
    std::uint64_t readTick = 1;
};

Store& TheStore();

// The up-to-date cached copy of the file, or null when it cannot be read;
// with `forWrite`, a file that does not exist yet is an empty one. A file
// with background edits keeps them across a re-read. Called with the
// store's mutex held.
ProfileFile* CurrentFile(Store& store, const std::string& path, bool forWrite, std::string& error,
                         const class FileLock* lock = nullptr);

// Waits while PreloadIniFile reads the file, so that it is read once.
void WaitForPreload(Store& store, std::unique_lock<std::mutex>& lock, const std::string& path);

// Queues an edit of a Background file (already applied to its cached copy)
// and wakes the writer. Called with the store's mutex held.
void QueueEdit(Store& store, Entry& entry, Edit edit);

// Drops cached copies beyond the few most recently used, never one with
// background edits. Called with the store's mutex held.
void EvictOldest(Store& store);

} // namespace qorv::store
