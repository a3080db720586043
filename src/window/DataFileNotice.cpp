/*
 * Checks the lyrics and settings files for read problems and gathers them, one line per file, into
 * a single notice row. When neither has a problem it returns before asking for the row.
 */
#include "window/DataFileNotice.h"

#include "profile/FileSave.h"
#include "profile/ProfileCache.h"
#include "window/FormMain.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"

#include <QStringList>

#include <cerrno>

namespace qorv {

namespace {

// The system's own error text is kept in brackets behind the explanation; an error number without
// an explanation here shows that text alone.
QString ReadFailureReason(const IniReadProblem& problem)
{
    const QString detail = QString::fromStdString(problem.error);
    switch (problem.errorNumber) {
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます（2 GiB 未満まで読めます）。(") + detail + QLatin1Char(')');
    case EACCES:
    case EPERM:
        return QStringLiteral("ファイルを読む権限がありません。(") + detail + QLatin1Char(')');
    default:
        return detail;
    }
}

} // namespace

void ShowUnreadableDataFiles(FormMain& window)
{
    QStringList problems;
    for (const std::string& path : {window.lyricsPath(), window.settingsPath()}) {
        if (IsNonRegularFile(path))
            continue;
        // Both values go into one arg call, so a "%2" within the path is not taken for a marker.
        if (const auto problem = IniFileReadProblem(path))
            problems << QStringLiteral("%1 を読み込めません。理由: %2").arg(QString::fromStdString(path), ReadFailureReason(*problem));
    }
    if (problems.isEmpty())
        return;
    NoticeRow* row = window.notices()->row(QStringLiteral("DataFileNotice"));
    row->setMessage(problems.join(QLatin1Char('\n')) + QLatin1Char('\n')
                    + QStringLiteral("このファイルの内容は使われず、記録や設定を保存することもできません。"
                                     "読めるファイルに直すか別の場所に移してから、起動し直してください。"));
    row->show();
}

} // namespace qorv
