#include "window/SaveFailureNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace qorv {

SaveFailureNotice::SaveFailureNotice(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , dismiss_(new QToolButton(this))
{
    setObjectName(QStringLiteral("SaveFailureNotice"));
    label_->setObjectName(QStringLiteral("SaveFailureMessage"));
    label_->setTextFormat(Qt::PlainText); // the reason comes from the system: never markup
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    label_->setPalette(palette);

    dismiss_->setObjectName(QStringLiteral("SaveFailureDismiss"));
    dismiss_->setText(QStringLiteral("閉じる"));
    dismiss_->setFocusPolicy(Qt::NoFocus);
    connect(dismiss_, &QToolButton::clicked, this, &SaveFailureNotice::dismissed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label_, 1);
    layout->addWidget(dismiss_, 0, Qt::AlignTop);
}

void SaveFailureNotice::setMessage(const QString& message)
{
    label_->setText(message);
}

QString SaveFailureNotice::message() const
{
    return label_->text();
}

} // namespace qorv
