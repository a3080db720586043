/*
 * Each show() call passes a title through StoredFormOf, puts the resulting value into its box and
 * adds an entry to losses_ if something was dropped. tell() then joins the entries into one notice
 * row, or hides that row when there are none. Nothing here clears losses_, so one object serves
 * one round of titles.
 */
#include "window/StoredTitles.h"

#include "profile/StoredForm.h"
#include "window/FormMain.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"

#include <QLineEdit>

namespace qorv {

StoredTitles::StoredTitles(std::string lyricsPath)
    : lyricsPath_(std::move(lyricsPath))
{
}

void StoredTitles::show(QLineEdit* box, const QString& title, const QString& boxName)
{
    const StoredForm form = StoredFormOf(title.toStdString(), lyricsPath_);
    const QString stored = QString::fromStdString(form.value);
    // Setting equal text would still move the cursor and clear the undo history, so the box is
    // left alone.
    if (box->text() != stored)
        box->setText(stored);
    QStringList said;
    if (!form.lost.empty()) {
        QStringList characters;
        for (const std::string& c : form.lost)
            characters << QStringLiteral("「") + QString::fromStdString(c) + QStringLiteral("」");
        said << characters.join(QString()) + QStringLiteral("は Shift_JIS で表せないため ? になりました");
    }
    // A title can suffer both losses; the two clauses are then joined into one entry.
    if (!form.cutTail.empty())
        said << QStringLiteral("%1 バイトのうち 255 バイトまでしか読み返せないため、末尾の「%2」が消えました")
                    .arg(form.storedBytes)
                    .arg(QString::fromStdString(form.cutTail));
    if (!said.isEmpty())
        losses_ << boxName + QStringLiteral(": ") + said.join(QStringLiteral("。また、")) + QStringLiteral("。");
}

QString StoredTitles::warning() const
{
    if (losses_.isEmpty())
        return {};
    return QStringLiteral("タイトル登録: 次のタイトルは入力どおりには保存されません (ボックスには保存される形を表示しています)。")
        + losses_.join(QStringLiteral(" "));
}

void StoredTitles::tell(FormMain& window) const
{
    NoticeRow* row = window.notices()->row(QStringLiteral("TitleNotice"));
    const QString message = warning();
    if (message.isEmpty()) {
        row->hide();
        return;
    }
    row->setMessage(message);
    row->show();
}

} // namespace qorv
