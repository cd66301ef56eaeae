/*
 * Turns a power-off request into one blocking D-Bus call to logind and reports success only when a
 * normal reply comes back.
 */
#include "desktop/LogindPowerControl.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace quarn {

bool LogindPowerControl::PowerOff(uint32_t)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "PowerOff");
    call << true;
    // An error reply or ten seconds without an answer gives false.
    return bus.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

}  // namespace quarn
