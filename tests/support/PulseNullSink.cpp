/*
 * Runs a private PulseAudio server with a null sink and records what is played into it, timed
 * against the steady clock. Starting points the process's environment at the server before
 * spawning it, so that the server, pactl and parec inherit the same settings. During a recording,
 * parec writes to a pipe and a reader thread moves the bytes into the sample buffer. The mutex
 * guards that buffer, the estimated time of frame zero and the flag that the recorder ended.
 * Stopping ends parec first, which lets the reader finish.
 */
#include "support/PulseNullSink.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it to posix_spawnp lets children see the
// variables set with setenv.
extern char** environ;

namespace qorv::test {

namespace {

pid_t spawn(const std::vector<std::string>& args, int stdoutFd, const std::string& logPath)
{
    // The pointers borrow from `args`, which must outlive the spawn call; the list must end in a
    // null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int runAndWait(const std::vector<std::string>& args, const std::string& logPath)
{
    const pid_t pid = spawn(args, -1, logPath);
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void endProcess(pid_t& pid)
{
    // kill with 0 or -1 would signal a whole group of processes, so an unset pid must stop here.
    // Setting it to -1 after reaping makes a second call harmless.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // 200 waits of 10 ms give the process about 2 s to leave on SIGTERM before SIGKILL.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
}

} // namespace

PulseNullSink::PulseNullSink()
{
    char pattern[] = "/tmp/qorv-pulse-XXXXXX";
    if (mkdtemp(pattern) != nullptr)
        directory_ = pattern;
}

PulseNullSink::~PulseNullSink()
{
    // The children go before their folder, since their logs and the server's socket are in it.
    stopRecording();
    endProcess(server_);
    restoreEnvironment();
    if (!directory_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(directory_, ec);
    }
}

double PulseNullSink::steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool PulseNullSink::start(std::string& whyNot)
{
    if (directory_.empty()) {
        whyNot = "no temporary directory";
        return false;
    }
    const std::string runtime = directory_ + "/pulse";
    std::filesystem::create_directories(runtime);
    const std::pair<const char*, std::string> environment[] = {
        {"XDG_RUNTIME_DIR", directory_},
        {"PULSE_RUNTIME_PATH", runtime},
        {"HOME", directory_},
        {"PULSE_SERVER", "unix:" + runtime + "/native"},
        {"PULSE_SINK", "qorvtest"},
    };
    for (const auto& [name, value] : environment) {
        const char* old = std::getenv(name);
        // "\x01" marks a variable that was not set, so that restoring can unset it rather than
        // leave it empty.
        savedEnvironment_.emplace_back(name, old != nullptr ? std::string(old) : std::string("\x01"));
        setenv(name, value.c_str(), 1);
    }
    const std::string log = directory_ + "/pulseaudio.log";
    // Without daemonizing, the spawned pid is the server itself, so it can be waited for and
    // ended. An idle time of -1 keeps it running with no client connected.
    server_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--realtime=no", "--high-priority=no", "--disallow-module-loading=no",
                        "-L", "module-null-sink sink_name=qorvtest rate=44100 channels=2",
                        "-L", "module-native-protocol-unix auth-anonymous=1"},
        -1, log);
    if (server_ < 0) {
        whyNot = "pulseaudio cannot be run (is it installed?)";
        return false;
    }
    for (int i = 0; i < 50; ++i) {
        if (runAndWait({"pactl", "info"}, directory_ + "/pactl.log") == 0)
            return true;
        // An early exit ends the wait at once. This call has reaped the process, so the pid is
        // cleared and not signalled later.
        if (waitpid(server_, nullptr, WNOHANG) == server_) {
            server_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    whyNot = "pulseaudio did not start; its log: " + log;
    return false;
}

bool PulseNullSink::startRecording(std::string& error, int latencyMs)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    recorder_ = spawn({"parec", "-d", "qorvtest.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                          "--latency-msec=" + std::to_string(latencyMs), "--process-time-msec=1", "--raw"},
        fds[1], directory_ + "/parec.log");
    // The parent's write end must be closed, or the reader would see no end of file once parec
    // exits.
    close(fds[1]);
    if (recorder_ < 0) {
        close(fds[0]);
        error = "parec cannot be run";
        return false;
    }
    recorderPipe_ = fds[0];
    {
        // Each recording counts its frames from its own first one.
        std::lock_guard lock(mutex_);
        samples_.clear();
        frameZeroSeconds_ = kNoFrameYet;
        recorderEnded_ = false;
    }
    reader_ = std::thread([this] {
        std::vector<char> buffer(16384);
        std::vector<char> pending;
        std::int64_t frames = 0;
        while (true) {
            const ssize_t n = read(recorderPipe_, buffer.data(), buffer.size());
            if (n <= 0) {
                std::lock_guard lock(mutex_);
                recorderEnded_ = true;
                recorded_.notify_all();
                break;
            }
            // Taken before the lock, so that waiting for the mutex does not make the data look
            // later than it was.
            const double arrival = steadySeconds();
            pending.insert(pending.end(), buffer.begin(), buffer.begin() + n);
            // A stereo 16-bit frame is 4 bytes and a read may split one: of 4099 bytes, 4096
            // become 2048 samples (1024 frames) and 3 wait for the next read.
            const std::size_t whole = pending.size() / 4 * 4;
            std::lock_guard lock(mutex_);
            const std::size_t at = samples_.size();
            samples_.resize(at + whole / 2);
            std::memcpy(samples_.data() + at, pending.data(), whole);
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
            // Late delivery can only push the estimate up, so the smallest is kept: 4410 frames by
            // 10.25 s give 10.15, 8820 by 10.32 s give 10.12, and 10.12 stays.
            frames += static_cast<std::int64_t>(whole / 4);
            // Every frame received was played by the sink before it arrived.
            frameZeroSeconds_ = std::min(frameZeroSeconds_, arrival - static_cast<double>(frames) / 44100.0);
            recorded_.notify_all();
        }
    });
    // Returns only once the recording has reached the present, so sound played after a successful
    // start is captured.
    if (!waitUntilRecorded(steadySeconds())) {
        error = "parec delivered nothing from the sink's monitor; its log: " + directory_ + "/parec.log";
        stopRecording();
        return false;
    }
    return true;
}

bool PulseNullSink::waitUntilRecorded(double seconds, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // With frame zero at 10.0 s, 88200 samples are 44100 frames and reach 11.0 s. The recorder's
    // end also wakes the waiter, but counts as failure even if the time was reached.
    return recorded_.wait_for(lock, timeout, [&] {
        const double recordedUpTo = frameZeroSeconds_ + static_cast<double>(samples_.size() / 2) / 44100.0;
        return recorderEnded_ || (frameZeroSeconds_ != kNoFrameYet && recordedUpTo >= seconds);
    }) && !recorderEnded_;
}

PulseNullSink::Recording PulseNullSink::stopRecording()
{
    // Ending parec closes the last write end; the reader drains what is left in the pipe, then
    // stops. The pipe is closed only after the join, because the thread reads from it until then.
    endProcess(recorder_);
    if (reader_.joinable())
        reader_.join();
    if (recorderPipe_ >= 0) {
        close(recorderPipe_);
        recorderPipe_ = -1;
    }
    std::lock_guard lock(mutex_);
    Recording recording{std::move(samples_), frameZeroSeconds_};
    samples_.clear();
    return recording;
}

void PulseNullSink::restoreEnvironment()
{
    for (const auto& [name, value] : savedEnvironment_) {
        if (value == "\x01")
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    savedEnvironment_.clear();
}

} // namespace qorv::test
