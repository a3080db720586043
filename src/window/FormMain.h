#pragma once

#include "profile/ProgramDirectory.h"
#include "window/ControlTable.h"

#include <QHash>
#include <QMainWindow>
#include <QRectF>
#include <QStringList>

// After Qt's headers: moc cannot parse <compare> before them.
#include "disc/DiscIds.h"
#include "identity/DiscSections.h"
#include "lyrics/Counter.h"
#include "lyrics/LyricsTimeline.h"
#include "lyrics/TimingSession.h"
#include "lyrics/TimingSettings.h"
#include "lyrics/TimingUndo.h"
#include "lyrics/TrackTitles.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QStatusBar;
class QTimer;

namespace qorv {

class BackgroundSaving;
class CdAudio;
class HeldKeyGuard;
class LyricOverlay;
class NoticeStack;
class SaveFailureNotice;

// The program's only window and the owner of all its state.
//
// Construction builds the controls from ControlTable() and runs the start-up
// sequence (the window's load), so the state below is complete before the
// first tick of Timer1. Closing the window, or its exit menu item, stops and
// closes the CD device and calls `endProgram`.
//
// The handlers are grouped by source file: StartUpShutDown.cpp (load, unload,
// arrangement, About), LyricsClock.cpp, PlaybackCommands.cpp,
// TimingRecorder.cpp, TitlesInterval.cpp. All of them run on the window's
// thread, one at a time.
class FormMain : public QMainWindow {
    Q_OBJECT
public:
    // `dataFiles`: where qorv.ini and qorv.qlt are (a folder converts: both there).
    FormMain(CdAudio& cd, DataFiles dataFiles, std::function<void()> endProgram,
             QWidget* parent = nullptr);
    ~FormMain() override;

    // Controls (objectName as in the control table; arrays end in "_<index>").
    QPushButton* commandMusicList(int index) const { return commandMusicList_.at(index); }
    QLineEdit* text2(int index) const { return text2_.at(index); }
    QLineEdit* text3() const { return text3_; }
    QPushButton* command2() const { return command2_; }
    QLineEdit* text1() const { return text1_; }
    QPushButton* command1() const { return command1_; }
    QTimer* timer1() const { return timer1_; }
    QPushButton* commandPlay() const { return commandPlay_; }
    QPushButton* commandTeishi() const { return commandTeishi_; }
    QLabel* labelKashiBlack() const { return labelKashiBlack_; }
    QLabel* labelKashiRed() const { return labelKashiRed_; }
    QLabel* labelKashiBlue() const { return labelKashiBlue_; }
    QPushButton* commandPageKirikae() const { return commandPageKirikae_; }
    QPushButton* commandMojiOkuri() const { return commandMojiOkuri_; }
    QLabel* labelNowTime() const { return labelNowTime_; }
    QLabel* labelShowTime() const { return labelShowTime_; }
    QAction* m02() const { return m02_; }
    QAction* m04() const { return m04_; }
    QAction* m05() const { return m05_; }
    QAction* m07() const { return m07_; }

    // Window state.
    const std::string& discKey() const { return discKey_; }
    // The disc's sections in the lyrics data file (DiscSections.h), and its IDs.
    const DiscSections& discSections() const { return sections_; }
    const DiscIds& discIds() const { return discIds_; }
    // Moves the titles, the clock and the recorder to other sections of the
    // same disc (after it gave its old section away).
    void useDiscSections(const DiscSections& sections);
    int lastTrackIndex() const { return lastTrackIndex_; }
    Counter lineNo() const { return timeline_.lineNo(); }
    Counter charNo() const { return timeline_.charNo(); }

    // Sets the caption of track button `index` so that it shows `caption` as
    // typed: an "&" in a title is text, not a keyboard shortcut.
    void setMusicListCaption(int index, const QString& caption);

    // The window caption as last set (setCaption keeps a literal "[*]" visible).
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    // Twips: the stored geometry of a control (half twips kept), the stored
    // outer height of the window, and the conversion to pixels by the screen's
    // logical DPI (rounded here only).
    QRectF twipsGeometry(const QWidget* control) const { return twips_.value(control); }
    float outerHeightTwips() const { return outerHeightTwips_; }
    int twipsToPixelsX(float twips) const;
    int twipsToPixelsY(float twips) const;
    // Height of the window system's frame around the window (caption bar and
    // borders), in pixels: measured once shown, estimated before.
    int frameDecorationHeight() const;

