/*
 * Keeps the screen saver off for as long as the object lives, through the desktop's D-Bus service.
 * The constructor stores the cookie from the reply, and the destructor hands it back to end the
 * inhibition.
 */
#include "desktop/CDisableScreenSave.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace quarn {

namespace {

constexpr int kCallTimeoutMs = 2000;

QDBusMessage ScreenSaverCall(const char* method)
{
    return QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                          "org.freedesktop.ScreenSaver", method);
}

}  // namespace

CDisableScreenSave::CDisableScreenSave()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = ScreenSaverCall("Inhibit");
    call << QStringLiteral("Quarn") << QStringLiteral("Converting a DVD");
    // Blocks for up to two seconds, as the cookie is needed later.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        cookie_ = reply.arguments().first().toUInt();
    }
}

CDisableScreenSave::~CDisableScreenSave()
{
    // A cookie of 0 counts as no inhibition held.
    if (cookie_ == 0) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = ScreenSaverCall("UnInhibit");
    call << cookie_;
    // No reply is needed, so destruction does not wait.
    bus.call(call, QDBus::NoBlock);
}

}  // namespace quarn
