#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace qorv::test {

// Runs the event loop until `done` holds (true) or `timeout` passes (false):
// for what another thread reports through queued calls.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace qorv::test
