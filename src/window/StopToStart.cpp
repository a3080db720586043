/*
 * Adds a menu action that stops the disc through the window's own stop handler and then seeks to
 * the start of the current track. A missing track or a device error ends in a notice.
 */
#include "window/StopToStart.h"

#include "disc/CdAudio.h"
#include "disc/CdFormat.h"
#include "window/FormMain.h"

#include <QAction>
#include <QMenu>

#include <cstdio>
#include <string>

namespace qorv {

QAction* AddStopToStart(FormMain& window, CdAudio& cd)
{
    auto* action = new QAction(QStringLiteral("停止して先頭へ(&T)"), &window);
    action->setObjectName(QStringLiteral("StopToTrackStart"));
    action->setToolTip(QStringLiteral("再生を止め、今の曲の始めに戻ります。歌詞の読み込みや書き出しはこの曲に対して行います。"));
    // Below 停止(&S), above the separator before 終了.
    if (auto* disc = window.findChild<QMenu*>(QStringLiteral("m03"))) {
        const QList<QAction*> items = disc->actions();
        const qsizetype at = items.indexOf(window.m05());
        // Inserting before a null action appends, which covers a stop item that is absent or last
        // in the menu.
        disc->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, action);
    }
    // The handler holds `cd` by reference, so it must outlive the action, which the window owns.
    QObject::connect(action, &QAction::triggered, &window, [&window, &cd] {
        const int track = cd.GetNowTrack();
        if (track <= 0) {
            window.showNotice(QStringLiteral("ディスクがないため、曲の始めに戻れません。"));
            return;
        }
        // Going through the window's handler also moves the play/pause pair; otherwise the lyrics
        // clock could take the disc for playing and restart it.
        window.commandTeishiClick();
        char number[16];
        // Track 3 gives "03:", and the formatted time zero follows it.
        std::snprintf(number, sizeof number, "%02d:", track);
        std::string answer;
        if (const std::uint32_t error = cd.SendMciString("seek cdaudio to " + std::string(number) + cd::FormatTrackTime(0), answer);
            error != 0)
            window.showNotice(QStringLiteral("曲の始めに戻れませんでした (CD 装置のエラー %1)。").arg(error));
    });
    return action;
}

} // namespace qorv
