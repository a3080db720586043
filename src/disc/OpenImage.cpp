/*
 * Picks the reader for a disc image by its extension, and falls back to a sheet of the same stem
 * in the same folder.
 */
#include "disc/OpenImage.h"

#include "disc/DriveDisc.h"
#include "disc/ImageDisc.h"
#include "disc/ImageSheet.h"

#include <filesystem>

namespace qorv {

std::shared_ptr<Disc> OpenImageDisc(const std::string& path, std::string& reason)
{
    namespace fs = std::filesystem;
    if (ImageDisc::isSheet(path))
        return ImageDisc::open(path, reason);
    const fs::path given(path);
    if (sheet::Upper(given.extension().string()) == ".NRG")
        return DriveDisc::openImage(path, reason);
    // A data file named instead of its sheet (album.bin for album.cue).
    std::error_code ec;
    // The first sheet found decides: if it fails to open, its reason is returned and the remaining
    // extensions are not tried.
    for (const char* extension : {".cue", ".CUE", ".toc", ".TOC"}) {
        const fs::path sheet = fs::path(given).replace_extension(extension);
        // With `ec` passed, a failed lookup counts as no sheet instead of throwing.
        if (fs::is_regular_file(sheet, ec))
            return ImageDisc::open(sheet.string(), reason);
    }
    reason = "disc image " + path + " is not a .cue, .toc or .nrg image, and no sheet of its name stands beside it";
    return nullptr;
}

} // namespace qorv
