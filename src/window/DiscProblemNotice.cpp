#include "window/DiscProblemNotice.h"

#include "window/FormMain.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"

#include <QStringList>

namespace qorv {

QString DiscProblemMessage(const DiscProblem& problem, const QString& settingsPath)
{
    using Kind = DiscProblem::Kind;
    const QString path = QString::fromStdString(problem.path);
    const QString image = QString::fromStdString(problem.image);
    const QString useImage = QStringLiteral("ディスクイメージを使うときは、%1 の [cdaudio] に "
                                            "Image=イメージのパス (.cue, .toc, .nrg) を書いてください。")
                                 .arg(settingsPath);
    const QString fixImage = QStringLiteral("%1 の [cdaudio] の Image= を確かめてください。").arg(settingsPath);
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::NoDrive:
        if (!path.isEmpty())
            return QStringLiteral("CD ドライブ %1 が見つかりません。%2 の [cdaudio] の Drive= を直してください"
                                  " (空にすると既定のドライブを使います)。")
                       .arg(path, settingsPath)
                + useImage;
        return QStringLiteral("CD ドライブが見つかりません。ドライブをつないでから起動し直してください。") + useImage;
    case Kind::NoDisc:
        return QStringLiteral("ディスクがありません%1。ドライブにディスクを入れてから起動し直してください。")
                   .arg(path.isEmpty() ? QString() : QStringLiteral(" (ドライブ %1)").arg(path))
            + useImage;
    case Kind::ImageMissing:
        return QStringLiteral("イメージファイル %1 が見つかりません。").arg(path) + fixImage;
    case Kind::ImageFileMissing:
        return QStringLiteral("イメージファイル %1 が見つかりません (%2 が使うファイルです)。"
                              "ファイルを置き直すか、")
                   .arg(path, image)
            + fixImage;
    case Kind::ImageFileNameEncoding: {
        QStringList readings;
        for (const auto& [codePage, file] : problem.readings)
            readings << QStringLiteral("%1 (%2)").arg(QString::fromStdString(file), QString::fromStdString(codePage));
        return QStringLiteral("%1 が使うファイルの名前は UTF-8 で書かれておらず、%2 と読んでもファイルが見つかりません。"
                              "シートを UTF-8 で保存し直すか、ファイルをその名前で置き直すか、")
                   .arg(image, readings.join(QStringLiteral("、")))
            + fixImage;
    }
    case Kind::ImageShort:
        return QStringLiteral("イメージファイル %1 は %2 に書かれた長さより短く、途中で切れています。"
                              "イメージを作り直すか、コピーし直してください。")
            .arg(path, image);
    case Kind::ImageUnreadable:
        return QStringLiteral("イメージファイル %1 を読めません (理由: %2)。")
                   .arg(path, QString::fromStdString(problem.detail))
            + fixImage;
    }
    return {};
}

void ShowDiscProblem(FormMain& window, const DiscProblem& problem)
{
    const QString message = DiscProblemMessage(problem, QString::fromStdString(window.settingsPath()));
    if (message.isEmpty())
        return;
    NoticeRow* row = window.notices()->row(QStringLiteral("DiscProblemNotice"));
    row->setMessage(message);
    row->show();
}

} // namespace qorv
