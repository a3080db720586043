#pragma once

#include <QString>

namespace qorv {

// Why a save failed, for the window: the common causes (no permission, disk
// full, read-only file system, folder missing) in Japanese, then the
// technical `detail` in parentheses; `detail` alone for any other cause.
// `errorNumber` is the errno behind the failure, 0 when none.
QString SaveFailureReason(int errorNumber, const QString& detail);

} // namespace qorv
