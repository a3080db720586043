// The writer thread of the profile layer: saves the files in Background mode
// (see ProfileSaving.h) off the calling threads, one group of edits at a time.

#include "profile/FileLock.h"
#include "profile/FileSave.h"
#include "profile/ProfileSaving.h"
#include "profile/ProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qorv {
namespace {

using store::Edit;
using store::Entry;
using store::Store;
using Clock = std::chrono::steady_clock;

// The pause before a failed save is tried again by itself: the first, then
// doubling up to the longest. Tests set them long, to tell a retry asked
// for from one that waited.
struct RetryPauses {
    Clock::duration first = std::chrono::milliseconds(500);
    Clock::duration longest = std::chrono::milliseconds(8000);
};
RetryPauses retryPauses; // guarded by the store's mutex

struct Listeners {
    std::mutex mutex; // held while one runs, so that removal waits for it
    std::map<std::uint64_t, SaveListener> byId;
    std::uint64_t lastId = 0;
};

Listeners& TheListeners()
{
    static Listeners listeners;
    return listeners;
}

void Tell(const SaveReport& report)
{
    Listeners& listeners = TheListeners();
    std::lock_guard guard(listeners.mutex);
    for (const auto& [id, listener] : listeners.byId)
        listener(report);
}

// The file as the writer will save it: its own copy when no other writer
// has saved since, else the file read afresh. A file that has gone (its
// folder back empty after going away) is saved from the cached copy, which
// holds the file as last seen and every edit: never from an empty file that
// would hold only the edits. Returns false with `error`. Called without the
// store's mutex (`storeLock`), which it takes to copy the cache.
bool PrepareDiskCopy(Entry& entry, const std::string& target, const FileLock& lock,
                     std::unique_lock<std::mutex>& storeLock, std::string& error)
{
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        error = "cannot examine " + target + ": " + std::strerror(errno);
        return false;
    }
    const FileIdentity identity = exists ? FileIdentity::Of(status) : FileIdentity{};
    if (entry.disk && entry.diskIdentity == identity && entry.diskStamp == lock.stamp())
        return true;
    if (!exists) {
        storeLock.lock();
        if (entry.file) {
            entry.disk = std::make_unique<ProfileFile>(*entry.file);
            entry.diskUpTo = entry.lastNumber;
        }
        storeLock.unlock();
        if (entry.disk) {
            entry.diskIdentity = identity;
            entry.diskStamp = lock.stamp();
            return true;
        }
    }
    std::string bytes;
    FileIdentity readIdentity;
    if (exists) {
        bool missing = false;
        auto read = ReadWholeFile(target, readIdentity, missing, error);
        if (!read && !missing)
            return false;
        if (read)
            bytes = std::move(*read);
    }
    entry.disk = std::make_unique<ProfileFile>(std::move(bytes));
    entry.diskIdentity = readIdentity;
    entry.diskStamp = lock.stamp();
    // What is on disk holds every edit saved so far (or another program's
    // newer text); the pending ones go on top again.
    entry.diskUpTo = entry.savedUpTo;
    return true;
}

