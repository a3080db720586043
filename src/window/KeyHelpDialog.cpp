/*
 * Builds the dialog that lists the program's keys, one table row for each row of KeyMap(), so a
 * key added there shows up here without a change. All the work is in the constructor: the table is
 * filled first, then measured for its minimum size, and a close button ends the layout.
 */
#include "window/KeyHelpDialog.h"

#include "window/KeyMap.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qorv {

KeyHelpDialog::KeyHelpDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KeyHelpDialog"));
    setWindowTitle(QStringLiteral("キー操作"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("文字を入力する欄にカーソルがあるときは、これらのキーは働きません。"), this));

    const auto& table = KeyMap();
    auto* list = new QTableWidget(static_cast<int>(table.size()), 2, this);
    list->setObjectName(QStringLiteral("KeyList"));
    list->setHorizontalHeaderLabels({QStringLiteral("キー"), QStringLiteral("操作")});
    // Hidden, yet its length() still gives the sum of the row heights that the minimum height
    // needs.
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // The list is only read, so it stays out of the tab order.
    list->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < static_cast<int>(table.size()); ++row) {
        list->setItem(row, 0, new QTableWidgetItem(table[static_cast<std::size_t>(row)].shown));
        list->setItem(row, 1, new QTableWidgetItem(table[static_cast<std::size_t>(row)].description));
    }
    list->resizeColumnsToContents();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setMinimumWidth(list->horizontalHeader()->length() + 40);
    // Every row in view, without scrolling.
    list->setMinimumHeight(list->horizontalHeader()->height() + list->verticalHeader()->length()
                           + 2 * list->frameWidth());
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // Close has the reject role, so the box emits rejected() for it; the new text leaves that role
    // alone.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace qorv
