#pragma once

#include "lyrics/LyricsImport.h"
#include "lyrics/ParsedLyrics.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QWidget;

namespace qorv {

class CdAudio;
class FormMain;

// The 歌詞(&L) menu: lyrics files in and out of the track the window shows
// (the one playing, paused or stopped on), and the lyrics entry box. Made beside FormMain, which it
// reaches only through its public face; results and warnings go to the
// window's notice bar.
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

private:
    // The disc's section, or empty (with a notice) when there is no disc.
    std::string discKeyOrNotice(const QString& doing);
    void showNoticeWithNotes(QString message, const std::vector<lyrics::Note>& notes);
    // Saves the import and waits until it is on disk; false, with the
    // notice, when it is not.
    bool saveImport(const lyrics::ImportPlan& plan, const std::string& dataFile);
    static constexpr std::chrono::seconds kImportSaveWait{10};

    FormMain& window_;
    CdAudio& cd_;
    Prompts prompts_;
    QAction* import_ = nullptr;
    QAction* export_ = nullptr;
    QAction* entry_ = nullptr;
};

} // namespace qorv
