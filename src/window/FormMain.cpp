#include "window/FormMain.h"

#include "disc/CdAudio.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProgramDirectory.h"
#include "window/BackgroundSaving.h"
#include "window/CaptionLabel.h"
#include "window/LyricOverlay.h"
#include "window/NoticeStack.h"
#include "window/SaveFailureNotice.h"
#include "window/SaveFailureReason.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <cmath>

// The icon lives in the static library's resources, which a program linking
// the library must register itself.
static void initWindowResources()
{
    Q_INIT_RESOURCE(window);
}

namespace qorv {

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int twipsToPixels(float twips, int dpi)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

} // namespace

FormMain::FormMain(CdAudio& cd, DataFiles dataFiles, std::function<void()> endProgram,
                   QWidget* parent)
    : QMainWindow(parent)
    , cd_(cd)
    , dataFiles_(std::move(dataFiles))
    , endProgram_(std::move(endProgram))
    , titles_(dataFiles_.lyricsFile())
    , timeline_(dataFiles_.lyricsFile())
    , session_(dataFiles_.lyricsFile())
{
    // A large lyrics data file is read while the controls are built.
    PreloadIniFile(lyricsPath());
    initWindowResources();
    setObjectName(QStringLiteral("FormMain"));
    // Read as PNG outright: a reader left to guess the format loads every
    // image format plugin first.
    QImageReader icon(QStringLiteral(":/qorv/qorv.png"), "PNG");
    icon.setAutoDetectImageFormat(false);
    setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client_);
    buildControls();
    buildMenus();
    setFocusOrder();

    noticeBar_ = new QStatusBar(this);
    noticeBar_->setSizeGripEnabled(false);
    notices_ = new NoticeStack(noticeBar_);
    saveNotice_ = new SaveFailureNotice;
    notices_->add(saveNotice_);
    noticeBar_->addWidget(notices_, 1);
    setStatusBar(noticeBar_);
    noticeBar_->hide();
    connect(notices_, &NoticeStack::changed, this, &FormMain::fitNoticeBar);

    resize(twipsToPixelsX(kClientWidthTwips), menuBar()->sizeHint().height() + twipsToPixelsY(kClientHeightTwips));

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setTimerType(Qt::PreciseTimer);
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, &FormMain::timer1Tick);
    timer1_->start();

    setUpRecorderKeys();
    commandPlay_->setFocus();
    saving_ = new BackgroundSaving(*this, {lyricsPath(), settingsPath()});
    Load();
    saving_->checkAtStartUp();
}

FormMain::~FormMain() = default;

QWidget* FormMain::createControl(const ControlRow& row, int index)
{
    const QString caption = QString::fromUtf8(row.caption);
    QWidget* control = nullptr;
    switch (row.kind) {
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(caption, client_);
        button->setAutoDefault(false);
        control = button;
        break;
    }
    case ControlKind::TextBox:
        control = new QLineEdit(caption, client_);
        break;
    case ControlKind::Label: {
        auto* label = new CaptionLabel(caption, client_);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoFillBackground(row.opaque);
        if (!row.opaque)
            label->setAttribute(Qt::WA_TranslucentBackground);
        if (row.colour != TextColour::Default) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, row.colour == TextColour::Red ? QColor(255, 0, 0) : QColor(0, 0, 255));
            label->setPalette(palette);
        }
        control = label;
        break;
    }
    }
    QString name = QString::fromUtf8(row.name);
    if (row.count > 1)
        name += QLatin1Char('_') + QString::number(index);
    control->setObjectName(name);
    control->setEnabled(row.enabled);
    twips_.insert(control, QRectF(row.left, row.top + row.step * static_cast<float>(index), row.width, row.height));
    placeControl(control);
    // Shown only once placed: a child shown before it has a size is first
    // sized to its size hint, which lays out its caption for nothing.
    control->setVisible(row.visible);
    return control;
}

