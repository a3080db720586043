#include "profile/FileSave.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {
namespace {

// Offsets into a file are kept in 32 bits.
constexpr std::int64_t kMaxFileBytes = 0x7FFFFFFF;

thread_local int lastErrorNumber = 0;

// The system's words for `code`, noted as the reason of this failure.
std::string SystemError(int code)
{
    lastErrorNumber = code;
    return std::strerror(code);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error a late write-back may give.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Maps the fresh pages of a large buffer in one call instead of one page
// fault per 4 KiB page as they are first written (about a thousand for a
// 5 MB data file). Only a hint: kernels before 5.14 refuse it.
void PrefaultPages(char* data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kWorthIt = 1 << 20;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (size < kWorthIt || page == 0 || (page & (page - 1)) != 0)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end <= begin)
        return;
#ifdef MADV_HUGEPAGE
    // In 2 MiB pages where the system allows: 25 page faults for a 50 MB
    // file instead of 12,800, which cost more than reading it.
    constexpr std::uintptr_t kHugePage = 2u << 20;
    const auto hugeBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const auto hugeEnd = end & ~(kHugePage - 1);
    if (hugeEnd > hugeBegin)
        (void)::madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
#endif
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

// The name of a temporary file of a save of `name`: "." name "." pid "-"
// counter "-" random ".tmp". IsTemporaryOf tells such names. The pid only
// keeps the names of two processes apart: whether a save still runs is told
// by the lock its writer holds on the file (another PID namespace, a
// container sharing the folder, sees other numbers).
std::string TemporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
        + std::to_string(random() % 1000000) + ".tmp";
}

// True when `file` is the name of a temporary file of a save of `name`.
bool IsTemporaryOf(std::string_view file, std::string_view name)
{
    const std::string prefix = "." + std::string(name) + ".";
    if (!file.starts_with(prefix) || !file.ends_with(".tmp"))
        return false;
    file = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    const auto isNumber = [](std::string_view digits) {
        return !digits.empty() && digits.size() < 10
            && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t first = file.find('-');
    const std::size_t second = first == std::string_view::npos ? first : file.find('-', first + 1);
    return second != std::string_view::npos && isNumber(file.substr(0, first))
        && isNumber(file.substr(first + 1, second - first - 1)) && isNumber(file.substr(second + 1));
}

} // namespace

int LastFileErrorNumber()
{
    return lastErrorNumber;
}

bool IsNonRegularFile(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

void RemoveStaleTemporaries(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        if (!IsTemporaryOf(entry->d_name, name))
            continue;
        // A save holds a lock on its temporary file until the rename: one
        // that nobody holds was left by a save that ended without it.
        const int fd = ::openat(::dirfd(directory), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)::unlinkat(::dirfd(directory), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(directory);
}

std::string FollowLinks(const std::string& path)
{
    // As many links as the kernel follows in one path before ELOOP.
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return current;
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder.
        current = target.front() == '/' || current.find('/') == std::string::npos
            ? target : current.substr(0, current.rfind('/') + 1) + target;
    }
    return current;
}

FileIdentity FileIdentity::Of(const struct stat& status)
{
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.mtimeSeconds = status.st_mtim.tv_sec;
    identity.mtimeNanoseconds = status.st_mtim.tv_nsec;
    return identity;
}

std::optional<std::string> ReadWholeFile(const std::string& path, FileIdentity& identity, bool& missing,
                                         std::string& error)
{
    missing = false;
    lastErrorNumber = 0;
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer
    // for ever; it is then refused as no regular file below.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        missing = errno == ENOENT;
        error = "cannot open " + path + ": " + SystemError(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        error = "cannot examine " + path + ": " + SystemError(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = path + " is not a regular file";
        return std::nullopt;
    }
    if (status.st_size > kMaxFileBytes) {
        error = path + " is too large";
        lastErrorNumber = EFBIG;
        return std::nullopt;
    }
    // Sized by fstat; a file that grows meanwhile is read through a small
    // buffer, so the text is not left with room for a second copy.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    PrefaultPages(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    char more[4096];
    for (;;) {
        const bool full = done == bytes.size();
        const ssize_t got = full ? ::read(fd.get(), more, sizeof more)
                                 : ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = "cannot read " + path + ": " + SystemError(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        if (full)
            bytes.append(more, static_cast<std::size_t>(got));
        done += static_cast<std::size_t>(got);
        if (done > static_cast<std::size_t>(kMaxFileBytes)) {
            error = path + " is too large";
            lastErrorNumber = EFBIG;
            return std::nullopt;
        }
    }
    if (done < bytes.size())
        bytes.resize(done); // the file shrank while being read
    // The identity after the read: a change made while reading shows as a
    // new modification time on the next call, which then reads again.
    if (::fstat(fd.get(), &status) != 0) {
        error = "cannot examine " + path + ": " + SystemError(errno);
        return std::nullopt;
    }
    identity = FileIdentity::Of(status);
    return bytes;
}

bool SaveFileAtomically(const std::string& requestedPath, std::string_view bytes, FileIdentity& saved,
                        std::string& error)
{
    lastErrorNumber = 0;
    const std::string path = FollowLinks(requestedPath);
    const std::string folder = FolderOf(path);

    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        error = "cannot examine " + path + ": " + SystemError(errno);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        error = "cannot replace " + path + ": it is not a regular file";
        return false;
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryName(path);
        // 0666 lets the umask decide, as for any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = "cannot create a temporary file in " + folder + ": " + SystemError(errno);
        return false;
    }
    Descriptor file(fd);
    // Held until the rename (or the removal) is done, through a descriptor
    // of its own, as the file is closed before: the temporary file of a
    // save in progress is never taken for one a killed save left.
    (void)::flock(file.get(), LOCK_EX | LOCK_NB);
    const Descriptor holdsLock(::dup(file.get()));
    const auto fail = [&](const std::string& step) {
        error = step + ": " + SystemError(errno);
        ::unlink(temporary.c_str());
        return false;
    };
    if (exists) {
        if (::fchmod(file.get(), old.st_mode & 07777) != 0)
            return fail("cannot set the permissions of " + temporary);
        // Only root can hand the file back to another owner; others keep theirs.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::geteuid() == 0)
            (void)::fchown(file.get(), old.st_uid, old.st_gid);
    }
    if (!WriteAll(file.get(), bytes))
        return fail("cannot write " + temporary);
    if (::fsync(file.get()) != 0)
        return fail("cannot flush " + temporary + " to the disk");
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return fail("cannot examine " + temporary);
    if (!file.close())
        return fail("cannot close " + temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("cannot replace " + path);
    saved = FileIdentity::Of(status);

    // The rename itself reaches the disk only with the folder.
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0 || ::fsync(directory.get()) != 0) {
        error = "cannot flush the folder " + folder + " to the disk: " + SystemError(errno);
        return false;
    }
    return true;
}

} // namespace qorv
