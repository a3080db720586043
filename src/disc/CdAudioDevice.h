#pragma once

#include "disc/Disc.h"
#include "disc/DiscChanger.h"
#include "disc/DiscPlayer.h"
#include "disc/MciDevice.h"
#include "disc/TempoControl.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// The command-string interpreter for the device "cdaudio". Words are matched
// without case and any run of blanks separates them. Answers:
//   status cdaudio position          TMSF "TT:MM:SS:FF" (the track holding the
//                                    sector being heard, time from its INDEX 01;
//                                    a pregap counts as the end of the track
//                                    before), MSF "MM:SS:FF" absolute, with the
//                                    2-second lead-in (the disc starts 00:02:00)
//   status cdaudio length            "MM:SS:FF": lead-out - first track - 1 sector
//   status cdaudio number of tracks  decimal
//   status cdaudio mode              "playing", "stopped" or "not ready"
//   status cdaudio media present     "true" or "false"
//   status cdaudio time format       "msf" or "tmsf"
//   status cdaudio underflows        decimal: the times the sound output ran
//                                    out of audio (a gap heard), since it
//                                    was made; answered with or without a disc
// Commands: open, close, play [from P], stop, pause (as stop), seek to P
// (stops and stands at P, so that a later "play cdaudio" starts there),
// set time format msf|tmsf. Commands that need a disc fail with 276 when there
// is none; "open" and "play" look for one again (a disc put back, an image
// restored).
class CdAudioDevice final : public MciDevice, private TempoControl, private DiscChanger {
public:
    // Opens the disc; null with the reason when there is none.
    using DiscOpener = DiscChanger::DiscOpener;

    // `disc` is the disc already opened (may be null).
    CdAudioDevice(DiscOpener opener, std::shared_ptr<Disc> disc, std::unique_ptr<AudioOutput> output);

    std::uint32_t sendString(std::string_view command, char* answer, unsigned answerLength) override;
    TempoControl* tempoControl() override { return this; }
    DiscChanger* discChanger() override { return this; }
    DiscIds discIds() override;

    // For tests and tools that drive the output by hand.
    const DiscPlayer& player() const { return player_; }

private:
    void setTempo(Tempo tempo) override { player_.setTempo(tempo); }
    Tempo tempo() const override { return player_.tempo(); }
    void changeDisc(std::shared_ptr<Disc> disc, DiscOpener opener) override;

    enum class TimeFormat { Msf, Tmsf };
    using Words = std::vector<std::string>;

    std::uint32_t execute(const Words& words, std::string& text);
    std::uint32_t status(const Words& words, std::string& text);
    std::uint32_t trackLength(const std::string& number, std::string& text);
    std::uint32_t play(const Words& words);
    std::uint32_t seek(const Words& words);
    std::uint32_t set(const Words& words);
    // False when there is no disc, or the player lost it; `reopen` first looks
    // for a disc again.
    bool haveDisc(bool reopen);
    std::uint32_t parsePosition(const std::string& value, std::int32_t& lsn) const;
    std::string formatPosition(std::int32_t lsn) const;

    DiscOpener opener_;
    DiscPlayer player_;
    TimeFormat timeFormat_ = TimeFormat::Msf;
};

} // namespace qorv
