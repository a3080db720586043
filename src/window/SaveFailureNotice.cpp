#include "window/SaveFailureNotice.h"

namespace qorv {

SaveFailureNotice::SaveFailureNotice(QWidget* parent)
    : NoticeRow(QStringLiteral("SaveFailureNotice"), parent)
{
}

} // namespace qorv
