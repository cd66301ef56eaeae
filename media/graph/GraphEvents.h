#pragma once

// The graph's events on their way to the host: queued in order from any of the graph's
// threads, announced by posting a QEvent of the host's type to its window, and taken on the
// host's (GUI) thread. Thread-safe.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class QObject;

namespace quarn {

class GraphEvents {
public:
    // Queues an event and announces it to the window, when there is one.
    void Post(int32_t code, intptr_t param1, intptr_t param2);
    // Takes the next event, waiting up to timeoutMs (0: not at all); false when there is none.
    bool Take(int32_t& code, intptr_t& param1, intptr_t& param2, int32_t timeoutMs);
    // New events are announced by posting an event of eventType to window (nullptr: no posts).
    void SetNotifyWindow(QObject* window, int32_t eventType);
    // Wakes whoever waits in Take (the graph is going).
    void WakeAll();

private:
    struct Event {
        int32_t code;
        intptr_t param1;
        intptr_t param2;
    };
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Event> events_;        // guarded by mutex_
    QObject* notifyWindow_ = nullptr;  // guarded by mutex_
    int32_t notifyType_ = 0;           // guarded by mutex_
};

}  // namespace quarn
