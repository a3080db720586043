/*
 * Adds the import, export and entry actions for a track's lyrics to the window's menu and carries
 * them out. An import is read, parsed and planned on a worker thread, confirmed on the window's
 * thread, then saved by a second worker; typed lines are planned on the window's thread and join
 * at that same save. Export runs from start to end on the window's thread. Workers touch no
 * widget: they return a result, and a callback on the window's thread shows the notice. Import and
 * entry finish through end(), cancelled or not, which makes the actions available again and emits
 * finished().
 */
#include "window/LyricsMenu.h"

#include "disc/CdAudio.h"
#include "disc/CdFormat.h"
#include "lyrics/LyricsExport.h"
#include "lyrics/LyricsFile.h"
#include "lyrics/LyricsImport.h"
#include "lyrics/TrackLyrics.h"
#include "profile/Profile.h"
#include "profile/ProfileSaving.h"
#include "window/FormMain.h"
#include "window/LyricsEntryDialog.h"
#include "window/SaveFailureReason.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QThread>

#include <memory>
#include <type_traits>

namespace qorv {

namespace {

// The save dialog's choices, in the order shown.
struct FormatChoice {
    lyrics::Format format;
    const char* filter;
};
// DefaultSaveFile cuts the suffix out of the filter text, so each filter needs a single pattern
// and must end in the closing bracket. Two rows share the suffix lrc, so the format can be told
// only by the filter, not by the file name.
const FormatChoice kFormatChoices[] = {
    {lyrics::Format::Lrc, "LRC (*.lrc)"},
    {lyrics::Format::EnhancedLrc, "Enhanced LRC 文字ごとの時間つき (*.lrc)"},
    {lyrics::Format::Ass, "ASS カラオケ字幕 (*.ass)"},
    {lyrics::Format::Text, "テキスト 歌詞のみ (*.txt)"},
};

// Notes past this many are counted, not listed, so the notice stays one line.
constexpr std::size_t kNotesListed = 3;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString DefaultOpenFile(QWidget* parent, const QString& caption)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(),
                                        QStringLiteral("歌詞ファイル (*.lrc *.ass *.ssa *.txt);;すべてのファイル (*)"));
}

// `format` is written only when the dialog is accepted; after a cancel it keeps the caller's value
// and the returned path is empty.
QString DefaultSaveFile(QWidget* parent, const QString& caption, const QString& suggestedName, lyrics::Format& format)
{
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const FormatChoice& choice : kFormatChoices)
        filters << QString::fromUtf8(choice.filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("lrc"));
    dialog.selectFile(suggestedName);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        // "LRC (*.lrc)" gives "lrc)" after the "*.", and chopping one character leaves "lrc".
        const QString suffix = filter.section(QStringLiteral("*."), 1).chopped(1);
        dialog.setDefaultSuffix(suffix);
        // Only the last suffix is replaced, so with the ASS filter "a.b.lrc" becomes "a.b.ass".
        // With nothing selected, value(0) is an empty string and the name is left alone.
        const QString name = QFileInfo(dialog.selectedFiles().value(0)).completeBaseName();
        if (!name.isEmpty())
            dialog.selectFile(name + QLatin1Char('.') + suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    for (const FormatChoice& choice : kFormatChoices)
        if (dialog.selectedNameFilter() == QString::fromUtf8(choice.filter))
            format = choice.format;
    return dialog.selectedFiles().front();
}

