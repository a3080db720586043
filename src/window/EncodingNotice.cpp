/*
 * Detects a lyrics file stored as UTF-8 and lets the user convert it from a notice. The check runs
 * once per call on the window's thread; the conversion runs on a worker thread started by the
 * button, and its finished signal brings the result back to the notice row. Success also reloads
 * the titles.
 */
#include "window/EncodingNotice.h"

#include "profile/FileSave.h"
#include "profile/Utf8DataFile.h"
#include "window/FormMain.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"
#include "window/SaveFailureReason.h"

#include <QStringList>
#include <QThread>
#include <QToolButton>

#include <memory>

namespace qorv {

namespace {

// A failure reports that the file is unchanged and why. A success names the backup, and adds the
// numbers of the lines that lost characters only if there are some.
QString ConversionMessage(const Utf8Conversion& result, const QString& path)
{
    if (!result.converted)
        return QStringLiteral("%1 を変換できませんでした。ファイルは元のままです。理由: %2")
            .arg(path, SaveFailureReason(result.errorNumber, QString::fromStdString(result.error)));
    QString message = QStringLiteral("%1 を Shift_JIS に変換しました。元のファイルは %2 に残しました。")
                          .arg(path, QString::fromStdString(result.backupPath));
    if (!result.lossyLines.empty()) {
        QStringList lines;
        for (const std::size_t line : result.lossyLines)
            lines << QString::number(line);
        message += QStringLiteral("次の行には Shift_JIS で表せない文字があり、? になりました: %1 行目。")
                       .arg(lines.join(QStringLiteral(", ")));
    }
    return message;
}

} // namespace

void OfferUtf8Conversion(FormMain& window)
{
    const std::string path = window.lyricsPath();
    FileIdentity identity;
    bool missing = false;
    std::string error;
    // A file that can't be read gives no bytes and ends the offer silently, as does one that needs
    // no conversion.
    const auto bytes = ReadWholeFile(path, identity, missing, error);
    if (!bytes || !IsUtf8WithoutMark(*bytes))
        return;

    const QString shownPath = QString::fromStdString(path);
    NoticeRow* row = window.notices()->row(QStringLiteral("EncodingNotice"));
    row->setMessage(QStringLiteral("%1 は UTF-8 で保存されています。このプログラムは Shift_JIS として読むため、"
                                   "歌詞とタイトルが文字化けします。「Shift_JIS に変換」で変換できます"
                                   " (元のファイルは %1.utf8.bak に残します)。")
                        .arg(shownPath));
    QToolButton* convert = row->addButton(QStringLiteral("EncodingConvert"), QStringLiteral("Shift_JIS に変換"));
    QObject::connect(convert, &QToolButton::clicked, row, [&window, row, convert, path, shownPath] {
        // A large file takes a good part of a second: convert it beside the
        // window's thread, which goes on ticking.
        convert->setEnabled(false);
        // The button is disabled by now, so a second click can't start another conversion of the
        // same file.
        row->setMessage(QStringLiteral("%1 を Shift_JIS に変換しています…").arg(shownPath));
        // Shared by the worker, which fills it, and the finished handler, which reads it only
        // after the worker is done; so it needs no lock and outlives this click.
        auto result = std::make_shared<Utf8Conversion>();
        QThread* worker = QThread::create([result, path] { *result = ConvertUtf8FileToShiftJis(path); });
        // With row as context the handler runs on the window's thread, and not at all once the row
        // is gone. After a failure the button is enabled again for another try; after a success it
        // is hidden.
        QObject::connect(worker, &QThread::finished, row, [&window, row, convert, result, shownPath] {
            row->setMessage(ConversionMessage(*result, shownPath));
            convert->setEnabled(true);
            if (result->converted) {
                convert->hide();
                window.loadTitles(); // the titles read before were garbled
            }
        });
        // The thread object has no parent, so it deletes itself when finished.
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->start();
    });
    row->show();
}

} // namespace qorv
