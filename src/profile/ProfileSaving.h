#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qorv {

// How WriteIniString and EditIniSection save one file.
enum class SaveMode {
    // The call saves the whole file before it returns and says whether it
    // reached the disk; on failure the edit is dropped and the old values
    // stay. The default: the tools report the outcome in their exit code.
    Immediate,
    // The call edits the cached copy, so every read sees the edit at once,
    // and returns true; the profile layer's writer thread saves the file,
    // durably and atomically as Immediate does, gathering the edits that
    // arrive during a save into the next one. The file on disk is always the
    // cached copy after some prefix of the edits. A failed save keeps the
    // edits pending, in order, is reported to the save listeners, and is
    // tried again after a pause that grows from 0.5 s to 8 s, or at once on
    // RetryFailedSaves or FlushIniFile.
    Background,
};

// Sets the mode of a file (a path as given to WriteIniString). A file that
// goes back to Immediate is flushed first.
void SetSaveMode(const std::string& filePath, SaveMode mode);

// What the writer thread tells about a file in Background mode.
struct SaveReport {
    std::string filePath;
    bool saved = false;       // false: a save failed; true: saved after an earlier failure
    std::string error;        // why it failed (as LastWriteIniError words it)
    std::size_t pendingEdits; // edits not yet on disk after this save
    int errorNumber = 0;      // the errno of the failed step, 0 when unknown
};
using SaveListener = std::function<void(const SaveReport&)>;

// Listeners run on the writer thread, after a failed save and after the
// first save that succeeds after a failure; they must be quick (post the
// report to their own thread). Removal waits for a running call to end.
std::uint64_t AddSaveListener(SaveListener listener);
void RemoveSaveListener(std::uint64_t id);

// Waits until every edit of the file made before the call is on disk (true),
// or a save that held them failed or `timeout` passed (false, `error` says
// why). A file with failed saves is tried again at once. With manual saves
// (below), returns false at once unless a save in progress holds them all.
bool FlushIniFile(const std::string& filePath, std::chrono::milliseconds timeout, std::string& error);

// The same for every file in Background mode; `error` names the files.
bool FlushAllIniFiles(std::chrono::milliseconds timeout, std::string& error);

// Tries every failed save again now.
void RetryFailedSaves();

// Edits of the file not yet on disk.
std::size_t PendingIniEdits(const std::string& filePath);
// Background edits of the file made so far: the number of the last one
// (they are numbered from 1 in the order made).
std::uint64_t IniEditsMade(const std::string& filePath);

// Why the file could not be saved now, or nullopt when it could: its folder
// must take a new file (one is made and removed again) and the file, when
// present, must be a regular one. Costs no write of the file itself.
std::optional<std::string> WhyIniFileCannotBeSaved(const std::string& filePath);

// For tests: with `manual`, the writer thread saves nothing (a flush then
// waits only for a save in progress, see FlushIniFile) and
// RunPendingSaves does one save per file with pending edits on the calling
// thread (one group of every edit pending when it starts on that file).
// `beforeSave`, when set, runs on the saving thread before each background
// save, with the file's path. (Benchmarks use these too.)
void UseManualSavesForTesting(bool manual);
void RunPendingSavesForTesting();
void SetBeforeSaveHookForTesting(std::function<void(const std::string& filePath)> beforeSave);
// `afterSave`, when set, runs on the saving thread after each background
// save that succeeded, with the number of the last edit it saved.
void SetAfterSaveHookForTesting(std::function<void(const std::string& filePath, std::uint64_t savedUpTo)> afterSave);

} // namespace qorv