// No is the default button, so pressing Enter without reading replaces nothing.
bool DefaultConfirm(QWidget* parent, const QString& question)
{
    return QMessageBox::question(parent, QStringLiteral("歌詞"), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString NoteText(const lyrics::Note& note)
{
    // A line number of 0 or less marks a note that belongs to no single line, and it is shown
    // without the line prefix.
    const QString reason = FromUtf8(note.reasonJa);
    return note.line > 0 ? QStringLiteral("%1 行目: ").arg(note.line) + reason : reason;
}

// Runs `work` on a thread of its own and hands what it returns to `done` on
// the thread of `context`, unless `context` has gone by then. `work` owns
// what it uses.
template <typename Work, typename Done>
QThread* RunBeside(QObject* context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work&>;
    // Shared by both lambdas, so the result outlives the worker whichever of them goes first. The
    // optional lets Result do without a default constructor. The worker fills it before finished
    // is emitted, so `done` finds it set.
    auto result = std::make_shared<std::optional<Result>>();
    QThread* thread = QThread::create([result, work = std::move(work)]() mutable { result->emplace(work()); });
    // Naming `context` as the receiver queues the call to its thread, and Qt drops the connection
    // when `context` is destroyed.
    QObject::connect(thread, &QThread::finished, context,
                     [result, done = std::move(done)]() mutable { done(std::move(**result)); });
    // The thread object deletes itself through the event loop once it has finished; callers must
    // not delete it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

// A lyrics file read, parsed and planned into a track, or why not.
struct PreparedImport {
    QString refusal; // for the notice; empty when planned
    lyrics::ImportPlan plan;
};

// How the save of a plan ended.
struct ImportSave {
    bool queued = false; // taken by the data file (else nothing changed)
    bool onDisk = false; // and saved
    std::string error;
    int errorNumber = 0;
};

} // namespace

// The window is the parent and so deletes this object. Dialogs are reached through prompts_, whose
// defaults set here open the real ones.
LyricsMenu::LyricsMenu(FormMain& window, CdAudio& cd)
    : QObject(&window)
    , window_(window)
    , cd_(cd)
    , prompts_{DefaultOpenFile, DefaultSaveFile, DefaultConfirm, [](QDialog& dialog) { return dialog.exec(); }}
{
    QMenu* menu = EnsureTopMenu(window, TopMenu::Lyrics);
    import_ = menu->addAction(QStringLiteral("歌詞ファイルを読み込む(&I)..."), this, &LyricsMenu::importFile);
    import_->setObjectName(QStringLiteral("LyricsImport"));
    export_ = menu->addAction(QStringLiteral("歌詞ファイルに書き出す(&E)..."), this, &LyricsMenu::exportFile);
    export_->setObjectName(QStringLiteral("LyricsExport"));
    menu->addSeparator();
    entry_ = menu->addAction(QStringLiteral("歌詞の入力(&W)..."), this, &LyricsMenu::enterLines);
    entry_->setObjectName(QStringLiteral("LyricsEntry"));
}

// Waits for a running worker, so a save already begun is carried through. Its callback no longer
// runs, as the receiver is gone by the time it could be delivered.
LyricsMenu::~LyricsMenu()
{
    if (job_)
        job_->wait();
}

// Import and entry are the actions that start a worker, and job_ keeps track of one at a time, so
// both are off while one runs. Export starts none and stays available.
void LyricsMenu::setBusy(bool busy)
{
    import_->setEnabled(!busy);
    entry_->setEnabled(!busy);
}

void LyricsMenu::end()
{
    // Before the signal, so that a listener finds the actions enabled again.
    setBusy(false);
    emit finished();
}

int LyricsMenu::currentTrack()
{
    // Where the device stands, whether it plays or not: the track the
    // window's clock shows, as the sing-along view does.
    const int track = cd_.GetNowTrack();
    // A device that reports no track, 0 or less, counts as standing on track 1.
    return track > 0 ? track : 1;
}

// Returns the disc's section name, or an empty string after telling the user there is no disc.
// `doing` is the middle of that sentence and has to end so that できません can follow it.
std::string LyricsMenu::discKeyOrNotice(const QString& doing)
{
    const std::string& key = window_.discKey();
    // A key that starts with NUL counts as no disc, just like an empty one.
    if (key.empty() || key[0] == '\0') {
        window_.showNotice(QStringLiteral("ディスクがないため、") + doing +
                           QStringLiteral("できません。ディスクを入れてからもう一度選んでください。"));
        return {};
    }
    return window_.discSections().disc;
}

void LyricsMenu::showNoticeWithNotes(QString message, const std::vector<lyrics::Note>& notes)
{
    if (!notes.empty()) {
        QStringList listed;
        for (std::size_t i = 0; i < notes.size() && i < kNotesListed; ++i)
            listed << NoteText(notes[i]);
        message += QStringLiteral(" 注意: ") + listed.join(QStringLiteral("／"));
        // With 5 notes, 3 stand in the notice, the count says 2 more, and the full list of 5 goes
        // along for the window to open.
        if (notes.size() > kNotesListed) {
            message += QStringLiteral("（ほか %1 件。すべて表示で一覧を開きます）").arg(notes.size() - kNotesListed);
            QStringList all;
            for (const lyrics::Note& note : notes)
                all << NoteText(note);
            window_.showNotice(message, all);
            return;
        }
    }
    window_.showNotice(message);
}

// `done` is the notice once the file is on disk; `kept` opens the notice when the edit was taken
// but is not yet saved. The entry dialog arrives here with the actions still enabled, hence
// setBusy again.
void LyricsMenu::saveBeside(lyrics::ImportPlan plan, std::string dataFile, QString done, QString kept)
{
    setBusy(true);
    // The disc takes its sections first (the window's state: on this thread).
    ClaimDiscSections(window_.discSections(), dataFile);
    // Copied out first, because the plan is moved into the worker while the callback still needs
    // the notes.
    std::vector<lyrics::Note> notes = plan.notes;
    job_ = RunBeside(
        this,
        [plan = std::move(plan), dataFile] {
            ImportSave save;
            save.queued = lyrics::SaveImport(plan, dataFile);
            if (!save.queued) {
                // Taken right after the refused save and carried in the result, since the notice
                // is put together later on another thread.
                save.error = LastWriteIniError();
                save.errorNumber = LastWriteIniErrorNumber();
                return save;
            }
            // The window's data file is saved in the background: an import
            // is told done only once it is on disk.
            save.onDisk = FlushIniFile(dataFile, kImportSaveWait, save.error);
            // errorNumber stays 0 when only the wait for the disk failed; in that case the reason
            // rests on the error text.
            return save;
        },
        [this, dataFile, done, kept, notes](ImportSave save) {
            const QString file = QFileInfo(FromUtf8(dataFile)).fileName();
            const QString reason = SaveFailureReason(save.errorNumber, FromUtf8(save.error));
            // Also when the file is not on disk yet: the edit has been taken, so the window has to
            // show the new lyrics.
            if (save.queued)
                window_.lyricsChanged(); // read as the data file holds them now
            // A refused save leaves the notes out, as they describe lyrics that were not stored.
            if (!save.queued)
                window_.showNotice(file + QStringLiteral(" に保存できませんでした。歌詞は変わっていません。理由: ") + reason);
            else if (save.onDisk)
                showNoticeWithNotes(done, notes);
            else
                // The edit is in the data file's copy and its queue, and the
                // writer keeps trying: said as it is.
                showNoticeWithNotes(kept + QStringLiteral("ただし %1 にはまだ保存できていません（理由: %2）。"
                                                          "歌詞はメモリにあり、保存できるようになれば自動で保存します。")
                                               .arg(file, reason),
                                    notes);
            end();
        });
}

void LyricsMenu::importFile()
{
    const std::string key = discKeyOrNotice(QStringLiteral("歌詞ファイルを読み込むことが"));
    if (key.empty())
        return end();
    const int track = currentTrack();
    const QString path = prompts_.openFile(&window_, QStringLiteral("トラック %1 に読み込む歌詞ファイル").arg(track));
    if (path.isEmpty())
        return end();
    // The device knows the track's length; times past it are kept and noted.
    std::string length;
    // The answer may carry NULs after its text, so it is cut at the first one before parsing;
    // without a NUL the whole string is used.
    cd_.SendMciString("status cdaudio length track " + std::to_string(track), length);
    importInto(path, {key, track, cd::ParseTrackTime(length.substr(0, length.find('\0'))), window_.lyricsPath()});
}

// `target` is copied into both lambdas, so the track, disc key and data file stay those chosen at
// the start even if the device moves to another track while the file is being read.
void LyricsMenu::importInto(const QString& path, ImportTarget target)
{
    setBusy(true);
    const QString name = QFileInfo(path).fileName();
    job_ = RunBeside(
        this,
        [file = ToUtf8(path), name, target] {
            PreparedImport prepared;
            lyrics::Note error;
            // No value means the file could not be read; an empty file still yields bytes and is
            // left to the parser to judge.
            const std::optional<std::string> bytes = lyrics::ReadLyricsFileBytes(file, error);
            if (!bytes) {
                prepared.refusal = QStringLiteral("%1 を読めませんでした。理由: %2").arg(name, NoteText(error));
                return prepared;
            }
            const lyrics::ParsedLyrics parsed = lyrics::ParseLyricsFile(*bytes);
            if (parsed.error) {
                prepared.refusal = QStringLiteral("%1 は歌詞ファイルとして読めません（%2）。歌詞は変わっていません。")
                                       .arg(name, NoteText(*parsed.error));
                return prepared;
            }
            // The track's present lyrics are read here, on the worker, because the plan is made
            // against them: it tells whether recorded times would be replaced.
            prepared.plan = lyrics::PlanImport(parsed, lyrics::ReadTrackLyrics(target.dataFile, target.discKey, target.track),
                                               target.discKey, target.track, lyrics::IsShiftJisDataFile(target.dataFile),
                                               target.trackLengthFrames);
            return prepared;
        },
        [this, name, target](PreparedImport prepared) {
            if (!prepared.refusal.isEmpty()) {
                window_.showNotice(prepared.refusal);
                return end();
            }
            const lyrics::ImportPlan& plan = prepared.plan;
            // The question comes only when recorded times would be lost. Answering No ends the
            // import before anything is written.
            if (plan.replacesTimes &&
                !prompts_.confirm(&window_, QStringLiteral("トラック %1 には記録した時間があります。%2 の歌詞と時間で置き換えますか？")
                                                .arg(target.track)
                                                .arg(name)))
                return end();
            // Built before the move below, because `plan` refers to prepared.plan, which is handed
            // over there.
            const QString done = QStringLiteral("%1 をトラック %2 に読み込みました（%3 行%4）。")
                                     .arg(name)
                                     .arg(target.track)
                                     .arg(plan.lineCount)
                                     .arg(plan.timed ? QStringLiteral("、時間つき") : QStringLiteral("、時間はそのまま"));
            // Both notices are the same text here; if the disk lags behind, saveBeside adds its
            // warning to it.
            saveBeside(std::move(prepared.plan), target.dataFile, done, done);
        });
}

void LyricsMenu::exportFile()
{
    const std::string key = discKeyOrNotice(QStringLiteral("歌詞を書き出すことが"));
    // A plain return, unlike in import and entry: export never sets the busy state and emits no
    // finished().
    if (key.empty())
        return;
    const int track = currentTrack();
    const lyrics::TrackLyrics lyrics = lyrics::ReadTrackLyrics(window_.lyricsPath(), key, track);
    if (lyrics.lines.empty()) {
        window_.showNotice(QStringLiteral("トラック %1 には歌詞がないため、書き出せません。").arg(track));
        return;
    }
    // LRC is the starting choice, matching the first filter and the default suffix of the save
    // dialog. The dialog overwrites it with the format picked, which the checks below then use.
    lyrics::Format format = lyrics::Format::Lrc;
    const QString suggested = FromUtf8(lyrics::ExportFileName(track, lyrics.title, format));
    const QString path =
        prompts_.saveFile(&window_, QStringLiteral("トラック %1 の歌詞の書き出し先").arg(track), suggested, format);
    if (path.isEmpty())
        return;
    // Checked only after the dialog, since it depends on the format picked: text needs no times,
    // the other formats need at least one timed line.
    if (format != lyrics::Format::Text && lyrics.timedLineCount() == 0) {
        window_.showNotice(QStringLiteral("トラック %1 の歌詞には時間がないため、この形式では書き出せません。"
                                          "テキストを選んでください。")
                               .arg(track));
        return;
    }
    std::string error;
    if (!lyrics::WriteExportFile(ToUtf8(path), lyrics::ExportLyrics(lyrics, format), error)) {
        window_.reportSaveFailure(path, FromUtf8(error));
        return;
    }
    window_.showNotice(QStringLiteral("トラック %1 の歌詞を %2 に書き出しました。").arg(track).arg(path));
}

void LyricsMenu::enterLines()
{
    const std::string key = discKeyOrNotice(QStringLiteral("歌詞を入力することが"));
    if (key.empty())
        return end();
    const int track = currentTrack();
    const std::string dataFile = window_.lyricsPath();
    // Used twice: its texts fill the box, and the plan for the typed lines is made against it.
    const lyrics::TrackLyrics current = lyrics::ReadTrackLyrics(dataFile, key, track);
    QStringList lines;
    for (const lyrics::LyricLine& line : current.lines)
        lines << FromUtf8(line.text);
    LyricsEntryDialog dialog(track, FromUtf8(current.title), lines, &window_);

    const bool shiftJis = lyrics::IsShiftJisDataFile(dataFile);
    // The same dialog runs again after a No below, so the typed text is still there to correct.
    // The loop is left by cancelling or by handing a plan to saveBeside.
    for (;;) {
        if (prompts_.run(dialog) != QDialog::Accepted)
            return end();
        lyrics::ParsedLyrics typed;
        for (const QString& line : dialog.lines()) {
            // Typed lines carry neither a line time nor character times.
            typed.lines.push_back({ToUtf8(line), std::nullopt, {}});
            // The size after the push is the line's number counted from 1, so a note about the
            // third line of the box says 3.
            typed.sourceLines.push_back(static_cast<int>(typed.lines.size()));
        }
        const lyrics::ImportPlan plan = lyrics::PlanImport(typed, current, key, track, shiftJis);
        if (!plan.notes.empty()) {
            QStringList listed;
            for (const lyrics::Note& note : plan.notes)
                listed << NoteText(note);
            // Asked over the dialog, which stays the parent. The notes are listed in full here,
            // not shortened to three as in the notice.
            if (!prompts_.confirm(&dialog, QStringLiteral("次の行はそのままでは保存できません。\n\n") +
                                               listed.join(QLatin1Char('\n')) +
                                               QStringLiteral("\n\nこのまま保存しますか？（いいえで入力に戻ります）")))
                continue;
        }
        const std::size_t lines = plan.lineCount;
        // Entry has two wordings: 保存しました claims the disk, while 入れました only says the lines were
        // taken, so it stays true when the save is still pending.
        saveBeside(plan, dataFile, QStringLiteral("トラック %1 の歌詞を保存しました（%2 行）。").arg(track).arg(lines),
                   QStringLiteral("トラック %1 の歌詞を入れました（%2 行）。").arg(track).arg(lines));
        return;
    }
}

} // namespace qorv
