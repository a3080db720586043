#include "disc/DriveDisc.h"

#include "disc/CdFormat.h"
#include "disc/CueSheet.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace qorv {

namespace {

// libcdio prints its warnings on stderr; keep the last one of this thread
// instead, to explain a failed open.
thread_local std::string lastCdioMessage;

void keepCdioMessage(cdio_log_level_t level, const char message[])
{
    if (level >= CDIO_LOG_WARN)
        lastCdioMessage = message;
}

void quietCdio()
{
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(keepCdioMessage); });
    lastCdioMessage.clear();
}

std::string withCdioMessage(std::string reason)
{
    if (!lastCdioMessage.empty()) {
        std::string message = lastCdioMessage;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        reason += " (libcdio: " + message + ")";
    }
    return reason;
}

bool endsWithNoCase(const std::string& s, const std::string& suffix)
{
    if (s.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

void swapBytes(std::int16_t* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const auto u = static_cast<std::uint16_t>(samples[i]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u << 8) | (u >> 8)));
    }
}

// Opens a cdrdao .toc through a copy whose file names are absolute (libcdio
// reads them once, while opening), so the .toc works from any directory.
CdIo_t* openToc(const std::string& path)
{
    const std::string text = TocWithAbsoluteFiles(path);
    if (text.empty())
        return cdio_open(path.c_str(), DRIVER_CDRDAO);
    std::string copy = (std::filesystem::temp_directory_path() / "qorv-XXXXXX.toc").string();
    const int fd = mkstemps(copy.data(), 4);
    if (fd < 0)
        return cdio_open(path.c_str(), DRIVER_CDRDAO);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    CdIo_t* cdio = written ? cdio_open(copy.c_str(), DRIVER_CDRDAO) : cdio_open(path.c_str(), DRIVER_CDRDAO);
    unlink(copy.c_str());
    return cdio;
}

} // namespace

DriveDisc::~DriveDisc()
{
    if (paranoia_ != nullptr)
        cdio_paranoia_free(paranoia_);
    if (drive_ != nullptr)
        cdio_cddap_close_no_free_cdio(drive_);
    if (cdio_ != nullptr)
        cdio_destroy(cdio_);
}

std::unique_ptr<DriveDisc> DriveDisc::openImage(const std::string& path, std::string& error)
{
    quietCdio();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "disc image " + path + " is missing or not a file";
        return nullptr;
    }
    std::unique_ptr<DriveDisc> disc(new DriveDisc);
    disc->imagePath_ = path;
    if (endsWithNoCase(path, ".cue")) {
        disc->cdio_ = cdio_open_cue(path.c_str());
        disc->bigEndianTracks_ = BigEndianTracksOfCue(path);
    } else if (endsWithNoCase(path, ".toc")) {
        disc->cdio_ = openToc(path);
        disc->bigEndianTracks_ = BigEndianTracksOfToc(path);
    } else {
        disc->cdio_ = cdio_open(path.c_str(), DRIVER_UNKNOWN);
    }
    if (disc->cdio_ == nullptr) {
        error = withCdioMessage("disc image " + path + " cannot be read");
        return nullptr;
    }
    if (!disc->readToc(error)) {
        error = withCdioMessage("disc image " + path + ": " + error);
        return nullptr;
    }
    return disc;
}

std::unique_ptr<DriveDisc> DriveDisc::openDrive(const std::string& device, std::string& error)
{
    quietCdio();
    std::unique_ptr<DriveDisc> disc(new DriveDisc);
    disc->cdio_ = cdio_open(device.empty() ? nullptr : device.c_str(), DRIVER_DEVICE);
    const std::string name = device.empty() ? std::string("the default CD drive") : "CD drive " + device;
    if (disc->cdio_ == nullptr) {
        error = withCdioMessage(device.empty() ? std::string("no CD drive found") : "CD drive " + device + " not found");
        return nullptr;
    }
    if (!disc->readToc(error)) {
        error = withCdioMessage(name + ": " + error);
        return nullptr;
    }
    disc->drive_ = cdio_cddap_identify_cdio(disc->cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (disc->drive_ != nullptr && cdio_cddap_open(disc->drive_) == 0) {
        disc->paranoia_ = cdio_paranoia_init(disc->drive_);
        // Verify and repair, but skip what cannot be read rather than hang on it.
        cdio_paranoia_modeset(disc->paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    }
    // Without paranoia the plain reads below still play the disc.
    cdio_get_media_changed(disc->cdio_); // clears the drive's changed flag
    return disc;
}

bool DriveDisc::readToc(std::string& error)
{
    const track_t first = cdio_get_first_track_num(cdio_);
    const track_t count = cdio_get_num_tracks(cdio_);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        error = "no disc";
        return false;
    }
    for (track_t t = first; t < first + count; ++t) {
        const lsn_t lsn = cdio_get_track_lsn(cdio_, t);
        if (lsn == CDIO_INVALID_LSN) {
            error = "unreadable table of contents";
            return false;
        }
        toc_.tracks.push_back({t, lsn, cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO});
    }
    toc_.leadoutLsn = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
    if (toc_.leadoutLsn == CDIO_INVALID_LSN || toc_.leadoutLsn <= toc_.tracks.back().startLsn) {
        error = "unreadable table of contents";
        return false;
    }
    return true;
}

bool DriveDisc::bigEndianAt(std::int32_t lsn) const
{
    if (bigEndianTracks_.empty())
        return false;
    const DiscTrack* track = toc_.trackAt(lsn);
    return track != nullptr && bigEndianTracks_.count(track->number) != 0;
}

bool DriveDisc::readSectors(std::int32_t lsn, int count, std::int16_t* samples)
{
    if (count <= 0 || lsn < 0 || lsn + count > toc_.leadoutLsn)
        return false;
    std::lock_guard lock(mutex_);
    const std::size_t perSector = static_cast<std::size_t>(cd::kSampleFramesPerSector) * cd::kChannels;
    if (paranoia_ != nullptr) {
        cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
        for (int i = 0; i < count; ++i) {
            const std::int16_t* read = cdio_paranoia_read_limited(paranoia_, nullptr, kParanoiaRetries);
            if (read == nullptr)
                return false;
            std::memcpy(samples + static_cast<std::size_t>(i) * perSector, read, static_cast<std::size_t>(cd::kBytesPerSector));
        }
        return true;
    }
    if (cdio_read_audio_sectors(cdio_, samples, lsn, static_cast<std::uint32_t>(count)) != DRIVER_OP_SUCCESS)
        return false;
    // Audio sectors are little-endian; a MOTOROLA file holds them big-endian.
    for (int i = 0; i < count; ++i) {
        const bool big = bigEndianAt(lsn + i);
        if (big != (std::endian::native == std::endian::big))
            swapBytes(samples + static_cast<std::size_t>(i) * perSector, perSector);
    }
    return true;
}

bool DriveDisc::present()
{
    std::lock_guard lock(mutex_);
    if (!imagePath_.empty()) {
        std::error_code ec;
        return std::filesystem::is_regular_file(imagePath_, ec);
    }
    // 1: the disc was changed or taken out; 0: the same disc; < 0: the drive
    // cannot tell, so ask it for the disc's extent.
    const int changed = cdio_get_media_changed(cdio_);
    if (changed != 0 && changed != 1)
        return cdio_get_disc_last_lsn(cdio_) != CDIO_INVALID_LSN;
    return changed == 0;
}

} // namespace qorv
