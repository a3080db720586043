/*
 * Keeps recorder presses in one list split by `done_`: steps before it are in effect, steps from
 * it on can be redone. Undo and redo only move that index and hand out the step; applying its edit
 * is the caller's work.
 */
#include "lyrics/TimingUndo.h"

#include <algorithm>

namespace qorv {

namespace {

using KeyChange = std::pair<std::string, std::optional<std::string>>;

KeyChange* Find(TimingEdit& edit, const std::string& key)
{
    const auto found = std::find_if(edit.keys.begin(), edit.keys.end(),
                                    [&key](const KeyChange& change) { return change.first == key; });
    return found == edit.keys.end() ? nullptr : &*found;
}

} // namespace

void TimingUndo::push(TimingStep step)
{
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

const TimingStep* TimingUndo::undo()
{
    if (!canUndo())
        return nullptr;
    // Undo steps down before reading and redo reads before stepping up, so both return the same
    // step. The pointer lasts only until the next push, which may reallocate the list.
    return &steps_[--done_];
}

const TimingStep* TimingUndo::redo()
{
    if (!canRedo())
        return nullptr;
    return &steps_[done_++];
}

TimingStep* TimingUndo::last()
{
    return done_ == 0 ? nullptr : &steps_[done_ - 1];
}

void Amend(TimingStep& step, const TimingEdit& more, const TimingEdit& moreInverse)
{
    for (const KeyChange& change : more.keys) {
        if (KeyChange* existing = Find(step.forward, change.first))
            existing->second = change.second;
        else
            step.forward.keys.push_back(change);
    }
    // A key already in `backward` keeps its older value: if T0 went from A to B and is now amended
    // to C, undo still restores A.
    for (const KeyChange& change : moreInverse.keys) {
        if (Find(step.backward, change.first) == nullptr)
            step.backward.keys.push_back(change);
    }
}

} // namespace qorv
