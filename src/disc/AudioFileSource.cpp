// Audio files of a rip (WAV, FLAC, Ogg, MP3, AIFF), decoded with libsndfile.

#include "disc/CdFormat.h"
#include "disc/FrameSource.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <vector>

namespace qorv {

namespace {

class AudioFileSource final : public FrameSource {
public:
    AudioFileSource(std::string path, SNDFILE* file, const SF_INFO& info, std::int64_t bytes)
        : FrameSource(std::move(path))
        , file_(file)
        , channels_(info.channels)
        , frames_(info.frames)
        , bytesAtOpen_(bytes)
    {
    }
    ~AudioFileSource() override { sf_close(file_); }

    std::int64_t frames() const override { return frames_; }

    bool read(std::int64_t first, std::size_t count, std::int16_t* out) override
    {
        if (first < 0 || first + static_cast<std::int64_t>(count) > frames_)
            return false;
        if (first != position_) {
            if (sf_seek(file_, first, SEEK_SET) != first) {
                // Inside the frames the header gives: the file is short.
                position_ = -1;
                short_ = true;
                return false;
            }
            position_ = first;
        }
        std::int16_t* target = out;
        if (channels_ == 1) {
            mono_.resize(count);
            target = mono_.data();
        }
        const sf_count_t got = sf_readf_short(file_, target, static_cast<sf_count_t>(count));
        if (got < 0) {
            position_ = -1;
            short_ = true;
            return false;
        }
        position_ += got;
        if (channels_ == 1) {
            for (std::size_t i = count; i-- > 0;) {
                out[2 * i] = mono_[i];
                out[2 * i + 1] = mono_[i];
            }
        }
        if (got != static_cast<sf_count_t>(count)) {
            short_ = true;
            return false;
        }
        return true;
    }

    // A file that ended before the frames its header gives, found when a
    // read came up short, is as good as gone: the player ends the play as
    // it ends one from a disc taken out.
    bool intact() const override
    {
        struct stat now {};
        return !short_ && stat(path().c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_size >= bytesAtOpen_;
    }

private:
    SNDFILE* file_;
    int channels_;
    std::int64_t frames_;
    std::int64_t bytesAtOpen_;
    std::int64_t position_ = 0;
    bool short_ = false;
    std::vector<std::int16_t> mono_;
};

} // namespace

std::unique_ptr<FrameSource> OpenAudioFileSource(const std::string& path, std::string& error)
{
    if (!IsRegularFile(path, error))
        return nullptr;
    struct stat st {};
    stat(path.c_str(), &st);
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = path + " cannot be decoded (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    const auto refuse = [&](std::string reason) -> std::unique_ptr<FrameSource> {
        sf_close(file);
        error = path + " " + reason;
        return nullptr;
    };
    if (info.samplerate != cd::kSampleRate)
        return refuse("is at " + std::to_string(info.samplerate) + " Hz; a CD's audio is at 44100 Hz");
    if (info.channels != 1 && info.channels != 2)
        return refuse("has " + std::to_string(info.channels) + " channels; only mono and stereo play");
    if (!info.seekable || info.frames <= 0)
        return refuse(info.frames <= 0 ? std::string("holds no audio") : std::string("cannot be searched"));
    // Floating-point samples beyond full scale clip instead of wrapping round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The length is the header's: finding the file's true end would mean
    // decoding to it or seeking there, milliseconds a file (a FLAC rip of 20
    // tracks: most of the time its opening takes). A file cut short shows
    // when a read reaches the cut (see intact). The first frame decodes, or
    // the file is no audio at all.
    auto source = std::make_unique<AudioFileSource>(path, file, info, static_cast<std::int64_t>(st.st_size));
    std::int16_t first[2 * 2];
    if (!source->read(0, 1, first)) {
        error = path + " cannot be decoded: its first frame does not read";
        return nullptr;
    }
    return source;
}

} // namespace qorv
