#pragma once

#include <QDialog>

namespace qorv {

// ヘルプ → キー操作: every key of KeyMap(), what it does, in the table's order.
class KeyHelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyHelpDialog(QWidget* parent);
};

} // namespace qorv
