#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qorv {

// A file of audio that an image is made of, read as 16-bit stereo frames at
// 44.1 kHz. Calls come from one thread at a time.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The frames the file held when it was opened.
    virtual std::int64_t frames() const = 0;
    // Reads `count` frames from frame `first` into `out` (interleaved
    // left/right, host byte order). False when the file gives fewer.
    virtual bool read(std::int64_t first, std::size_t count, std::int16_t* out) = 0;
    // The file is still there and no shorter than when it was opened.
    virtual bool intact() const = 0;
    const std::string& path() const { return path_; }

protected:
    explicit FrameSource(std::string path)
        : path_(std::move(path))
    {
    }

private:
    std::string path_;
};

// Raw 16-bit stereo samples (a BIN file, a cdrdao raw file) from byte
// `byteOffset` on, little- or big-endian. Null with the reason when the file
// cannot be opened.
std::unique_ptr<FrameSource> OpenRawSource(const std::string& path, bool bigEndian, std::int64_t byteOffset,
                                           std::string& error);

// An audio file decoded with libsndfile (WAV, FLAC, Ogg, MP3, AIFF, ...), of
// any sample format, mono or stereo, at 44,100 Hz. Null with the reason (the
// file's name, and its rate when that is the fault) otherwise. Reads only the
// file's header and its last frame (to find a truncated file) when opening.
std::unique_ptr<FrameSource> OpenAudioFileSource(const std::string& path, std::string& error);

// Whether `path` names a regular file; otherwise the reason, naming it.
bool IsRegularFile(const std::string& path, std::string& error);

} // namespace qorv
