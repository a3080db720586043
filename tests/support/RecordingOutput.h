#pragma once

#include "disc/AudioOutput.h"

#include <cstdint>
#include <vector>

namespace qorv::test {

// An output the test pulls by hand; it keeps every frame it pulled, and
// everything pulled counts as heard.
class RecordingOutput final : public AudioOutput {
public:
    bool start(AudioSource& source) override;
    void stop() override { source_ = nullptr; }
    std::int64_t heardFrames() const override { return pulled_; }
    std::string name() const override { return "recording"; }

    // Pulls `frames` frames; false when not started or the source has run out.
    bool pull(std::size_t frames);

    // Interleaved stereo frames pulled over every start.
    const std::vector<std::int16_t>& recorded() const { return recorded_; }
    bool started() const { return source_ != nullptr; }

private:
    AudioSource* source_ = nullptr;
    std::int64_t pulled_ = 0;
    std::vector<std::int16_t> recorded_;
};

} // namespace qorv::test
