// The screen-saver inhibition against a private session bus: with a screen-saver service there
// it holds an inhibition while it lives; without one it does nothing and does not wait.

#include <atomic>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>

#include "desktop/CDisableScreenSave.h"

namespace quarn {
namespace {

QString busAddress;

// The desktop's screen saver as far as the inhibition goes, served from its own thread.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == "Inhibit") {
            inhibits.fetch_add(1);
            connection.send(message.createReply(QVariant::fromValue(uint(42))));
            return true;
        }
        if (message.member() == "UnInhibit" && !message.arguments().isEmpty()) {
            released.store(message.arguments().first().toUInt());
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    std::atomic<int> inhibits{0};
    std::atomic<uint> released{0};
};

TEST(CDisableScreenSaveTest, WithoutTheServiceNothingHappensAtOnce)
{
    const auto before = std::chrono::steady_clock::now();
    {
        CDisableScreenSave inhibition;
        EXPECT_FALSE(inhibition.Active());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

TEST(CDisableScreenSaveTest, TheServiceIsAskedToInhibitAndReleasedAtTheEnd)
{
    QDBusConnection service = QDBusConnection::connectToBus(busAddress, "fake-screensaver");
    ASSERT_TRUE(service.isConnected());
    QThread thread;
    thread.start();
    FakeScreenSaver saver;
    saver.moveToThread(&thread);
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/ScreenSaver", &saver));
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
    {
        CDisableScreenSave inhibition;
        EXPECT_TRUE(inhibition.Active());
        EXPECT_EQ(saver.inhibits.load(), 1);
    }
    for (int i = 0; i < 200 && saver.released.load() == 0; ++i) QThread::msleep(10);
    EXPECT_EQ(saver.released.load(), 42u) << "the cookie is handed back";
    service.unregisterService("org.freedesktop.ScreenSaver");
    service.unregisterObject("/org/freedesktop/ScreenSaver");
    thread.quit();
    thread.wait();
    saver.moveToThread(QThread::currentThread());
}

}  // namespace
}  // namespace quarn

// A session bus of the tests' own, so no desktop's screen saver is touched.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    quarn::busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", quarn::busAddress.toUtf8());
    const int result = RUN_ALL_TESTS();
    daemon.terminate();
    daemon.waitForFinished();
    return result;
}
