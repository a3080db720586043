#include "profile/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace qorv {
namespace {

std::uint64_t ReadStamp(int fd)
{
    std::uint64_t stamp = 0;
    if (::pread(fd, &stamp, sizeof stamp, 0) != static_cast<ssize_t>(sizeof stamp))
        return 0;
    return stamp;
}

} // namespace

std::string FileLock::PathFor(const std::string& dataPath)
{
    const std::size_t slash = dataPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : dataPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dataPath : dataPath.substr(slash + 1);
    return folder + "." + name + ".lock";
}

std::optional<FileLock> FileLock::Take(const std::string& dataPath, std::string& error,
                                       std::chrono::milliseconds wait)
{
    const std::string path = PathFor(dataPath);
    // 0666 lets the umask decide, as for the data file. A lock file another
    // user made may be ours to read only: flock() needs no more.
    bool writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EACCES) {
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Polled rather than blocking, so that a writer that stopped while
    // holding the lock costs a failed save with a reason, never a hang.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return FileLock(fd, writable, ReadStamp(fd));
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            char waited[32];
            std::snprintf(waited, sizeof waited, "%.1f s", static_cast<double>(wait.count()) / 1000);
            error = "another program has been saving " + dataPath + " for " + waited + " (it holds " + path + ")";
            ::close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(250));
    }
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_), writable_(other.writable_), stamp_(other.stamp_)
{
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        writable_ = other.writable_;
        stamp_ = other.stamp_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock()
{
    // Closing the only descriptor of the open file releases the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

void FileLock::renewStamp()
{
    if (!writable_)
        return;
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uint64_t fresh = 0;
    while (fresh == 0 || fresh == stamp_)
        fresh = random();
    if (::pwrite(fd_, &fresh, sizeof fresh, 0) == static_cast<ssize_t>(sizeof fresh))
        stamp_ = fresh;
}

} // namespace qorv
