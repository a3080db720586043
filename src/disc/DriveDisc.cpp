/*
 * Opens a Nero image or a CD drive through libcdio and serves its track table, titles and audio
 * sectors. Both open functions clear the thread's stored libcdio message, open the handle, read
 * the table of contents and then the titles, which are looked up for the tracks just found. A
 * drive also gets a paranoia reader when one can be set up; an image, or a drive without one, is
 * read with plain libcdio calls. Once the disc is open, readSectors() and present() share the
 * handles under one mutex.
 */
#include "disc/DriveDisc.h"

#include "disc/CdFormat.h"
#include "disc/NrgCheck.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace qorv {

namespace {

// libcdio prints its warnings on stderr; keep the last one of this thread
// instead, to explain a failed open.
thread_local std::string lastCdioMessage;

void keepCdioMessage(cdio_log_level_t level, const char message[])
{
    // Each message overwrites the one before, so a failed open is explained by the last warning or
    // error.
    if (level >= CDIO_LOG_WARN)
        lastCdioMessage = message;
}

void quietCdio()
{
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(keepCdioMessage); });
    // Cleared on each open, or a failure could be explained by a message left from an earlier disc
    // on this thread.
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

} // namespace

DriveDisc::~DriveDisc()
{
    // Freed from the top down: paranoia reads through the drive, and the drive through the libcdio
    // handle. The drive is closed without freeing that handle, which leaves cdio_destroy() to do
    // so once. An open that fails halfway also ends here, hence the null checks.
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
    // Only Nero images come here (sheets go to ImageDisc); libcdio's reader
    // trusts the file's chunk table, so it is checked first.
    std::string problem;
    if (!CheckNrgImage(path, problem)) {
        error = "disc image " + path + " " + problem;
        return nullptr;
    }
    std::unique_ptr<DriveDisc> disc(new DriveDisc);
    disc->imagePath_ = path;
    disc->cdio_ = cdio_open(path.c_str(), DRIVER_NRG);
    if (disc->cdio_ == nullptr) {
        error = withCdioMessage("disc image " + path + " cannot be read");
        return nullptr;
    }
    if (!disc->readToc(error)) {
        // `error` goes in holding the reason from readToc() and comes out with the image's path in
        // front and libcdio's message behind.
        error = withCdioMessage("disc image " + path + ": " + error);
        return nullptr;
    }
    disc->readText();
    struct stat st {};
    // present() compares later sizes with this one; if the size cannot be had, 0 lets a file of
    // any length pass.
    disc->imageBytes_ = stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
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
    // If the open fails, paranoia_ stays null and readSectors() takes the plain path; drive_ is
    // still kept for the destructor to close.
    if (disc->drive_ != nullptr && cdio_cddap_open(disc->drive_) == 0) {
        disc->paranoia_ = cdio_paranoia_init(disc->drive_);
        // Verify and repair, but skip what cannot be read rather than hang on it.
        cdio_paranoia_modeset(disc->paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    }
    disc->readText();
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
    // Numbering need not start at 1: a first track of 3 and a count of 10 give tracks 3 to 12.
    for (track_t t = first; t < first + count; ++t) {
        const lsn_t lsn = cdio_get_track_lsn(cdio_, t);
        if (lsn == CDIO_INVALID_LSN) {
            error = "unreadable table of contents";
            return false;
        }
        toc_.tracks.push_back({t, lsn, cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO});
    }
    toc_.leadoutLsn = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
    if (toc_.leadoutLsn == CDIO_INVALID_LSN) {
        error = "unreadable table of contents";
        return false;
    }
    if (const std::string problem = TocProblem(toc_); !problem.empty()) {
        error = "table of contents out of order: " + problem;
        return false;
    }
    return true;
}

// CD-Text, Japanese block first when the disc has one; libcdio hands the
// texts out as UTF-8.
void DriveDisc::readText()
{
    cdtext_t* text = cdio_get_cdtext(cdio_);
    if (text == nullptr)
        return;
    cdtext_select_language(text, CDTEXT_LANGUAGE_JAPANESE);
    const auto field = [text](cdtext_field_t f, track_t track) {
        const char* value = cdtext_get_const(text, f, track);
        return value == nullptr ? std::string() : std::string(value);
    };
    text_.disc = {field(CDTEXT_FIELD_TITLE, 0), field(CDTEXT_FIELD_PERFORMER, 0)};
    for (const DiscTrack& track : toc_.tracks) {
        if (track.number < 1 || track.number > 99)
            continue;
        // The list is indexed by track number, not by order: if the disc's first track is 3,
        // entries 0 and 1 stay empty and track 3 goes to entry 2, where DiscText::track(3) looks.
        if (static_cast<std::size_t>(track.number) > text_.tracks.size())
            text_.tracks.resize(static_cast<std::size_t>(track.number));
        const auto t = static_cast<track_t>(track.number);
        text_.tracks[static_cast<std::size_t>(track.number) - 1] = {field(CDTEXT_FIELD_TITLE, t), field(CDTEXT_FIELD_PERFORMER, t)};
    }
}

bool DriveDisc::readSectors(std::int32_t lsn, int count, std::int16_t* samples)
{
    // A run may end exactly at the lead-out: with the lead-out at 1000, lsn 998 takes a count of 2
    // but not of 3.
    if (count <= 0 || lsn < 0 || lsn + count > toc_.leadoutLsn)
        return false;
    std::lock_guard lock(mutex_);
    const std::size_t perSector = static_cast<std::size_t>(cd::kSampleFramesPerSector) * cd::kChannels;
    if (paranoia_ != nullptr) {
        // One seek serves the whole run, since each read moves paranoia on by one sector.
        cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
        for (int i = 0; i < count; ++i) {
            const std::int16_t* read = cdio_paranoia_read_limited(paranoia_, nullptr, kParanoiaRetries);
            if (read == nullptr)
                return false;
            // The buffer belongs to paranoia, so its sector is copied out before the next read.
            std::memcpy(samples + static_cast<std::size_t>(i) * perSector, read, static_cast<std::size_t>(cd::kBytesPerSector));
        }
        return true;
    }
    return cdio_read_audio_sectors(cdio_, samples, lsn, static_cast<std::uint32_t>(count)) == DRIVER_OP_SUCCESS;
}

bool DriveDisc::present()
{
    std::lock_guard lock(mutex_);
    if (!imagePath_.empty()) {
        // Still there, and not cut short since it was opened.
        struct stat st {};
        return stat(imagePath_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= imageBytes_;
    }
    // 1: the disc was changed or taken out; 0: the same disc; < 0: the drive
    // cannot tell, so ask it for the disc's extent.
    const int changed = cdio_get_media_changed(cdio_);
    if (changed != 0 && changed != 1)
        return cdio_get_disc_last_lsn(cdio_) != CDIO_INVALID_LSN;
    return changed == 0;
}

} // namespace qorv
