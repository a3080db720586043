#include "profile/Profile.h"

#include "profile/FileLock.h"
#include "profile/FileSave.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileNames.h"
#include "profile/ProfileStore.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace qorv {

namespace store {

constexpr std::size_t kMaxCachedFiles = 8;

// The errno of the last failed write on this thread, for the window to name
// the cause in Japanese.
thread_local int lastWriteErrorNumber = 0;

void Edit::applyTo(ProfileFile& file, bool later) const
{
    for (const auto& [key, value] : values) {
        if (later)
            file.setLater(section, key, value);
        else
            file.set(section, key, value);
    }
    if (removeKey)
        file.removeKeys(section, removeKey);
    // Noted beside the text like the values; taken out of it at once when
    // the edit goes straight into the text.
    for (const std::string& name : removeNames)
        file.removeLater(section, name);
    if (!later && !removeNames.empty())
        file.settle();
}

Store& TheStore()
{
    static Store store;
    return store;
}

Store::~Store()
{
    for (std::thread& preload : preloads)
        if (preload.joinable())
            preload.join();
}

void WaitForPreload(Store& store, std::unique_lock<std::mutex>& lock, const std::string& path)
{
    store.changed.wait(lock, [&] {
        const auto found = store.files.find(path);
        return found == store.files.end() || !found->second.loading;
    });
}

void EvictOldest(Store& store)
{
    const auto evictable = [](const Entry& entry) {
        return entry.file && entry.mode == SaveMode::Immediate && !entry.hasWork();
    };
    std::size_t cached = 0;
    for (const auto& [path, entry] : store.files)
        cached += entry.file ? 1 : 0;
    while (cached > kMaxCachedFiles) {
        auto oldest = store.files.end();
        for (auto it = store.files.begin(); it != store.files.end(); ++it)
            if (evictable(it->second) && (oldest == store.files.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == store.files.end())
            return;
        store.files.erase(oldest);
        --cached;
    }
}

// A writer passes its lock: a cached copy then counts only when no other
// writer has saved since (the lock's stamp), besides the file's identity.
ProfileFile* CurrentFile(Store& store, const std::string& path, bool forWrite, std::string& error,
                         const FileLock* lock)
{
    const auto found = store.files.find(path);
    Entry* entry = found == store.files.end() ? nullptr : &found->second;
    if (entry != nullptr && entry->file && entry->saving) {
        // The writer may be renaming its new file over this one right now:
        // the copy holds all it saves, and more.
        entry->lastUse = ++store.useCounter;
        return entry->file.get();
    }
    // A read of a file examined in this tick already. A write examines it
    // always: an edit goes on top of the newest text.
    if (store.checkPerTick && !forWrite && entry != nullptr && entry->file
        && entry->checkedInTick == store.readTick) {
        entry->lastUse = ++store.useCounter;
        return entry->file.get();
    }
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    const int statError = exists ? 0 : errno;
    if (exists && entry != nullptr && entry->file && entry->identity == FileIdentity::Of(status)
        && (lock == nullptr || entry->lockStamp == lock->stamp())) {
        entry->lastUse = ++store.useCounter;
        entry->confirmedInBackground = entry->mode == SaveMode::Background;
        entry->checkedInTick = store.readTick;
        return entry->file.get();
    }
    const bool pending = entry != nullptr && entry->hasWork();
    // A file saved in the background (the window's) that has gone (its
    // folder renamed away, a drive unplugged) keeps its last copy and the
    // edits made since: the lyrics stay in view, presses go on, and the next
    // save writes them all. Edits not yet saved stay readable in any mode.
    const bool keepsCopy = entry != nullptr
        && ((entry->mode == SaveMode::Background && entry->confirmedInBackground) || pending);
    if (!exists && keepsCopy && entry->file) {
        entry->lastUse = ++store.useCounter;
        return entry->file.get();
    }
    if (!exists && !(forWrite && statError == ENOENT)) {
        if (forWrite) {
            error = "cannot examine " + path + ": " + std::strerror(statError);
            lastWriteErrorNumber = statError;
        }
        return nullptr;
    }

    FileIdentity identity;
    std::string bytes;
    if (exists) {
        bool missing = false;
        auto read = ReadWholeFile(path, identity, missing, error);
        // A read keeps the last copy of a file that cannot be read now; a
        // write does only with edits pending (the writer then saves once the
        // file reads again), never replacing a file it could not read.
        if (!read && keepsCopy && entry->file && (!forWrite || pending || missing))
            return entry->file.get();
        if (!read && !((forWrite || pending) && missing))
            return nullptr;
        if (read)
            bytes = std::move(*read);
    }
    if (entry == nullptr)
        entry = &store.files[path];
    entry->file = std::make_unique<ProfileFile>(std::move(bytes));
    // Another program changed the file: its new text, and the edits of ours
    // that are still on their way to the disk.
    for (const Edit& edit : entry->pending)
        edit.applyTo(*entry->file, true);
    // A file not made yet keeps an empty identity until its first save.
    entry->identity = identity;
    entry->lockStamp = lock != nullptr ? std::optional<std::uint64_t>(lock->stamp()) : std::nullopt;
    entry->lastUse = ++store.useCounter;
    entry->checkedInTick = store.readTick;
    entry->confirmedInBackground = entry->mode == SaveMode::Background;
    ProfileFile* file = entry->file.get();
    EvictOldest(store);
    return file;
}

} // namespace store

namespace {

using store::Edit;
using store::lastWriteErrorNumber;
using store::Store;

thread_local std::string lastWriteError;

std::string UpToNul(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

// A file in Background mode takes the edit into its cached copy and its
// queue; returns nullopt for a file saved immediately.
std::optional<bool> QueueIfBackground(const std::string& path, Edit& edit)
{
    Store& store = store::TheStore();
    std::unique_lock guard(store.mutex);
    store::WaitForPreload(store, guard, path);
    const auto found = store.files.find(path);
    if (found == store.files.end() || found->second.mode != SaveMode::Background)
        return std::nullopt;
    std::string error;
    ProfileFile* file = store::CurrentFile(store, path, true, error);
    if (file == nullptr) {
        // An unreadable file is never replaced by one holding only our edits.
        lastWriteError = error;
        return false;
    }
    edit.applyTo(*file, true);
    store::QueueEdit(store, found->second, std::move(edit));
    lastWriteError.clear();
    return true;
}

// Applies the edit to the current copy of the file and saves it, under the
// writers' lock, which is taken before the cache so that readers in this
// process never wait on another program's save. On failure the cached copy
// is dropped, so the next call reads the old file again.
bool EditAndSave(const std::string& path, Edit edit)
{
    if (const std::optional<bool> queued = QueueIfBackground(path, edit))
        return *queued;
    std::string error;
    lastWriteErrorNumber = 0;
    const std::string target = FollowLinks(path);
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        lastWriteError = "cannot replace " + target + ": it is not a regular file";
        return false;
    }
    std::optional<FileLock> lock = FileLock::Take(target, error);
    if (!lock) {
        lastWriteError = error;
        return false;
    }
    RemoveStaleTemporaries(target);
    Store& store = store::TheStore();
    std::unique_lock guard(store.mutex);
    store::WaitForPreload(store, guard, path);
    ProfileFile* file = store::CurrentFile(store, path, true, error, &*lock);
    if (file == nullptr) {
        lastWriteError = error;
        if (lastWriteErrorNumber == 0)
            lastWriteErrorNumber = LastFileErrorNumber();
        return false;
    }
    // Noted beside the text and written into it in one pass when the bytes
    // are taken: an import of many lines costs one copy of the file, not
    // one per key (and holds the writers' lock that much shorter).
    edit.applyTo(*file, true);
    std::string scratch;
    FileIdentity saved;
    const bool ok = SaveFileAtomically(target, file->fileBytes(scratch), saved, error);
    // Even a failed save may have renamed (a folder that could not be
    // flushed): the others re-read rather than trust their copies.
    lock->renewStamp();
    if (!ok) {
        // The old file again at the next read; an entry the writer thread
        // still works on (edits left from Background mode) stays.
        if (const auto found = store.files.find(path);
            found != store.files.end() && (found->second.saving || found->second.hasWork())) {
            found->second.file.reset();
            found->second.identity = FileIdentity{};
        } else {
            store.files.erase(path);
        }
        lastWriteError = error;
        lastWriteErrorNumber = LastFileErrorNumber();
        return false;
    }
    store::Entry& entry = store.files[path];
    entry.identity = saved;
    entry.lockStamp = lock->stamp();
    lastWriteError.clear();
    return true;
}

// The values of an edit of one section, cleaned; nullopt when a key name
// cannot be stored (LastWriteIniError says why).
std::optional<Edit> SectionEdit(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values)
{
    Edit edit;
    edit.section = CleanProfileText(section);
    for (const auto& [key, value] : values) {
        edit.values.emplace_back(CleanProfileText(key), CleanProfileText(value));
        if (std::string problem = KeyNameProblem(edit.values.back().first); !problem.empty()) {
            lastWriteError = std::move(problem);
            return std::nullopt;
        }
    }
    return edit;
}

} // namespace

std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          const std::string& filePath)
{
    const std::string path = UpToNul(filePath);
    const std::string fallback = UpToNul(defaultValue);
    std::string error;
    Store& store = store::TheStore();
    std::unique_lock guard(store.mutex);
    store::WaitForPreload(store, guard, path);
    const ProfileFile* file = store::CurrentFile(store, path, false, error);
    const auto encoding = file != nullptr ? file->encoding() : ProfileFile::Encoding::Cp932;
    auto value = file != nullptr ? file->read(CleanProfileText(section), CleanProfileText(key)) : std::nullopt;
    return value ? std::move(*value) : ProfileFile::ShapeDefault(fallback, encoding);
}

