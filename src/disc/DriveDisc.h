#pragma once

#include "disc/Disc.h"

#include <memory>
#include <mutex>
#include <string>

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

namespace qorv {

// A disc served by libcdio: a Nero .nrg image (checked before libcdio reads
// it), or a CD in a drive, read through libcdio-paranoia, with its CD-Text.
class DriveDisc final : public Disc {
public:
    ~DriveDisc() override;

    // Null with the reason in `error` when the image cannot be opened or
    // holds no tracks.
    static std::unique_ptr<DriveDisc> openImage(const std::string& path, std::string& error);
    // `device` empty means the system's default drive. Null with the reason
    // when there is no drive or no disc in it.
    static std::unique_ptr<DriveDisc> openDrive(const std::string& device, std::string& error);

    const DiscToc& toc() const override { return toc_; }
    bool readSectors(std::int32_t lsn, int count, std::int16_t* samples) override;
    bool present() override;
    const DiscText& text() const override { return text_; }

private:
    DriveDisc() = default;
    bool readToc(std::string& error);
    void readText();

    // A reader let go by a stop may still be finishing a read while the next
    // play's reader starts: libcdio handles take one caller at a time.
    std::mutex mutex_;
    CdIo_t* cdio_ = nullptr;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    std::string imagePath_;
    std::int64_t imageBytes_ = 0;
    static constexpr int kParanoiaRetries = 3;
    DiscToc toc_;
    DiscText text_;
};

} // namespace qorv
