#pragma once

class QAction;

namespace qorv {

class CdAudio;
class FormMain;

// ディスク → 停止して先頭へ: stops the disc and stands at the start of the
// track it is on ("seek cdaudio to TT"), so that any track can be chosen
// without playing it (a track button, then this), and the lyrics actions then
// work on it. 停止 stays the pause the window always had. The item stands
// below 停止 and moves the play/pause pair as the pause button does.
QAction* AddStopToStart(FormMain& window, CdAudio& cd);

} // namespace qorv
