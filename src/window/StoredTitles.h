#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QLineEdit;

namespace qorv {

class FormMain;

// The titles of one タイトル登録 as the data file keeps them: each box is made
// to show its stored form at once, and what a box lost (characters Shift_JIS
// cannot hold, the end past the 255 bytes a read gives back) is told in the
// notice bar.
class StoredTitles {
public:
    explicit StoredTitles(std::string lyricsPath);

    // `box` now shows `title` as stored; a loss is noted under `boxName`.
    void show(QLineEdit* box, const QString& title, const QString& boxName);
    // The warning for every box that lost something; empty when none did.
    QString warning() const;
    // Shows the warning in `window`'s notice bar (row "TitleNotice"), or
    // takes an earlier one away when nothing was lost this time.
    void tell(FormMain& window) const;

private:
    std::string lyricsPath_;
    QStringList losses_;
};

} // namespace qorv
