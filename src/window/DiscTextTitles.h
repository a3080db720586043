#pragma once

namespace qorv {

class FormMain;
struct DiscText;

// A start-up step after the window's load: where the lyrics data file has no
// title for the disc or for a track, the title box (Text3, Text2(i)) shows
// the disc's own title (CD-Text, or its sheet's TITLE line). The track
// buttons and the caption stay as they are; タイトル登録 stores what the
// boxes show, as for titles typed in.
void FillTitlesFromDiscText(FormMain& window, const DiscText& text);

} // namespace qorv
