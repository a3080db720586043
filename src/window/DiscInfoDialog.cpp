/*
 * Shows the loaded disc's key and IDs as text to copy, and lets the user leave the stored lyrics
 * sections to another disc of the same length. The constructor chooses the rows by whether there
 * is a key and whether the IDs are known. showSections words the paragraph on the sections in use,
 * from info_, and runs again after a change. giveAway gets an owner through ask_, has
 * GiveAwaySections carry it out and, on success, updates info_ and emits sectionsChanged.
 */
#include "window/DiscInfoDialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qorv {

namespace {

QLabel* selectableLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Keeps a path or an error message holding < or & from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QString FromUtf8(const std::string& text)
{
    // The length is passed along, so a NUL inside the text does not end it, unlike the disc key,
    // which the constructor cuts at its first NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A row of a selectable value and a button that copies it.
QPushButton* addCopyRow(QFormLayout* form, const QString& caption, const QString& value, const QString& name,
                        const QString& button, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(selectableLabel(value, name, parent), 1);
    auto* copy = new QPushButton(button, parent);
    // The button is named after its value: DiscInfoFreedb gives DiscInfoFreedbCopy.
    copy->setObjectName(name + QStringLiteral("Copy"));
    row->addWidget(copy);
    form->addRow(caption, row);
    // The value is copied into the lambda because the reference is gone by the time of the click.
    // With parent as the context, the connection ends when the parent does.
    QObject::connect(copy, &QPushButton::clicked, parent, [value] { QGuiApplication::clipboard()->setText(value); });
    return copy;
}

} // namespace

// key_ is the disc key up to its first NUL: "AB\0\0" becomes "AB", and a key without a NUL stays
// whole. A key that is empty or starts with a NUL leaves key_ empty, which the rest of the dialog
// takes as no disc.
DiscInfoDialog::DiscInfoDialog(const DiscInfo& info, const QString& lyricsPath, QWidget* parent)
    : QDialog(parent)
    , key_(QString::fromStdString(info.discKey.substr(0, info.discKey.find('\0'))))
    , lyricsPath_(lyricsPath)
    , info_(info)
    , copy_(new QPushButton(QStringLiteral("キーをコピー(&C)"), this))
    , ask_(AskGiveAwayInDialog)
    , openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("DiscInfoDialog"));
    setWindowTitle(QStringLiteral("ディスク情報"));
    setMinimumWidth(480); // the section names on as few lines as they fit
    const bool haveDisc = !key_.isEmpty();

    auto* form = new QFormLayout;
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(selectableLabel(haveDisc ? key_ : QStringLiteral("(ディスクがありません)"),
                                      QStringLiteral("DiscInfoKey"), this),
                      1);
    copy_->setObjectName(QStringLiteral("DiscInfoCopy"));
    copy_->setEnabled(haveDisc);
    keyRow->addWidget(copy_);
    form->addRow(QStringLiteral("ディスクキー:"), keyRow);
    // A negative track count shows as 0.
    form->addRow(QStringLiteral("トラック数:"),
                 selectableLabel(QString::number(std::max(info.trackCount, 0)), QStringLiteral("DiscInfoTracks"), this));

    if (haveDisc && info.ids.known()) {
        const QString musicBrainz = FromUtf8(info.ids.musicBrainz);
        addCopyRow(form, QStringLiteral("MusicBrainz ID:"), musicBrainz, QStringLiteral("DiscInfoMusicBrainz"),
                   QStringLiteral("コピー(&M)"), this);
        addCopyRow(form, QStringLiteral("FreeDB ID:"), FromUtf8(info.ids.freedb), QStringLiteral("DiscInfoFreedb"),
                   QStringLiteral("コピー(&F)"), this);
        auto* page = new QPushButton(QStringLiteral("MusicBrainz で開く(&O)"), this);
        page->setObjectName(QStringLiteral("DiscInfoMusicBrainzPage"));
        form->addRow(QString(), page);
        const QUrl url(FromUtf8(MusicBrainzDiscPage(info.ids.musicBrainz)));
        // The address is fixed now, but openUrl_ is looked up at the click, so the function it
        // holds at that moment is the one used.
        connect(page, &QPushButton::clicked, this, [this, url] { openUrl_(url); });
    } else if (haveDisc) {
        form->addRow(QStringLiteral("ディスク ID:"),
                     selectableLabel(QStringLiteral("計算できません (%1)。このディスクはこれまでどおり長さ %2 だけで"
                                                    "見分けます。同じ長さの別のディスクとは歌詞を分けられません。")
                                         .arg(FromUtf8(info.ids.problem), key_),
                                     QStringLiteral("DiscInfoNoId"), this));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // Created empty because showSections, called just below, writes into it through how_.
    how_ = selectableLabel(QString(), QStringLiteral("DiscInfoHow"), this);
    layout->addWidget(how_);
    showSections();
    // Without a disc, or when its sections cannot be given away, the button is not made. giveAway
    // uses notThisDisc_ without a null check, so it relies on being started from this button.
    if (haveDisc && info.canGiveAway) {
        notThisDisc_ = new QPushButton(QStringLiteral("このディスクの歌詞ではない(&N)..."), this);
        notThisDisc_->setObjectName(QStringLiteral("DiscInfoNotThisDisc"));
        notThisDisc_->setToolTip(QStringLiteral("同じ長さの別のディスクのデータを、このディスクのものとして読んでいるときに"));
        layout->addWidget(notThisDisc_, 0, Qt::AlignLeft);
        connect(notThisDisc_, &QPushButton::clicked, this, &DiscInfoDialog::giveAway);
    }
    result_ = selectableLabel(QString(), QStringLiteral("DiscInfoResult"), this);
    // Stays hidden until giveAway has an outcome to tell, good or bad.
    result_->hide();
    layout->addWidget(result_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(copy_, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(key_); });
}

