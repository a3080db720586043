#include "disc/DeferredOutput.h"

namespace qorv {

DeferredOutput::DeferredOutput(Maker make)
    : making_(std::async(std::launch::async, std::move(make)))
{
}

DeferredOutput::~DeferredOutput()
{
    // The output is closed here, not on the maker's thread, even when it was
    // never used.
    if (making_.valid())
        making_.get().reset();
}

AudioOutput& DeferredOutput::output() const
{
    if (!output_)
        output_ = making_.get();
    return *output_;
}

bool DeferredOutput::start(AudioSource& source)
{
    return output().start(source);
}

void DeferredOutput::stop()
{
    // Never started: nothing to stop, and no reason to wait for the output.
    if (output_)
        output_->stop();
}

std::int64_t DeferredOutput::heardFrames() const
{
    return output_ ? output_->heardFrames() : 0;
}

std::int64_t DeferredOutput::underflows() const
{
    return output_ ? output_->underflows() : 0;
}

std::string DeferredOutput::name() const
{
    return output().name();
}

} // namespace qorv
