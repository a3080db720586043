#pragma once

#include "lyrics/LyricsImport.h"
#include "lyrics/ParsedLyrics.h"

#include <QObject>
#include <QString>

#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QThread;
class QWidget;

namespace qorv {

class CdAudio;
class FormMain;

// The 歌詞(&L) menu: lyrics files in and out of the track the window shows
// (the one playing, paused or stopped on), and the lyrics entry box. Made beside FormMain, which it
// reaches only through its public face; results and warnings go to the
// window's notice bar.
//
// An import reads, parses and plans the file on a thread of its own, and
// saves it there, waiting for the disk: the window goes on ticking
// meanwhile, and the notice says how it ended once it has. Import and entry
// are disabled while one of them runs.
class LyricsMenu : public QObject {
    Q_OBJECT
public:
    // The questions the menu asks the user. The defaults open Qt's file
    // dialogs and message boxes; tests answer them instead.
    struct Prompts {
        // The lyrics file to read; empty when cancelled.
        std::function<QString(QWidget* parent, const QString& caption)> openFile;
        // Where to write and in which format; empty when cancelled.
        std::function<QString(QWidget* parent, const QString& caption, const QString& suggestedName,
                              lyrics::Format& format)>
            saveFile;
        // A yes/no question; true for yes.
        std::function<bool(QWidget* parent, const QString& question)> confirm;
        // Runs a modal dialog to its end: QDialog::Accepted or Rejected.
        std::function<int(QDialog& dialog)> run;
    };

    LyricsMenu(FormMain& window, CdAudio& cd);
    // Waits for an import still running (its save, at most kImportSaveWait).
    ~LyricsMenu() override;

    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }

    QAction* importAction() const { return import_; }
    QAction* exportAction() const { return export_; }
    QAction* entryAction() const { return entry_; }

    void importFile();
    void exportFile();
    void enterLines();

    // The track the menu works on: the one the device stands on, playing,
    // paused or stopped (a track button plays its track; 停止して先頭へ
    // stops at a track's start); track 1 when the device gives none.
    int currentTrack();

    // Where an import goes, taken when it is chosen: the disc, the track
    // and its length as the device gave it, and the data file.
    struct ImportTarget {
        std::string discKey;
        int track = 0;
        std::optional<int> trackLengthFrames;
        std::string dataFile;
    };
    // Brings the lyrics file `path` into `target` beside the window's
    // thread; finished() follows.
    void importInto(const QString& path, ImportTarget target);

signals:
    // An import or an entry of lines has ended, whichever way; the notice
    // says how.
    void finished();

private:
    // The disc's section, or empty (with a notice) when there is no disc.
    std::string discKeyOrNotice(const QString& doing);
    void showNoticeWithNotes(QString message, const std::vector<lyrics::Note>& notes);
    // Saves the plan beside the window's thread, waits until it is on disk
    // and then shows `done` (with the plan's notes) or why not; finished()
    // follows.
    // `kept` leads the notice when the plan is taken but not yet on disk.
    void saveBeside(lyrics::ImportPlan plan, std::string dataFile, QString done, QString kept);
    // Import and entry off while one runs, on again after.
    void setBusy(bool busy);
    void end();
    static constexpr std::chrono::seconds kImportSaveWait{10};

    FormMain& window_;
    CdAudio& cd_;
    Prompts prompts_;
    QAction* import_ = nullptr;
    QAction* export_ = nullptr;
    QAction* entry_ = nullptr;
    QPointer<QThread> job_; // the import's thread while it runs
};

} // namespace qorv
