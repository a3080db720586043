#pragma once

#include "lyrics/TimingSession.h"

#include <vector>

namespace qorv {

// One recorder press as it can be taken back and made again: the edit it
// saved, the edit that restores the keys as they were (values back, keys it
// created removed), and the recorder's state before and after.
struct TimingStep {
    TimingEdit forward;
    TimingEdit backward;
    TimingState before;
    TimingState after;
};

// The presses of the session, for undo (back to the start of the session)
// and redo. A new press drops what was undone.
class TimingUndo {
public:
    void push(TimingStep step);
    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The step to take back (the caller saves its backward edit and restores
    // its `before` state), or null.
    const TimingStep* undo();
    // The step to make again (forward edit, `after` state), or null.
    const TimingStep* redo();
    // The latest step not undone, or null: a nudge or a line's end belongs to it.
    TimingStep* last();

private:
    std::vector<TimingStep> steps_;
    std::size_t done_ = 0;
};

// Folds `more` (saved after `step`) into `step`: its forward edit takes the
// new values, and its backward edit keeps each key's value from before the
// step, adding from `moreInverse` (read before `more` was saved) the keys the
// step did not touch.
void Amend(TimingStep& step, const TimingEdit& more, const TimingEdit& moreInverse);

} // namespace qorv