// One save of `entry`: every edit pending now, as one atomic, durable
// replacement of the file. Called and returns with `lock` held; works
// without it.
void SaveOnce(Store& store, const std::string& path, Entry& entry, std::unique_lock<std::mutex>& lock)
{
    entry.saving = true;
    entry.retryAsked = false;
    const std::vector<Edit> edits(entry.pending.begin(), entry.pending.end());
    const std::uint64_t upTo = edits.back().number;
    entry.savingUpTo = upTo;
    const FileIdentity cacheBase = entry.identity;
    const std::function<void(const std::string&)> beforeSave = store.beforeSave;
    const std::function<void(const std::string&, std::uint64_t)> afterSave = store.afterSave;
    lock.unlock();

    std::string error;
    bool saved = false;
    bool sameBase = false;
    FileIdentity savedIdentity;
    const std::string target = FollowLinks(path);
    // The errno of the step that failed, for the window to name the cause.
    int errorNumber = 0;
    std::optional<FileLock> fileLock = FileLock::Take(target, error);
    if (fileLock)
        RemoveStaleTemporaries(target);
    else
        errorNumber = errno;
    const bool prepared = fileLock && PrepareDiskCopy(entry, target, *fileLock, lock, error);
    if (fileLock && !prepared)
        errorNumber = LastFileErrorNumber();
    if (beforeSave)
        beforeSave(path);
    if (prepared) {
        // The cached copy was read from the version this save replaces.
        sameBase = entry.diskIdentity == cacheBase;
        // Noted beside the text and written into it in one pass when the
        // bytes are taken: a group of many edits costs one copy of the file.
        for (const Edit& edit : edits)
            if (edit.number > entry.diskUpTo)
                edit.applyTo(*entry.disk, true);
        entry.diskUpTo = std::max(entry.diskUpTo, upTo);
        std::string scratch;
        saved = SaveFileAtomically(target, entry.disk->fileBytes(scratch), savedIdentity, error);
        if (!saved)
            errorNumber = LastFileErrorNumber();
        // Even a failed save may have renamed (a folder that could not be
        // flushed): the others re-read rather than trust their copies.
        fileLock->renewStamp();
        entry.diskStamp = fileLock->stamp();
        if (saved)
            entry.diskIdentity = savedIdentity;
    }
    fileLock.reset();
    if (saved && afterSave)
        afterSave(path, upTo);

    lock.lock();
    entry.saving = false;
    SaveReport report{path, saved, error, 0, saved ? 0 : errorNumber};
    bool tell = false;
    if (saved) {
        while (!entry.pending.empty() && entry.pending.front().number <= upTo)
            entry.pending.pop_front();
        entry.savedUpTo = upTo;
        if (sameBase && entry.identity == cacheBase) {
            entry.identity = savedIdentity;
        } else {
            // Another program saved in between: read its text, with our
            // edits on top, at the next read.
            entry.file.reset();
            entry.identity = FileIdentity{};
        }
        tell = !entry.error.empty();
        entry.error.clear();
        entry.failuresInARow = 0;
    } else {
        entry.error = error.empty() ? "cannot save " + path : error;
        report.error = entry.error;
        entry.failedUpTo = upTo;
        const auto pause = std::min<Clock::duration>(retryPauses.first * (1 << std::min(entry.failuresInARow, 5)),
                                                     retryPauses.longest);
        ++entry.failuresInARow;
        // A retry asked for while this save ran is the next one, not one
        // after the pause.
        entry.retryAt = entry.retryAsked ? Clock::now() : Clock::now() + pause;
        entry.retryAsked = false;
        tell = true;
    }
    report.pendingEdits = entry.pending.size();
    // A file back in Immediate mode (see SetSaveMode) needs its copy no more.
    if (entry.mode == SaveMode::Immediate && !entry.hasWork())
        entry.disk.reset();
    if (tell) {
        lock.unlock();
        Tell(report);
        lock.lock();
    }
    // A flush that this failure ends returns once the listeners have heard
    // of it, so that what its caller says comes after their notice.
    if (!saved)
        ++entry.failedSaves;
    store.changed.notify_all();
}

// A file the writer may save now, or the end of store.files.
std::map<std::string, Entry>::iterator NextToSave(Store& store, Clock::time_point now, Clock::time_point& wakeAt)
{
    wakeAt = Clock::time_point::max();
    for (auto it = store.files.begin(); it != store.files.end(); ++it) {
        Entry& entry = it->second;
        if (!entry.hasWork() || entry.saving)
            continue;
        if (entry.error.empty() || entry.retryAt <= now)
            return it;
        wakeAt = std::min(wakeAt, entry.retryAt);
    }
    return store.files.end();
}

// One save of every file that has pending edits. The files are looked up
// one by one: the map may change while a save runs.
void SaveEachOnce(Store& store, std::unique_lock<std::mutex>& lock)
{
    std::vector<std::string> paths;
    for (const auto& [path, entry] : store.files)
        if (entry.hasWork() && !entry.saving)
            paths.push_back(path);
    for (const std::string& path : paths) {
        const auto found = store.files.find(path);
        if (found != store.files.end() && found->second.hasWork() && !found->second.saving)
            SaveOnce(store, found->first, found->second, lock);
    }
}

class Writer {
public:
    ~Writer()
    {
        {
            std::lock_guard guard(store_.mutex);
            stopping_ = true;
        }
        store_.changed.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    // Starts the thread on the first background edit. Called with the
    // store's mutex held.
    void wake()
    {
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        store_.changed.notify_all();
    }

private:
    void run()
    {
        std::unique_lock lock(store_.mutex);
        while (!stopping_) {
            Clock::time_point wakeAt;
            const auto next = store_.manual ? store_.files.end() : NextToSave(store_, Clock::now(), wakeAt);
            if (next != store_.files.end()) {
                SaveOnce(store_, next->first, next->second, lock);
                continue;
            }
            if (store_.manual || wakeAt == Clock::time_point::max())
                store_.changed.wait(lock);
            else
                store_.changed.wait_until(lock, wakeAt);
        }
        // At the program's end: one last try for every file that still has
        // edits, failed before or not.
        if (!store_.manual)
            SaveEachOnce(store_, lock);
    }

    Store& store_ = store::TheStore();
    bool stopping_ = false;
    std::thread thread_;
};

Writer& TheWriter()
{
    // Made after the store, so destroyed before it: the last saves still
    // find their files.
    store::TheStore();
    static Writer writer;
    return writer;
}

} // namespace

namespace store {

void QueueEdit(Store& store, Entry& entry, Edit edit)
{
    edit.number = ++entry.lastNumber;
    entry.pending.push_back(std::move(edit));
    (void)store;
    TheWriter().wake();
}

} // namespace store

