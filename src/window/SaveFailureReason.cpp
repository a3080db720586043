/*
 * Maps an errno value to a Japanese sentence and joins the technical detail to it.
 */
#include "window/SaveFailureReason.h"

#include <cerrno>

namespace qorv {

namespace {

// Empty for any errno not listed, 0 included, which tells the caller to use the detail alone.
QString CommonCause(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("このフォルダーまたはファイルに書き込む権限がありません。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクに空きがありません。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("保存先のフォルダーがありません。");
    default:
        return {};
    }
}

} // namespace

QString SaveFailureReason(int errorNumber, const QString& detail)
{
    const QString cause = CommonCause(errorNumber);
    if (cause.isEmpty())
        return detail;
    // ENOSPC with the detail "write" gives "ディスクに空きがありません。 (write)"; with no detail the brackets
    // are left out.
    return detail.isEmpty() ? cause : cause + QStringLiteral(" (") + detail + QLatin1Char(')');
}

} // namespace qorv