std::vector<std::string> ReadIniSectionNames(const std::string& filePath)
{
    const std::string path = UpToNul(filePath);
    std::string error;
    Store& store = store::TheStore();
    std::unique_lock guard(store.mutex);
    store::WaitForPreload(store, guard, path);
    const ProfileFile* file = store::CurrentFile(store, path, false, error);
    return file != nullptr ? file->sectionNames() : std::vector<std::string> {};
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    const std::string& filePath)
{
    Edit edit;
    edit.section = CleanProfileText(section);
    edit.values.emplace_back(CleanProfileText(key), CleanProfileText(value));
    if (std::string problem = KeyNameProblem(edit.values.front().first); !problem.empty()) {
        lastWriteError = std::move(problem);
        return false;
    }
    return EditAndSave(UpToNul(filePath), std::move(edit));
}

bool EditIniSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values,
                    const std::function<bool(std::string_view key)>& removeKey, const std::string& filePath)
{
    std::optional<Edit> edit = SectionEdit(section, values);
    if (!edit)
        return false;
    edit->removeKey = removeKey;
    return EditAndSave(UpToNul(filePath), std::move(*edit));
}

bool EditIniSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values,
                    const std::vector<std::string>& removeKeys, const std::string& filePath)
{
    std::optional<Edit> edit = SectionEdit(section, values);
    if (!edit)
        return false;
    for (const std::string& key : removeKeys)
        edit->removeNames.push_back(CleanProfileText(key));
    return EditAndSave(UpToNul(filePath), std::move(*edit));
}