void SetSaveMode(const std::string& filePath, SaveMode mode, std::chrono::milliseconds flushWait)
{
    if (mode == SaveMode::Immediate) {
        std::string error;
        FlushIniFile(filePath, flushWait, error);
    }
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    Entry& entry = store.files[filePath];
    if (entry.mode != mode)
        entry.confirmedInBackground = false; // a copy from before counts once checked again
    entry.mode = mode;
    // The writer's copy goes with the last pending edit. A flush that timed
    // out (another program holding the lock, a slow disk) leaves the writer
    // inside its save, working on that copy: it drops the copy itself once
    // every edit is saved.
    if (mode == SaveMode::Immediate && !entry.saving && !entry.hasWork())
        entry.disk.reset();
}

std::uint64_t AddSaveListener(SaveListener listener)
{
    Listeners& listeners = TheListeners();
    std::lock_guard guard(listeners.mutex);
    listeners.byId.emplace(++listeners.lastId, std::move(listener));
    return listeners.lastId;
}

void RemoveSaveListener(std::uint64_t id)
{
    Listeners& listeners = TheListeners();
    std::lock_guard guard(listeners.mutex);
    listeners.byId.erase(id);
}

namespace {

// Waits, with the store's mutex held, until the edits of `entry` up to
// `target` are on disk or a save that held them failed after `failedBefore`.
bool WaitForSave(Store& store, std::unique_lock<std::mutex>& lock, Entry& entry, std::uint64_t target,
                 std::uint64_t failedBefore, Clock::time_point deadline)
{
    return store.changed.wait_until(lock, deadline, [&] {
        return entry.savedUpTo >= target || (entry.failedSaves > failedBefore && entry.failedUpTo >= target);
    });
}

} // namespace

bool FlushIniFile(const std::string& filePath, std::chrono::milliseconds timeout, std::string& error)
{
    const auto deadline = Clock::now() + timeout;
    Store& store = store::TheStore();
    std::unique_lock lock(store.mutex);
    const auto found = store.files.find(filePath);
    if (found == store.files.end() || !found->second.hasWork())
        return true;
    Entry& entry = found->second;
    const std::uint64_t target = entry.lastNumber;
    const std::uint64_t failedBefore = entry.failedSaves;
    // With manual saves only the save in progress, if any, can still come:
    // a wait for edits it does not hold would only wait out the timeout.
    if (store.manual && (!entry.saving || entry.savingUpTo < target)) {
        error = filePath + ": saves are manual and no save in progress holds edit " + std::to_string(target);
        return false;
    }
    entry.retryAt = Clock::now();
    entry.retryAsked = true;
    store.changed.notify_all();
    if (!WaitForSave(store, lock, entry, target, failedBefore, deadline)) {
        error = filePath + ": still saving after " + std::to_string(timeout.count()) + " ms";
        return false;
    }
    if (entry.savedUpTo >= target)
        return true;
    error = entry.error;
    return false;
}

bool FlushAllIniFiles(std::chrono::milliseconds timeout, std::string& error)
{
    const auto deadline = Clock::now() + timeout;
    std::vector<std::string> paths;
    {
        Store& store = store::TheStore();
        std::lock_guard guard(store.mutex);
        for (const auto& [path, entry] : store.files)
            if (entry.hasWork())
                paths.push_back(path);
    }
    bool all = true;
    for (const std::string& path : paths) {
        std::string why;
        const auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                                   std::chrono::milliseconds(0));
        if (!FlushIniFile(path, left, why)) {
            error += (error.empty() ? "" : "; ") + why;
            all = false;
        }
    }
    return all;
}

void RetryFailedSaves()
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    for (auto& [path, entry] : store.files)
        if (!entry.error.empty() || entry.saving) {
            entry.retryAt = Clock::now();
            entry.retryAsked = true;
        }
    store.changed.notify_all();
}

std::size_t PendingIniEdits(const std::string& filePath)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    const auto found = store.files.find(filePath);
    return found == store.files.end() ? 0 : found->second.pending.size();
}

std::optional<std::string> WhyIniFileCannotBeSaved(const std::string& filePath)
{
    const std::string target = FollowLinks(filePath);
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return "cannot replace " + target + ": it is not a regular file";
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    // A save makes a temporary file and a lock file there: try the first.
    std::string probe = folder + "/.qorv-save-check-" + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return std::nullopt;
        return "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

void UseManualSavesForTesting(bool manual)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    store.manual = manual;
    store.changed.notify_all();
}

void RunPendingSavesForTesting()
{
    Store& store = store::TheStore();
    std::unique_lock lock(store.mutex);
    SaveEachOnce(store, lock);
}

std::uint64_t IniEditsMade(const std::string& filePath)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    const auto found = store.files.find(filePath);
    return found == store.files.end() ? 0 : found->second.lastNumber;
}

void SetAfterSaveHookForTesting(std::function<void(const std::string&, std::uint64_t)> afterSave)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    store.afterSave = std::move(afterSave);
}

void SetRetryPausesForTesting(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    retryPauses = first.count() == 0 ? RetryPauses{} : RetryPauses{first, longest};
}

void SetBeforeSaveHookForTesting(std::function<void(const std::string& filePath)> beforeSave)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    store.beforeSave = std::move(beforeSave);
}

} // namespace qorv
