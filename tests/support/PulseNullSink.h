#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace qorv::test {

// A private PulseAudio server with one null sink ("qorvtest"), and a recorder
// on the sink's monitor: a real audio path with no sound card. The server's
// runtime directory, and HOME, point into a temporary directory for the life
// of this object, so ALSA's pulse plugin in this process plays into it.
class PulseNullSink {
public:
    PulseNullSink();
    ~PulseNullSink();
    PulseNullSink(const PulseNullSink&) = delete;
    PulseNullSink& operator=(const PulseNullSink&) = delete;

    // Starts the server; false with the reason when it cannot start here.
    bool start(std::string& whyNot);
    // Starts recording the sink's monitor (44.1 kHz s16 stereo) and waits
    // until the recorder delivers what the sink plays (10 s at most).
    // The recorder asks for `latencyMs` of latency, which the sink then
    // keeps: 2 ms keeps its clock close to the arrivals; a long one lets the
    // idle sink render far ahead, as it does with no recorder at all (the
    // frames then show what was played, but their arrival times say little).
    bool startRecording(std::string& error, int latencyMs = 2);
    // Waits until the recording holds what the sink played up to
    // `steadySeconds` (a steadySeconds() time), at most `timeout`; false
    // when it does not by then or the recorder ended.
    bool waitUntilRecorded(double steadySeconds, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    struct Recording {
        std::vector<std::int16_t> samples; // interleaved stereo
        // Steady-clock time (s) at which recorded frame 0 was played by the
        // sink: the earliest any chunk's arrival allows.
        double frameZeroSeconds = 0;
    };
    Recording stopRecording();

    static double steadySeconds();

private:
    void restoreEnvironment();

    std::string directory_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
    int recorderPipe_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable recorded_; // a chunk arrived, or the recorder ended
    bool recorderEnded_ = false;
    std::vector<std::int16_t> samples_;
    static constexpr double kNoFrameYet = 1e300;
    double frameZeroSeconds_ = kNoFrameYet;
};

} // namespace qorv::test
