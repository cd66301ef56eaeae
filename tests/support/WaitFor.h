#pragma once

// Processes the application's events until a condition holds; false when the time ran out.

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>

namespace quarn::test {

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace quarn::test
