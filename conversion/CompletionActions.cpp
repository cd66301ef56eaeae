#include "conversion/CompletionActions.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "app/Settings.h"
#include "conversion/EncoderArguments.h"
#include "conversion/IMediaLibrary.h"
#include "conversion/OutputNaming.h"
#include "profiles/OutputSettings.h"

namespace quarn {

bool LogindPowerControl::PowerOff(uint32_t)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "PowerOff");
    call << true;
    return bus.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

bool MakePspThumbnail(IMediaLibrary& media)
{
    encoderArguments.Reset();
    encoderArguments.AddOption("-i", OutputSettings.lastOutputPath);
    encoderArguments.AddOption("-an");
    encoderArguments.AddOption("-vframes", "1");
    encoderArguments.AddOption("-s", "160x120");
    encoderArguments.AddOption("-ss", "1");
    encoderArguments.AddOption("-f", "image2");
    OutputSettings.thumbnailPath = PspThumbnailPath(OutputSettings.lastOutputPath);
    encoderArguments.AddOption(OutputSettings.thumbnailPath);
    return media.StartConvert(encoderArguments);
}

bool ShutDownComputer(uint32_t flags, IPowerControl& power)
{
    return power.PowerOff(flags);
}

bool ShouldShutDown(int32_t conversionDuration)
{
    return conversionDuration > 1800 && shutDownWhenDone == 1;
}

}  // namespace quarn