void FormMain::buildControls()
{
    QHash<QString, QWidget*> byName;
    for (const ControlRow& row : ControlTable()) {
        for (int i = 0; i < row.count; ++i) {
            QWidget* control = createControl(row, i);
            byName.insert(control->objectName(), control);
        }
    }
    const auto button = [&](const char* name) { return qobject_cast<QPushButton*>(byName.value(QString::fromUtf8(name))); };
    const auto edit = [&](const char* name) { return qobject_cast<QLineEdit*>(byName.value(QString::fromUtf8(name))); };
    const auto label = [&](const char* name) { return qobject_cast<QLabel*>(byName.value(QString::fromUtf8(name))); };
    for (int i = 0; i < kTrackSlots; ++i) {
        const std::string suffix = "_" + std::to_string(i);
        commandMusicList_[i] = button(("CommandMusicList" + suffix).c_str());
        text2_[i] = edit(("Text2" + suffix).c_str());
        connect(commandMusicList_[i], &QPushButton::clicked, this, [this, i] { commandMusicListClick(i); });
    }
    text3_ = edit("Text3");
    command2_ = button("Command2");
    text1_ = edit("Text1");
    command1_ = button("Command1");
    commandPlay_ = button("CommandPlay");
    commandTeishi_ = button("CommandTeishi");
    labelKashiBlack_ = label("LabelKashiBlack");
    labelKashiRed_ = label("LabelKashiRed");
    labelKashiBlue_ = label("LabelKashiBlue");
    commandPageKirikae_ = button("CommandPageKirikae");
    commandMojiOkuri_ = button("CommandMojiOkuri");
    labelNowTime_ = label("LabelNowTime");
    labelShowTime_ = label("LabelShowTime");

    // The red part of a lyric line is drawn over the black line. Text boxes
    // and buttons stand above every label: on a long disc the arrangement
    // moves the labels over Text1 and Command1, and a label on top would
    // take their clicks.
    labelKashiRed_->raise();
    const QObjectList children = client_->children(); // raise() reorders the live list
    for (QObject* child : children) {
        if (qobject_cast<QPushButton*>(child) != nullptr || qobject_cast<QLineEdit*>(child) != nullptr)
            static_cast<QWidget*>(child)->raise();
    }
    lyricOverlay_ = new LyricOverlay(labelKashiBlack_, labelKashiRed_, this);

    connect(command2_, &QPushButton::clicked, this, &FormMain::command2Click);
    connect(command1_, &QPushButton::clicked, this, &FormMain::command1Click);
    connect(commandPlay_, &QPushButton::clicked, this, &FormMain::commandPlayClick);
    connect(commandTeishi_, &QPushButton::clicked, this, &FormMain::commandTeishiClick);
    connect(commandPageKirikae_, &QPushButton::clicked, this, &FormMain::commandPageKirikaeClick);
    connect(commandMojiOkuri_, &QPushButton::clicked, this, &FormMain::commandMojiOkuriClick);
}

void FormMain::buildMenus()
{
    QMenu* m03 = menuBar()->addMenu(QStringLiteral("ディスク(&D)"));
    m03->setObjectName(QStringLiteral("m03"));
    m04_ = m03->addAction(QStringLiteral("再生(&P)"), this, &FormMain::m04Click);
    m04_->setObjectName(QStringLiteral("m04"));
    m05_ = m03->addAction(QStringLiteral("停止(&S)"), this, &FormMain::m05Click);
    m05_->setObjectName(QStringLiteral("m05"));
    m03->addSeparator()->setObjectName(QStringLiteral("m06"));
    m07_ = m03->addAction(QStringLiteral("Velmora Support System の終了(&X)"), this, &QWidget::close);
    m07_->setObjectName(QStringLiteral("m07"));

    QMenu* m01 = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    m01->setObjectName(QStringLiteral("m01"));
    m02_ = m01->addAction(QStringLiteral("バージョン情報(&A)..."), this, &FormMain::About);
    m02_->setObjectName(QStringLiteral("m02"));
}

void FormMain::setFocusOrder()
{
    std::vector<QWidget*> order{commandPlay_, commandTeishi_};
    order.insert(order.end(), commandMusicList_.begin(), commandMusicList_.end());
    order.insert(order.end(), {commandPageKirikae_, commandMojiOkuri_, text1_, command1_});
    order.insert(order.end(), text2_.begin(), text2_.end());
    order.insert(order.end(), {text3_, command2_});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void FormMain::setMusicListCaption(int index, const QString& caption)
{
    QString shown = caption;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    commandMusicList_.at(index)->setText(shown);
}

void FormMain::setCaption(const QString& caption)
{
    caption_ = caption;
    // "[*]" is Qt's placeholder for the modified mark; doubled, it shows as itself.
    QString shown = caption;
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(shown);
}

int FormMain::twipsToPixelsX(float twips) const
{
    return twipsToPixels(twips, logicalDpiX());
}

int FormMain::twipsToPixelsY(float twips) const
{
    return twipsToPixels(twips, logicalDpiY());
}

void FormMain::placeControl(QWidget* control)
{
    const QRectF t = twips_.value(control);
    control->setGeometry(twipsToPixelsX(static_cast<float>(t.left())), twipsToPixelsY(static_cast<float>(t.top())),
                         twipsToPixelsX(static_cast<float>(t.width())), twipsToPixelsY(static_cast<float>(t.height())));
}

void FormMain::placeControls()
{
    for (QObject* child : client_->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && twips_.contains(control))
            placeControl(control);
    }
}