void PreloadIniFile(const std::string& filePath)
{
    const std::string path = UpToNul(filePath);
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    store::Entry& entry = store.files[path];
    if (entry.file || entry.loading)
        return;
    entry.loading = true;
    store.preloads.emplace_back([path, &store] {
        // Read and parsed without the store's lock: the other files stay
        // readable meanwhile.
        FileIdentity identity;
        bool missing = false;
        std::string error;
        auto bytes = ReadWholeFile(path, identity, missing, error);
        std::unique_ptr<ProfileFile> file = bytes ? std::make_unique<ProfileFile>(std::move(*bytes)) : nullptr;
        std::lock_guard done(store.mutex);
        store::Entry& loaded = store.files[path];
        loaded.loading = false;
        if (file && !loaded.file) {
            for (const Edit& edit : loaded.pending)
                edit.applyTo(*file, true);
            loaded.file = std::move(file);
            loaded.identity = identity;
            loaded.lockStamp.reset();
            loaded.lastUse = ++store.useCounter;
        }
        store.changed.notify_all();
    });
}

std::string LastWriteIniError()
{
    return lastWriteError;
}

int LastWriteIniErrorNumber()
{
    return lastWriteErrorNumber;
}

std::optional<IniReadProblem> IniFileReadProblem(const std::string& filePath)
{
    const std::string path = UpToNul(filePath);
    std::string error;
    Store& store = store::TheStore();
    std::unique_lock guard(store.mutex);
    store::WaitForPreload(store, guard, path);
    if (store::CurrentFile(store, path, false, error) != nullptr || error.empty())
        return std::nullopt;
    return IniReadProblem{error, LastFileErrorNumber()};
}

void CheckIniFilesPerTick(bool perTick)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    store.checkPerTick = perTick;
    ++store.readTick;
}

void NextIniReadTick()
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    ++store.readTick;
}

std::size_t CachedProfileBytes(const std::string& filePath)
{
    Store& store = store::TheStore();
    std::lock_guard guard(store.mutex);
    const auto cached = store.files.find(filePath);
    return cached == store.files.end() || !cached->second.file ? 0 : cached->second.file->memoryBytes();
}

} // namespace qorv
