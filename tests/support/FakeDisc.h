#pragma once

#include "disc/Disc.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <set>

namespace qorv::test {

// A disc in memory: sample frames carry their own index (see DiscImage.h).
// A test can make sectors unreadable, take the disc out, or slow reads down.
class FakeDisc final : public Disc {
public:
    explicit FakeDisc(DiscToc toc);

    const DiscToc& toc() const override { return toc_; }
    bool readSectors(std::int32_t lsn, int count, std::int16_t* samples) override;
    bool present() override { return !removed_.load(); }

    void setUnreadable(std::set<std::int32_t> sectors) { unreadable_ = std::move(sectors); } // before playing
    void remove() { removed_.store(true); }
    void setReadDelay(std::chrono::microseconds delay) { readDelayUs_.store(delay.count()); }
    int reads() const { return reads_.load(); }
    // Reads block from now on until release() (or 10 s pass); heldReads()
    // counts the reads waiting there.
    void hold();
    void release();
    int heldReads() const { return held_.load(); }

private:
    DiscToc toc_;
    std::set<std::int32_t> unreadable_;
    std::atomic<bool> removed_{false};
    std::atomic<std::int64_t> readDelayUs_{0};
    std::atomic<int> reads_{0};
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool holding_ = false;
    std::atomic<int> held_{0};
};

// Tracks of `sectors` sectors each, back to back from LSN 0.
DiscToc EvenToc(int tracks, int sectors);

} // namespace qorv::test
