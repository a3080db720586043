/*
 * Renders on demand into one growing buffer; a restart zeroes the heard count but keeps earlier
 * samples.
 */
#include "support/RecordingOutput.h"

namespace qorv::test {

bool RecordingOutput::start(AudioSource& source)
{
    source_ = &source;
    pulled_ = 0;
    return true;
}

bool RecordingOutput::pull(std::size_t frames)
{
    if (source_ == nullptr || source_->exhausted())
        return false;
    const std::size_t at = recorded_.size();
    // Two samples per frame: 100 frames add 200 values.
    recorded_.resize(at + frames * 2);
    source_->render(recorded_.data() + at, frames);
    pulled_ += static_cast<std::int64_t>(frames);
    return true;
}

} // namespace qorv::test
