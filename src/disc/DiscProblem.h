#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qorv {

// Why the device found no disc to play, for the window to tell the user.
// `detail` is the technical reason in English (libcdio's words and the like);
// a disc source that knows no finer kind reports Kind::ImageUnreadable with
// its own reason there, and that reason reaches the user as it is.
struct DiscProblem {
    enum class Kind {
        None,            // a disc was found
        NoDrive,         // no CD drive (the default one, or `path`)
        NoDisc,          // the drive `path` (empty: the default drive) holds no readable disc
        ImageMissing,    // the image `path` set in the settings does not exist
        ImageFileMissing, // the image's sheet names the file `path`, which does not exist
        ImageFileNameEncoding, // as ImageFileMissing, the name not UTF-8 nor of `readings`' code pages
        ImageShort,      // the file `path` is shorter than the image's sheet says
        ImageUnreadable, // the image `path` cannot be read, for the reason in `detail`
    };
    Kind kind = Kind::None;
    std::string path;   // the drive, the image or the image's data file meant
    std::string image;  // the image set in the settings, when there is one
    std::string detail;
    // ImageFileNameEncoding: each code page the name was read in, and the
    // path it then gave.
    std::vector<std::pair<std::string, std::string>> readings {};
};

// Where the disc the device was asked for was named, so that a refusal says
// what to check: [cdaudio] of qorv.ini, the command line, or the window's
// open commands (ディスク → ディスクイメージを開く…, a recent disc, a dropped
// file, ドライブを使う).
enum class DiscOrigin { Settings, CommandLine, Menu };

} // namespace qorv
