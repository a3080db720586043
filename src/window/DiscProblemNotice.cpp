/*
 * Builds the Japanese text for a disc that could not be opened and shows or hides it in one named
 * row of the notice bar. DiscProblemMessage picks the cause by the problem's kind, and for most
 * kinds appends advice from ImageAdvice or DriveAdvice, which depends on whether the disc was
 * named in the settings, on the command line or in the menu. ShowDiscProblem and HideDiscProblem
 * find the row by the same name, so a later problem replaces the text of an earlier one.
 */
#include "window/DiscProblemNotice.h"

#include "window/FormMain.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"

#include <QStringList>

namespace qorv {

namespace {

// These repeat the titles DiscMenu gives its menu and items; a title changed there must be changed
// here too, or the advice names an item the user cannot find.
const QString kOpenImage = QStringLiteral("ディスク → ディスクイメージを開く…");
const QString kUseDrive = QStringLiteral("ディスク → ドライブを使う");
const QString kNoticeRow = QStringLiteral("DiscProblemNotice");

// What to check about an image, where it was named.
QString ImageAdvice(DiscOrigin origin, const QString& settingsPath)
{
    // Each text must also read well after an unfinished clause ending in 「か、」, because two of the
    // messages below lead into it that way.
    switch (origin) {
    case DiscOrigin::Settings:
        return QStringLiteral("%1 の [cdaudio] の Image= を確かめるか、%2 で別のイメージを選んでください。")
            .arg(settingsPath, kOpenImage);
    case DiscOrigin::CommandLine:
        return QStringLiteral("コマンドラインで指定したパスを確かめるか、%1 で別のイメージを選んでください。").arg(kOpenImage);
    case DiscOrigin::Menu:
        return QStringLiteral("%1 で選び直してください。ディスクは変わっていません。").arg(kOpenImage);
    }
    return {};
}

// What to do about a drive that is missing or holds no disc, where it was named.
QString DriveAdvice(const DiscProblem& problem, DiscOrigin origin, const QString& settingsPath)
{
    using Kind = DiscProblem::Kind;
    // A path means that a certain drive was asked for; an empty one means the default drive, where
    // there is no setting to correct.
    const bool named = !problem.path.empty();
    // The closing sentence. From the menu the former disc is still in place, so it says so; at
    // start-up there is none, so it offers an image instead.
    const QString useImage = origin == DiscOrigin::Menu
        ? QStringLiteral("ディスクは変わっていません。")
        : QStringLiteral("ディスクイメージを使うときは、%1 で選んでください (%2 の [cdaudio] の Image= に残ります)。")
              .arg(kOpenImage, settingsPath);
    QString advice;
    // A missing disc is handled before the drive's name is looked at: the drive was found, so
    // correcting --drive or Drive= would not help.
    if (problem.kind == Kind::NoDisc)
        advice = origin == DiscOrigin::Menu
            ? QStringLiteral("ドライブにディスクを入れてから、もう一度 %1 を選んでください。").arg(kUseDrive)
            : QStringLiteral("ドライブにディスクを入れてから起動し直すか、%1 を選んでください。").arg(kUseDrive);
    else if (named && origin == DiscOrigin::CommandLine)
        advice = QStringLiteral("コマンドラインの --drive に指定したデバイスを確かめてください。");
    else if (named)
        advice = QStringLiteral("%1 の [cdaudio] の Drive= を直してください (空にすると既定のドライブを使います)。").arg(settingsPath);
    else
        advice = origin == DiscOrigin::Menu
            ? QStringLiteral("ドライブをつないでから、もう一度 %1 を選んでください。").arg(kUseDrive)
            : QStringLiteral("ドライブをつないでから起動し直してください。");
    return advice + useImage;
}

} // namespace

QString DiscProblemMessage(const DiscProblem& problem, DiscOrigin origin, const QString& settingsPath)
{
    using Kind = DiscProblem::Kind;
    const QString path = QString::fromStdString(problem.path);
    const QString image = QString::fromStdString(problem.image);
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::NoDrive:
        return (path.isEmpty() ? QStringLiteral("CD ドライブが見つかりません。")
                               : QStringLiteral("CD ドライブ %1 が見つかりません。").arg(path))
            + DriveAdvice(problem, origin, settingsPath);
    case Kind::NoDisc:
        return QStringLiteral("ディスクがありません%1。")
                   .arg(path.isEmpty() ? QString() : QStringLiteral(" (ドライブ %1)").arg(path))
            + DriveAdvice(problem, origin, settingsPath);
    case Kind::ImageMissing:
        return QStringLiteral("イメージファイル %1 が見つかりません。").arg(path) + ImageAdvice(origin, settingsPath);
    case Kind::ImageFileMissing:
        // Here path is the missing file and image is the sheet that refers to it. Both go into one
        // arg call, so a "%2" within the first name is not replaced by the second.
        return QStringLiteral("イメージファイル %1 が見つかりません (%2 が使うファイルです)。"
                              "ファイルを置き直すか、")
                   .arg(path, image)
            + ImageAdvice(origin, settingsPath);
    // Lists the names that were tried, each followed by its code page in brackets and joined with
    // 「、」, so the user can see which reading is the intended one.
    case Kind::ImageFileNameEncoding: {
        QStringList readings;
        for (const auto& [codePage, file] : problem.readings)
            readings << QStringLiteral("%1 (%2)").arg(QString::fromStdString(file), QString::fromStdString(codePage));
        return QStringLiteral("%1 が使うファイルの名前は UTF-8 で書かれておらず、%2 と読んでもファイルが見つかりません。"
                              "シートを UTF-8 で保存し直すか、ファイルをその名前で置き直すか、")
                   .arg(image, readings.join(QStringLiteral("、")))
            + ImageAdvice(origin, settingsPath);
    }
    case Kind::ImageShort:
        // Choosing the same image again would not help, so ImageAdvice is left out and only the
        // menu's assurance that the disc is unchanged is added.
        return QStringLiteral("イメージファイル %1 は %2 に書かれた長さより短く、途中で切れています。"
                              "イメージを作り直すか、コピーし直してください。")
                   .arg(path, image)
            + (origin == DiscOrigin::Menu ? QStringLiteral("ディスクは変わっていません。") : QString());
    case Kind::ImageUnreadable:
        return QStringLiteral("イメージファイル %1 を読めません (理由: %2)。")
                   .arg(path, QString::fromStdString(problem.detail))
            + ImageAdvice(origin, settingsPath);
    }
    return {};
}

void ShowDiscProblem(FormMain& window, const DiscProblem& problem, DiscOrigin origin)
{
    const QString message = DiscProblemMessage(problem, origin, QString::fromStdString(window.settingsPath()));
    // Kind::None gives no text; a row already on show is then left as it is.
    if (message.isEmpty())
        return;
    NoticeRow* row = window.notices()->row(kNoticeRow);
    row->setMessage(message);
    row->show();
}

void HideDiscProblem(FormMain& window)
{
    // findChild gives null when there is no such row, so this may be called after any successful
    // open, even if no problem was ever shown.
    if (NoticeRow* row = window.notices()->findChild<NoticeRow*>(kNoticeRow))
        row->hide();
}

} // namespace qorv
