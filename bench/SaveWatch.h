#pragma once

// Whether every background save of a data file succeeded, as the profile
// layer's writer reports it: a benchmark that pressed or wrote must end
// with every edit on disk and no save failed on the way. (The window's
// notice row is no sign: it shows the recorder's hints as well.)

#include "profile/ProfileSaving.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace qorv::bench {

class SaveWatch {
public:
    explicit SaveWatch(std::string filePath)
        : path_(std::move(filePath))
        , listener_(AddSaveListener([this](const SaveReport& report) {
            if (report.filePath != path_ || report.saved)
                return;
            std::lock_guard lock(mutex_);
            if (firstError_.empty())
                firstError_ = report.error;
            ++failures_;
        }))
    {
    }
    ~SaveWatch() { RemoveSaveListener(listener_); }
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    // Waits for the edits made so far; false with the reason when one is not
    // on disk within `timeout` or a save failed before.
    bool allSaved(std::chrono::milliseconds timeout, std::string& error)
    {
        if (!FlushIniFile(path_, timeout, error))
            return false;
        std::lock_guard lock(mutex_);
        if (failures_ == 0)
            return true;
        error = std::to_string(failures_) + " saves failed, the first: " + firstError_;
        return false;
    }

private:
    std::string path_;
    std::mutex mutex_;
    int failures_ = 0;
    std::string firstError_;
    std::uint64_t listener_;
};

} // namespace qorv::bench