    // Start-up, shut-down, arrangement, About (StartUpShutDown.cpp).
    // Steps 4 to 6 of the load: the caption, Text3, the track buttons and
    // Text2 from the stored titles; again after the data file was converted.
    void loadTitles();
    // The device holds another disc now, which carries `text`: the window
    // starts again as at its load (track buttons, title boxes, caption,
    // arrangement), stopped, the lyrics clock and the recorder at the start,
    // nothing kept of the disc before.
    void discChanged(DiscText text);
    // The disc's own titles (CD-Text, a sheet's TITLE lines): where the data
    // file has none, the track buttons, the caption and the title boxes show
    // them (loadTitles again); only タイトル登録 writes them.
    void setDiscText(DiscText text);
    // The title track `track` shows: stored, else the disc's own, else "".
    std::string shownTrackTitle(int track) const { return titles_.trackTitle(sections_.disc, track); }
    void SetDefaultHaichi();
    std::unique_ptr<QMessageBox> createAboutBox();
    void About();
    static QString aboutText(); // three lines, separated by CR (character 13)

    // Lyrics clock (LyricsClock.cpp).
    void timer1Tick();
    void KyokuChange();
    // Paints the two lyric labels so that the red part covers the black line exactly.
    const LyricOverlay* lyricOverlay() const { return lyricOverlay_; }
    // The monotonic clock, in milliseconds, by which the clock tells a disc
    // that has run out from one that is slow to start; tests set their own.
    void setMonotonicClock(std::function<std::int64_t()> milliseconds) { monotonicMs_ = std::move(milliseconds); }
    // Milliseconds a held-to-be-playing disc must stand still, after it was
    // seen moving, before it counts as run out and restarts from track 1.
    static constexpr std::int64_t kRunOutStillMs = 2000;

    // Playback commands (PlaybackCommands.cpp).
    void commandPlayClick();
    void commandTeishiClick();
    void commandMusicListClick(int index);
    void m04Click();
    void m05Click();

    // Timing recorder (TimingRecorder.cpp). The presses record only while a
    // disc plays; undo and redo take presses back and make them again; the
    // jumps move the disc ("play cdaudio from TT:MM:SS:FF"), a paused disc
    // staying paused; a nudge moves the last recorded time by `frames`.
    void commandPageKirikaeClick();
    void commandMojiOkuriClick();
    void undoPress();
    void redoPress();
    void jumpBy(int milliseconds);
    void replayLine();
    void jumpToTrackStart();
    void nudge(int frames);
    const TimingState& recorderState() const { return session_.state(); }
    // The lyrics changed under the recorder (an import): the blue line shows
    // the line being timed as it reads now.
    void lyricsChanged() { showTimedLine(); }
    const TimingSettings& timingSettings() const { return timingSettings_; }
    void setTimingSettings(const TimingSettings& settings); // applied at once and saved

    // Title registration and tick interval (TitlesInterval.cpp).
    void command2Click();
    void command1Click();

    // The one place that tells the user that data could not be saved. Shown
    // at the window's lower edge, not modal, stops no timer; stays until the
    // user dismisses it or a later failure replaces its message.
    void reportSaveFailure(const QString& fileName, const QString& reason);
    // Shows `message` in the same notice place (any earlier message
    // replaced); `details`, when given, is the whole list the message names
    // only the start of, which すべて表示 opens.
    void showNotice(const QString& message, const QStringList& details = {});
    SaveFailureNotice* saveFailureNotice() const { return saveNotice_; }
    // Every notice of the bar at the window's lower edge, the save notice first.
    NoticeStack* notices() const { return notices_; }
    // Saves the two data files off the window's thread (BackgroundSaving.h).
    BackgroundSaving* backgroundSaving() const { return saving_; }
    // WriteIniString into the lyrics data file / the settings file; a failed
    // write is reported through reportSaveFailure. Returns whether it was saved.
    bool writeLyrics(std::string_view section, std::string_view key, std::string_view value);
    bool writeSettings(std::string_view section, std::string_view key, std::string_view value);

    std::string lyricsPath() const;
    std::string settingsPath() const;

    // ---- Title/interval helpers (TitlesInterval.cpp) ----
    // What the notice says when Text1 holds no usable tick interval.
    static QString intervalRejectedMessage(int currentIntervalMs);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void setFocusOrder();
    QWidget* createControl(const ControlRow& row, int index);
    void setTopTwips(QWidget* control, float top);
    void placeControl(QWidget* control);
    void placeControls(); // every control again, from its twips
    void applyOuterHeight();
    void dismissSaveFailure();
    void fitNoticeBar(); // shows the bar while a notice is shown, the window grown by it
    bool write(std::string_view section, std::string_view key, std::string_view value,
               std::string_view fileName);

