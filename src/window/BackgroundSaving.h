#pragma once

#include "profile/ProfileSaving.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qorv {

class FormMain;

// The window's side of the profile layer's background saves: its data files
// are saved off the window's thread, so a press costs the same on a 50 MB
// data file as on a 1 KB one.
//
// - A failed save shows in the window's notice (FormMain::reportSaveFailure)
//   with how many records wait in memory and a 再試行 button; the writer
//   keeps trying by itself, and the notice says so once they are saved.
// - At start-up, a data file that cannot be saved (a read-only program
//   folder) is named in the notice before the first press is lost to it.
// - At shut-down, the pending saves are waited for, at most kShutdownWait;
//   when one fails the user is asked whether to try again or to end without
//   those records.
class BackgroundSaving : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShutdownWait{5000};

    BackgroundSaving(FormMain& window, std::vector<std::string> filePaths);
    // Saves what is still pending (Immediate mode again for these files).
    ~BackgroundSaving() override;

    void checkAtStartUp();
    // Returns false when the user chose to end with records unsaved.
    bool finish();
    void retry();

    // Asks whether to try the saves again at shut-down (true: try again).
    // Tests replace the default, a modal question.
    void setShutdownQuestion(std::function<bool(const QString& message)> ask) { ask_ = std::move(ask); }

    static QString fileNameOf(const std::string& filePath);

private:
    void onReport(const SaveReport& report);
    bool askToRetry(const QString& message);

    FormMain& window_;
    std::vector<std::string> paths_;
    std::uint64_t listener_ = 0;
    std::map<std::string, std::string> reportedErrors_; // the failure each file last showed
    std::function<bool(const QString&)> ask_;
};

} // namespace qorv