void FormMain::setTopTwips(QWidget* control, float top)
{
    QRectF t = twips_.value(control);
    t.moveTop(top);
    twips_.insert(control, t);
    placeControl(control);
}

int FormMain::frameDecorationHeight() const
{
    if (measuredDecoration_ >= 0)
        return measuredDecoration_;
    // Before the window system frames the window: a caption bar and a border.
    return style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

void FormMain::applyOuterHeight()
{
    if (outerHeightTwips_ <= 0.0f)
        return;
    const int outer = twipsToPixelsY(outerHeightTwips_);
    const int height = std::max(outer - frameDecorationHeight(), menuBar()->sizeHint().height());
    resize(width(), height + noticeGrowth_);
}

void FormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (measuredDecoration_ >= 0)
        return;
    // On a screen of another logical DPI the same twips take other pixels.
    // (A unique connection needs a member function: Qt refuses a lambda.)
    connect(windowHandle(), &QWindow::screenChanged, this, &FormMain::placeControls, Qt::UniqueConnection);
    // The frame is known once the window system has mapped the window: set
    // the outer height again with the real caption bar.
    QTimer::singleShot(0, this, [this] {
        if (measuredDecoration_ >= 0 || !isVisible())
            return;
        measuredDecoration_ = std::max(0, frameGeometry().height() - geometry().height());
        if (!isMaximized() && !isFullScreen())
            applyOuterHeight();
    });
}

void FormMain::closeEvent(QCloseEvent* event)
{
    Unload();
    event->accept();
}

std::string FormMain::lyricsPath() const
{
    return dataFiles_.lyricsFile();
}

std::string FormMain::settingsPath() const
{
    return dataFiles_.settingsFile();
}

bool FormMain::write(std::string_view section, std::string_view key, std::string_view value, std::string_view fileName)
{
    const std::string path = fileName == kLyricsFileName ? lyricsPath() : settingsPath();
    std::string folderError;
    if (dataFiles_.makeFolders && !MakeFolderFor(path, folderError)) {
        reportSaveFailure(fromUtf8(fileName), fromUtf8(folderError));
        return false;
    }
    if (WriteIniString(section, key, value, path))
        return true;
    reportSaveFailure(fromUtf8(fileName), SaveFailureReason(LastWriteIniErrorNumber(), fromUtf8(LastWriteIniError())));
    return false;
}

bool FormMain::writeLyrics(std::string_view section, std::string_view key, std::string_view value)
{
    return write(section, key, value, kLyricsFileName);
}

bool FormMain::writeSettings(std::string_view section, std::string_view key, std::string_view value)
{
    return write(section, key, value, kSettingsFileName);
}

void FormMain::reportSaveFailure(const QString& fileName, const QString& reason)
{
    QString message = fileName + QStringLiteral(" に保存できませんでした。");
    if (!reason.isEmpty())
        message += QStringLiteral("理由: ") + reason;
    showNotice(message);
}

void FormMain::showNotice(const QString& message, const QStringList& details)
{
    saveNotice_->setMessage(message);
    saveNotice_->setDetails(details);
    saveNotice_->show();
}

void FormMain::dismissSaveFailure()
{
    saveNotice_->hide();
}

void FormMain::fitNoticeBar()
{
    const bool shown = notices_->anyShown();
    noticeBar_->setVisible(shown);
    // A row shown or hidden just now reaches the bar's height only at its
    // next (queued) layout request: the status bar sizes its strut to its
    // widgets there. Ask for it now, to measure afresh.
    notices_->layout()->invalidate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(noticeBar_, &request);
    // Grow the window by the notices, so that they cover none of the controls
    // in view; a maximised window keeps its size.
    const int growth = shown ? noticeBar_->sizeHint().height() : 0;
    if (isMaximized() || isFullScreen())
        return;
    resize(width(), height() - noticeGrowth_ + growth);
    noticeGrowth_ = growth;
}

} // namespace qorv
