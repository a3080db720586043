#pragma once

#include "disc/Disc.h"
#include "disc/FrameSource.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qorv {

struct ImageSheet;

// A disc made of a sheet's files: a .cue or cdrdao .toc over BIN or raw
// files, or over audio files (a rip), laid out as the pressed CD was:
// tracks back to back from LSN 0 (address 00:02:00, after the lead-in), each
// as long as its pieces, padded to whole sectors, the lead-out after the last
// audio. A rip thus has its CD's disc key.
class ImageDisc final : public Disc {
public:
    // Null with the reason when the sheet is malformed, a file is missing,
    // cannot be decoded, is not at 44.1 kHz or is shorter than the sheet
    // says, or the tracks are out of order.
    static std::unique_ptr<ImageDisc> open(const std::string& sheetPath, std::string& error);
    // The same from a sheet already read (`sheetPath` names it in messages).
    static std::unique_ptr<ImageDisc> layOut(const std::string& sheetPath, const ImageSheet& sheet, std::string& error);

    const DiscToc& toc() const override { return toc_; }
    // Fails when a file gives fewer frames than it held at opening.
    bool readSectors(std::int32_t lsn, int count, std::int16_t* samples) override;
    // Every file still there and no shorter than at opening.
    bool present() override;
    const DiscText& text() const override { return text_; }

    // Whether `path` names a sheet this class reads (.cue, .toc).
    static bool isSheet(const std::string& path);

private:
    ImageDisc() = default;

    // A run of the disc's frames taken from one file.
    struct Segment {
        std::int64_t discFrame;
        std::int64_t frames;
        FrameSource* source;
        std::int64_t sourceFrame;
    };

    std::mutex mutex_; // a reader let go by a stop may still be reading
    std::vector<std::unique_ptr<FrameSource>> sources_;
    std::vector<Segment> segments_; // in disc order
    DiscToc toc_;
    DiscText text_;
};

} // namespace qorv
