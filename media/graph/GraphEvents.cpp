/*
 * Passes events between threads through a locked queue. Post appends and then sends the window a
 * bare QEvent that carries no data, so the receiver has to call Take to get the code and
 * parameters.
 */
#include "media/graph/GraphEvents.h"

#include <chrono>

#include <QCoreApplication>
#include <QEvent>

namespace quarn {

void GraphEvents::Post(int32_t code, intptr_t param1, intptr_t param2)
{
    QObject* window = nullptr;
    int32_t type = 0;
    {
        std::lock_guard lock(mutex_);
        events_.push_back({code, param1, param2});
        // Window and type are copied together under the lock, so they always match, and the
        // posting happens after it is released.
        window = notifyWindow_;
        type = notifyType_;
    }
    arrived_.notify_all();
    if (window && QCoreApplication::instance()) {
        // Qt takes ownership of the posted event and deletes it, so it must come from new.
        QCoreApplication::postEvent(window, new QEvent(static_cast<QEvent::Type>(type)));
    }
}

bool GraphEvents::Take(int32_t& code, intptr_t& param1, intptr_t& param2, int32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (timeoutMs > 0) {
        arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); });
    }
    // The outputs are left untouched when there is no event.
    if (events_.empty()) return false;
    const Event event = events_.front();
    events_.pop_front();
    code = event.code;
    param1 = event.param1;
    param2 = event.param2;
    return true;
}

void GraphEvents::SetNotifyWindow(QObject* window, int32_t eventType)
{
    std::lock_guard lock(mutex_);
    notifyWindow_ = window;
    notifyType_ = eventType;
}

void GraphEvents::WakeAll()
{
    arrived_.notify_all();
}

}  // namespace quarn
