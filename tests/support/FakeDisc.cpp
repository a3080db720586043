/*
 * Answers sector reads with computed samples instead of a drive's. A read is counted, then passes
 * the gate, the delay, the removal check and the unreadable check before a sample is written, so a
 * failed read leaves the buffer untouched.
 */
#include "support/FakeDisc.h"

#include <thread>

namespace qorv::test {

FakeDisc::FakeDisc(DiscToc toc)
    : toc_(std::move(toc))
{
}

bool FakeDisc::readSectors(std::int32_t lsn, int count, std::int16_t* samples)
{
    ++reads_;
    {
        std::unique_lock lock(gateMutex_);
        if (holding_) {
            ++held_;
            gate_.wait_for(lock, std::chrono::seconds(10), [this] { return !holding_; });
            --held_;
        }
    }
    if (const auto delay = readDelayUs_.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
    // Checked after the gate and the delay, so taking the disc out while a read is held fails that
    // read.
    if (removed_.load())
        return false;
    for (int s = 0; s < count; ++s) {
        if (unreadable_.count(lsn + s) != 0)
            return false;
    }
    for (int s = 0; s < count; ++s) {
        for (int f = 0; f < 588; ++f) {
            const auto index = static_cast<std::uint32_t>((lsn + s) * 588 + f);
            *samples++ = static_cast<std::int16_t>(index & 0xFFFF);
            *samples++ = static_cast<std::int16_t>(index >> 16);
        }
    }
    return true;
}

void FakeDisc::hold()
{
    std::lock_guard lock(gateMutex_);
    holding_ = true;
}

void FakeDisc::release()
{
    {
        std::lock_guard lock(gateMutex_);
        holding_ = false;
    }
    gate_.notify_all();
}

DiscToc EvenToc(int tracks, int sectors)
{
    DiscToc toc;
    // Three tracks of 100 sectors start at 0, 100 and 200, with the lead-out at 300.
    for (int t = 0; t < tracks; ++t)
        toc.tracks.push_back({t + 1, t * sectors, true});
    toc.leadoutLsn = tracks * sectors;
    return toc;
}

} // namespace qorv::test
