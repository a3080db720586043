#include "profile/Profile.h"

#include "profile/FileSave.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileNames.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace qorv {
namespace {

// One parsed copy per path, trusted only while the file on disk still has
// the identity it had when it was read or last written by us.
struct CachedFile {
    FileIdentity identity;
    std::unique_ptr<ProfileFile> file;
    std::uint64_t lastUse = 0;
};

constexpr std::size_t kMaxCachedFiles = 8;

std::mutex cacheMutex;
std::map<std::string, CachedFile> cache;
std::uint64_t useCounter = 0;

thread_local std::string lastWriteError;
thread_local int lastWriteErrorNumber = 0;

std::string UpToNul(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

void EvictOldest()
{
    while (cache.size() > kMaxCachedFiles) {
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        cache.erase(oldest);
    }
}

// The up-to-date parsed copy of the file, or null when it cannot be read;
// with `forWrite`, a file that does not exist yet is an empty one. Called
// with cacheMutex held.
ProfileFile* CurrentFile(const std::string& path, bool forWrite, std::string& error)
{
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    const int statError = exists ? 0 : errno;
    const auto cached = cache.find(path);
    if (exists && cached != cache.end() && cached->second.identity == FileIdentity::Of(status)) {
        cached->second.lastUse = ++useCounter;
        return cached->second.file.get();
    }
    if (cached != cache.end())
        cache.erase(cached);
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
        if (!read && !(forWrite && missing))
            return nullptr;
        if (read)
            bytes = std::move(*read);
    }
    CachedFile entry{identity, std::make_unique<ProfileFile>(std::move(bytes)), ++useCounter};
    ProfileFile* file = entry.file.get();
    // A file not made yet keeps an empty identity until its first save.
    cache[path] = std::move(entry);
    EvictOldest();
    return file;
}

// Applies `edit` to the current copy of the file and saves it. On failure
// the cached copy is dropped, so the next call reads the old file again.
template <typename Edit>
bool EditAndSave(const std::string& path, Edit edit)
{
    std::string error;
    std::lock_guard lock(cacheMutex);
    lastWriteErrorNumber = 0;
    ProfileFile* file = CurrentFile(path, true, error);
    if (file == nullptr) {
        lastWriteError = error;
        if (lastWriteErrorNumber == 0)
            lastWriteErrorNumber = LastFileErrorNumber();
        return false;
    }
    edit(*file);
    std::string scratch;
    FileIdentity saved;
    if (!SaveFileAtomically(path, file->fileBytes(scratch), saved, error)) {
        cache.erase(path);
        lastWriteError = error;
        lastWriteErrorNumber = LastFileErrorNumber();
        return false;
    }
    cache[path].identity = saved;
    lastWriteError.clear();
    return true;
}

} // namespace

std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          const std::string& filePath)
{
    const std::string path = UpToNul(filePath);
    const std::string fallback = UpToNul(defaultValue);
    std::string error;
    std::lock_guard lock(cacheMutex);
    const ProfileFile* file = CurrentFile(path, false, error);
    if (file == nullptr)
        return fallback;
    auto value = file->read(CleanProfileText(section), CleanProfileText(key));
    return value ? std::move(*value) : fallback;
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    const std::string& filePath)
{
    const std::string cleanSection = CleanProfileText(section);
    const std::string cleanKey = CleanProfileText(key);
    const std::string cleanValue = CleanProfileText(value);
    return EditAndSave(UpToNul(filePath),
                       [&](ProfileFile& file) { file.set(cleanSection, cleanKey, cleanValue); });
}

bool EditIniSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values,
                    const std::function<bool(std::string_view key)>& removeKey, const std::string& filePath)
{
    const std::string cleanSection = CleanProfileText(section);
    return EditAndSave(UpToNul(filePath), [&](ProfileFile& file) {
        for (const auto& [key, value] : values)
            file.set(cleanSection, CleanProfileText(key), CleanProfileText(value));
        file.removeKeys(cleanSection, removeKey);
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

std::size_t CachedProfileBytes(const std::string& filePath)
{
    std::lock_guard lock(cacheMutex);
    const auto cached = cache.find(filePath);
    return cached == cache.end() ? 0 : cached->second.file->memoryBytes();
}

} // namespace qorv
