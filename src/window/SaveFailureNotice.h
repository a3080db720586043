#pragma once

#include "window/NoticeRow.h"

namespace qorv {

// The notice that data could not be saved (and the window's other one-line
// messages): the message and 閉じる. A new failure replaces the message and
// shows the notice again.
class SaveFailureNotice : public NoticeRow {
    Q_OBJECT
public:
    explicit SaveFailureNotice(QWidget* parent = nullptr);
};

} // namespace qorv
