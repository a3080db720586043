// BIN and raw audio files, read with pread.

#include "disc/FrameSource.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {

namespace {

// Hands out 4-byte stereo frames from any position. pread takes its own offset, so no file
// position is kept between reads. The object owns the descriptor until destruction.
class RawFileSource final : public FrameSource {
public:
    // Bytes are swapped when file and machine differ: a big-endian file on a little-endian machine
    // compares true with false and sets swap_.
    RawFileSource(std::string path, int fd, bool bigEndian, std::int64_t byteOffset, std::int64_t bytes)
        : FrameSource(std::move(path))
        , fd_(fd)
        , swap_(bigEndian != (std::endian::native == std::endian::big))
        , byteOffset_(byteOffset)
        , bytesAtOpen_(bytes)
    {
    }
    ~RawFileSource() override { close(fd_); }

    // Only whole frames count: 10 bytes after the offset make 2 frames, and an offset past the end
    // makes 0.
    std::int64_t frames() const override { return std::max<std::int64_t>(bytesAtOpen_ - byteOffset_, 0) / 4; }

    bool read(std::int64_t first, std::size_t count, std::int16_t* out) override
    {
        const std::size_t bytes = count * 4;
        auto* target = reinterpret_cast<char*>(out);
        std::size_t done = 0;
        while (done < bytes) {
            // pread may deliver less than asked, so each pass resumes behind the bytes already in
            // place. Frame 10 with a byte offset of 44 starts at byte 84.
            const ssize_t got = pread(fd_, target + done, bytes - done, static_cast<off_t>(byteOffset_ + first * 4 + static_cast<std::int64_t>(done)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false; // past the file's end: it was cut short while in use
            done += static_cast<std::size_t>(got);
        }
        if (swap_) {
            for (std::size_t i = 0; i < count * 2; ++i) {
                // Shifting the unsigned value keeps sign bits out of the result: 0x1234 becomes
                // 0x3412.
                const auto u = static_cast<std::uint16_t>(out[i]);
                out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u << 8) | (u >> 8)));
            }
        }
        return true;
    }

    bool intact() const override
    {
        // Looks the path up afresh instead of asking the descriptor, so a file deleted or
        // shortened since opening is noticed. Growth is accepted.
        struct stat now {};
        return stat(path().c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_size >= bytesAtOpen_;
    }

private:
    int fd_;
    bool swap_;
    std::int64_t byteOffset_;
    std::int64_t bytesAtOpen_;
};

} // namespace

bool IsRegularFile(const std::string& path, std::string& error)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    return true;
}

std::unique_ptr<FrameSource> OpenRawSource(const std::string& path, bool bigEndian, std::int64_t byteOffset,
                                           std::string& error)
{
    if (!IsRegularFile(path, error))
        return nullptr;
    // Non-blocking, so a file swapped for a pipe since the check cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Repeats the check on the descriptor, since the path may name something else by now.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = path + " is not a regular file";
        return nullptr;
    }
    // The source takes over the descriptor here.
    return std::make_unique<RawFileSource>(path, fd, bigEndian, byteOffset, static_cast<std::int64_t>(st.st_size));
}

} // namespace qorv
