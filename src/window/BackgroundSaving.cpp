/*
 * Keeps a set of data files in background saving for as long as the object lives, and turns save
 * results into notices and a shut-down question. Reports reach a listener on the writer thread,
 * are filtered by path there and queued to onReport on the window's thread, which compares each
 * failure with the one last shown for that file. The notice's retry signal comes back through
 * retry. finish alternates between flushing and asking until the flush succeeds or the user gives
 * up.
 */
#include "window/BackgroundSaving.h"

#include "profile/ProfileCache.h"
#include "window/FormMain.h"
#include "window/SaveFailureNotice.h"
#include "window/SaveFailureReason.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace qorv {

BackgroundSaving::BackgroundSaving(FormMain& window, std::vector<std::string> filePaths)
    : QObject(&window)
    , window_(window)
    , paths_(std::move(filePaths))
{
    for (const std::string& path : paths_)
        SetSaveMode(path, SaveMode::Background);
    // The window reads in ticks (FormMain::timer1Tick starts each one): a
    // file is examined for outside edits once per tick, not at every read.
    CheckIniFilesPerTick(true);
    // The report comes on the writer thread; the notice is the window's.
    listener_ = AddSaveListener([this](const SaveReport& report) {
        // Runs on the writer thread. It needs no lock because no method changes paths_ after
        // construction.
        if (std::find(paths_.begin(), paths_.end(), report.filePath) == paths_.end())
            return;
        // The report is captured by value since the call runs later, from the window's event loop.
        // With this object as the context, Qt drops a call still queued when the object is
        // destroyed.
        QMetaObject::invokeMethod(this, [this, report] { onReport(report); }, Qt::QueuedConnection);
    });
    connect(window_.saveFailureNotice(), &SaveFailureNotice::retryRequested, this, &BackgroundSaving::retry);
}

BackgroundSaving::~BackgroundSaving()
{
    // The listener captures this, so it goes first: saves set off by the mode change below would
    // otherwise report to an object being destroyed.
    RemoveSaveListener(listener_);
    CheckIniFilesPerTick(false);
    for (const std::string& path : paths_)
        SetSaveMode(path, SaveMode::Immediate);
}

QString BackgroundSaving::fileNameOf(const std::string& filePath)
{
    return QString::fromStdString(std::filesystem::path(filePath).filename().string());
}

void BackgroundSaving::checkAtStartUp()
{
    QStringList problems;
    for (const std::string& path : paths_)
        if (const auto why = WhyIniFileCannotBeSaved(path))
            problems << fileNameOf(path) + QStringLiteral(" に保存できません。理由: ") + QString::fromStdString(*why);
    if (problems.isEmpty())
        return;
    // front() is valid here, as a problem can only come from a path in the list. The folder named
    // is the first file's.
    const QString folder = QString::fromStdString(std::filesystem::path(paths_.front()).parent_path().string());
    window_.showNotice(problems.join(QLatin1Char('\n')) + QLatin1Char('\n')
                       + QStringLiteral("記録はできますが、保存できるようになるまでメモリに残るだけです。")
                       + QStringLiteral("フォルダー ") + folder + QStringLiteral(" に書き込めるようにしてください。"));
}

void BackgroundSaving::onReport(const SaveReport& report)
{
    SaveFailureNotice* notice = window_.saveFailureNotice();
    const QString file = fileNameOf(report.filePath);
    if (report.saved) {
        // Once the error is forgotten, the same failure after a good save counts as new and shows
        // again, even if its earlier notice was dismissed.
        reportedErrors_.erase(report.filePath);
        window_.showNotice(QStringLiteral("保存できずにいた記録を ") + file + QStringLiteral(" に保存しました。"));
        return;
    }
    // The writer keeps trying: the same failure again does not bring back
    // a notice the user has dismissed.
    const auto reported = reportedErrors_.find(report.filePath);
    // Compared before the next line overwrites the stored text. A first failure or a different
    // error text gives false, so it shows even when the notice is closed.
    const bool again = reported != reportedErrors_.end() && reported->second == report.error;
    reportedErrors_[report.filePath] = report.error;
    if (again && !notice->isVisibleTo(&window_))
        return;
    window_.reportSaveFailure(file, SaveFailureReason(report.errorNumber, QString::fromStdString(report.error)));
    if (report.pendingEdits > 0) {
        // Adds to the message put up by the call above, so it has to follow it.
        notice->setMessage(notice->message() + QLatin1Char('\n')
                           + QStringLiteral("保存できていない記録 %1 件はメモリに残っています。").arg(report.pendingEdits)
                           + QStringLiteral("保存できるようになれば自動で保存します。"));
        notice->setRetryVisible(true);
    }
}

void BackgroundSaving::retry()
{
    RetryFailedSaves();
}

bool BackgroundSaving::finish()
{
    // Each round waits up to kShutdownWait, so two retries can mean three waits, 15 seconds in
    // all, besides the time spent on the question.
    for (;;) {
        std::string error;
        if (FlushAllIniFiles(kShutdownWait, error))
            return true;
        std::size_t pending = 0;
        for (const std::string& path : paths_)
            pending += PendingIniEdits(path);
        std::cerr << "qorv: " << pending << " edits not saved: " << error << "\n";
        const QString message = QStringLiteral("保存できていない記録が %1 件あります。").arg(pending) + QLatin1Char('\n')
            + QString::fromStdString(error) + QStringLiteral("\n\n")
            + QStringLiteral("もう一度保存を試しますか？ 終了すると、これらの記録は失われます。");
        if (!askToRetry(message))
            return false;
        // The failed saves are asked for again before the next round waits on them.
        RetryFailedSaves();
    }
}

bool BackgroundSaving::askToRetry(const QString& message)
{
    if (ask_)
        return ask_(message);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("保存できませんでした"), message, QMessageBox::NoButton, &window_);
    box.setObjectName(QStringLiteral("ShutdownSaveQuestion"));
    QPushButton* again = box.addButton(QStringLiteral("再試行"), QMessageBox::AcceptRole);
    // Neither button has the reject or the no role, so Qt finds no escape button and Esc does not
    // answer the question.
    box.addButton(QStringLiteral("保存せずに終了"), QMessageBox::DestructiveRole);
    box.setDefaultButton(again);
    box.exec();
    return box.clickedButton() == again;
}

} // namespace qorv