void DiscInfoDialog::showSections()
{
    if (key_.isEmpty()) {
        how_->setText(QStringLiteral("ディスクを入れるか、qorv.ini の [cdaudio] に Image= でディスクイメージを指定してから"
                                     "起動し直してください。"));
        return;
    }
    // Without an ID the sections are the key's own.
    const QString disc = info_.sections.disc.empty() ? key_ : FromUtf8(info_.sections.disc);
    // The first arg call fills %1 and %2 together and the second fills %3. A disc section K with
    // 12 tracks reads [K], then [K-1] to [K-12]; a count of 0 is raised to 1 and gives [K-1] to
    // [K-1].
    QString how = QStringLiteral("このディスクのデータは %1 のセクション [%2] (ディスクのタイトル) と "
                                 "[%2-1] から [%2-%3] (各トラックのタイトルと歌詞) に入ります。")
                      .arg(lyricsPath_, disc)
                      .arg(std::max(info_.trackCount, 1));
    // Added when the disc has an ID and its sections are not plain; key_ then names the section
    // that this disc leaves alone.
    if (!info_.sections.musicBrainz.empty() && !info_.sections.plain())
        how += QStringLiteral("[%1] は同じ長さの別のディスクのものなので、このディスクには専用のセクションを使います。")
                   .arg(key_);
    how_->setText(how);
}

void DiscInfoDialog::giveAway()
{
    // An empty ask_ counts as a cancelled question. Cancelling gives nullopt, while an empty
    // string is a real answer: give the data away without naming the owner.
    const std::optional<std::string> owner = ask_ ? ask_(this, info_.sections) : std::nullopt;
    if (!owner)
        return;
    std::string error;
    const DiscSections own = GiveAwaySections(info_.sections, lyricsPath_.toStdString(), *owner, error);
    result_->show();
    // On failure info_ and the button stay as they were, so the user can try again from the same
    // dialog.
    if (!error.empty()) {
        result_->setText(QStringLiteral("保存できなかったため、何も変えていません。理由: %1").arg(FromUtf8(error)));
        return;
    }
    result_->setText(QStringLiteral("[%1] のデータはそのまま残し、%2。このディスクは [%3] を使います。")
                         .arg(key_,
                              owner->empty() ? QStringLiteral("次にこの長さのディスクを開いたときにそのディスクのものになります")
                                             : QStringLiteral("ディスク %1 のものにしました").arg(FromUtf8(*owner)),
                              FromUtf8(own.disc)));
    // info_ has to change before showSections, which reads it. The signal goes last, so directly
    // connected slots find the dialog already up to date. With the button off, a dialog gives
    // sections away once at most.
    info_.sections = own;
    info_.canGiveAway = false;
    notThisDisc_->setEnabled(false);
    showSections();
    emit sectionsChanged(own);
}

std::optional<std::string> AskGiveAwayInDialog(QWidget* parent, const DiscSections& sections)
{
    // The dialog lives on the stack and owns its widgets, so the typed ID has to be read before
    // this function returns.
    QDialog ask(parent);
    ask.setObjectName(QStringLiteral("GiveAwayDialog"));
    ask.setWindowTitle(QStringLiteral("このディスクの歌詞ではない"));
    auto* layout = new QVBoxLayout(&ask);
    auto* text = new QLabel(
        QStringLiteral("セクション [%1] とそのトラックのタイトル・歌詞・時間は、同じ長さの別のディスクのものとして"
                       "そのまま残します (何も消しません)。このディスクには空の専用セクションを使います。\n\n"
                       "その歌詞のディスクの MusicBrainz ID がわかれば入力してください。空欄なら、次にこの長さの"
                       "ディスクを開いたときにそのディスクのものになります。")
            .arg(QString::fromStdString(sections.lengthKey)),
        &ask);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* id = new QLineEdit(&ask);
    id->setObjectName(QStringLiteral("GiveAwayOwner"));
    id->setPlaceholderText(QStringLiteral("MusicBrainz ID (28 文字、空欄可)"));
    layout->addWidget(id);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("譲る"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    // Only an ID of another disc, or none, can be given.
    QObject::connect(id, &QLineEdit::textChanged, &ask, [id, buttons, own = sections.musicBrainz] {
        // Runs on each change of the text. Ok starts enabled, which fits the field being empty at
        // first. A half-typed ID or this disc's own ID turns it off; clearing the field turns it
        // on again.
        const std::string typed = id->text().trimmed().toStdString();
        buttons->button(QDialogButtonBox::Ok)
            ->setEnabled(typed.empty() || (IsMusicBrainzDiscId(typed) && typed != own));
    });
    if (ask.exec() != QDialog::Accepted)
        return std::nullopt;
    // Trimmed as in the check above, so the text returned is the text that was checked. A field
    // holding only spaces returns "", the answer without an owner.
    return id->text().trimmed().toStdString();
}

} // namespace qorv