    // Lyrics clock helpers (LyricsClock.cpp).
    std::string trackSection(int track) const;
    // The lyric labels and LabelShowTime from the clock's state.
    void showClockLine();
    void showClockCharacters();
    void showNextTimes();
    void showClock(); // all three
    bool runOutRestart(const QString& now);
    // Playback commands (PlaybackCommands.cpp): the indicator pair, and the
    // note that the program has just started the disc.
    void showPlaying();
    void showStopped();
    void playbackStarted();

    void Load();   // the start-up sequence
    void Unload(); // the shut-down sequence; runs once

    CdAudio& cd_;
    DataFiles dataFiles_;
    std::function<void()> endProgram_;

    // Window state.
    std::string discKey_;
    DiscSections sections_;
    DiscIds discIds_;
    TrackTitles titles_;
    int lastTrackIndex_ = -1;

    // Lyrics clock, kept from tick to tick: LineNo, CharNo, the start of the
    // next line and the time of the next character, over the track section
    // of the track heard.
    LyricsTimeline timeline_;
    // Run-out guard: the position has moved between two ticks since the
    // program last started the disc, and when it last changed (ms).
    bool tickedSincePlay_ = false;
    bool seenMoving_ = false;
    std::int64_t positionChangedMs_ = 0;
    std::function<std::int64_t()> monotonicMs_;
    LyricOverlay* lyricOverlay_ = nullptr;

    QString caption_;
    QHash<const QWidget*, QRectF> twips_;
    float outerHeightTwips_ = 0.0f;
    int measuredDecoration_ = -1; // frame height once the window system has told it
    bool unloaded_ = false;

    QWidget* client_ = nullptr;
    std::array<QPushButton*, kTrackSlots> commandMusicList_{};
    std::array<QLineEdit*, kTrackSlots> text2_{};
    QLineEdit* text3_ = nullptr;
    QPushButton* command2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QTimer* timer1_ = nullptr;
    QPushButton* commandPlay_ = nullptr;
    QPushButton* commandTeishi_ = nullptr;
    QLabel* labelKashiBlack_ = nullptr;
    QLabel* labelKashiRed_ = nullptr;
    QLabel* labelKashiBlue_ = nullptr;
    QPushButton* commandPageKirikae_ = nullptr;
    QPushButton* commandMojiOkuri_ = nullptr;
    QLabel* labelNowTime_ = nullptr;
    QLabel* labelShowTime_ = nullptr;
    QAction* m02_ = nullptr;
    QAction* m04_ = nullptr;
    QAction* m05_ = nullptr;
    QAction* m07_ = nullptr;
    QStatusBar* noticeBar_ = nullptr;
    NoticeStack* notices_ = nullptr;
    SaveFailureNotice* saveNotice_ = nullptr;
    BackgroundSaving* saving_ = nullptr; // a child QObject
    int noticeGrowth_ = 0; // pixels the window grew to show the notice

    // ---- Timing recorder (TimingRecorder.cpp) ----
    // The keys of KeyMap() from anywhere in the window but a text box, the
    // 編集 menu and the key list in ヘルプ.
    void setUpRecorderKeys();
    bool typing() const; // a text box has the focus
    // Called by the tick: follows a track change, keeps the line being timed
    // on screen, and moves the recorder on when the clock shows a line.
    void recorderFollowTrack(int track);
    bool recorderHoldsLine(int track) const;
    bool recorderHoldsCharacters(int track) const;
    void recorderFollowsClock(int track);
    // The track time at which the lyrics are shown: `now` plus the display offset.
    std::string displayTime(const std::string& now) const;
    bool recorderReady(int track);
    bool savePress(const TimingEdit& edit, const TimingState& before);
    void saveLineEnd(const TimingEdit& edit);
    void showRecorderLine();
    // LabelKashiBlue: the line the recorder times, up to its last character
    // timed (the whole line when none is); empty before any line.
    void showTimedLine();
    void recorderTakes(const TimingState& state, const std::string& section);
    void jumpTo(int track, int frames);

    TimingSession session_;
    TimingUndo undo_;
    TimingSettings timingSettings_;
    HeldKeyGuard* keyGuard_ = nullptr;
};

} // namespace qorv
