/*
 * Offers the disc's own titles in the title boxes wherever the lyrics file has none stored,
 * without writing to that file.
 */
#include "window/DiscTextTitles.h"

#include "disc/DiscText.h"
#include "profile/Profile.h"
#include "window/FormMain.h"

#include <QLineEdit>

#include <algorithm>

namespace qorv {

void FillTitlesFromDiscText(FormMain& window, const DiscText& text)
{
    const std::string& key = window.discKey();
    // A key that starts with NUL means there is no disc.
    if (key.empty() || key[0] == '\0' || text.empty())
        return;
    const std::string lyrics = window.lyricsPath();
    const auto fill = [&](QLineEdit* box, const std::string& section, const std::string& title) {
        if (!title.empty() && ReadIniString(section, "Title", "", lyrics).empty())
            box->setText(QString::fromStdString(title));
    };
    const DiscSections& sections = window.discSections();
    fill(window.text3(), sections.disc, text.disc.title);
    // Slots count from 0 and tracks from 1, so slot 4 shows track 5; tracks beyond the last slot
    // have no box.
    const int lastSlot = std::min(window.lastTrackIndex(), kTrackSlots - 1);
    for (int i = 0; i <= lastSlot; ++i)
        fill(window.text2(i), sections.track(i + 1), text.track(i + 1).title);
}

} // namespace qorv
