/*
 * Brings the messages of the DVD libraries and FFmpeg into Qt's logging categories. Each library
 * has its own entry, FFmpegLog as the installed callback and LogDvdLibrary called directly. Both
 * map the level to a Qt message type, leave early when the category hides that type, format one
 * line and pass it to Emit.
 */
#include "base/Log.h"

#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace quarn {

Q_LOGGING_CATEGORY(lcBase, "quarn.base", QtWarningMsg)
Q_LOGGING_CATEGORY(lcGraph, "quarn.media.graph", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDvdLibrary, "quarn.media.dvdnav", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEncoder, "quarn.media.encoder", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFFmpeg, "quarn.media.ffmpeg", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDvd, "quarn.dvd", QtWarningMsg)
Q_LOGGING_CATEGORY(lcConversion, "quarn.conversion", QtWarningMsg)
Q_LOGGING_CATEGORY(lcProfiles, "quarn.profiles", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "quarn.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "quarn.app", QtWarningMsg)

namespace {

// One line of a library's message, without its trailing line break.
QByteArray Line(const char* format, va_list args)
{
    // Longer messages are cut to 1023 bytes, as vsnprintf keeps room for the terminating zero.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    QByteArray line(text);
    while (line.endsWith('\n')) line.chop(1);
    return line;
}

void Emit(const QLoggingCategory& category, QtMsgType type, const QByteArray& line)
{
    // A message that was only line breaks is empty by now and is dropped.
    if (line.isEmpty() || !category.isEnabled(type)) return;
    // Each Qt macro has its type built in, so a type known only at run time needs this switch.
    switch (type) {
    case QtDebugMsg: qCDebug(category).noquote() << line; break;
    case QtInfoMsg: qCInfo(category).noquote() << line; break;
    default: qCWarning(category).noquote() << line; break;
    }
}

void FFmpegLog(void* context, int level, const char* format, va_list args)
{
    // FFmpeg's levels grow as severity falls: AV_LOG_ERROR (16) is above AV_LOG_FATAL (8) but
    // within AV_LOG_WARNING (24), so it becomes info.
    const QtMsgType type = level <= AV_LOG_FATAL ? QtWarningMsg : level <= AV_LOG_WARNING ? QtInfoMsg : QtDebugMsg;
    if (!lcFFmpeg().isEnabled(type)) return;
    // FFmpeg's own prefix names the codec or muxer that speaks.
    char text[1024];
    // Set to 1 on each call, so every message is formatted as the start of a line.
    int prefix = 1;
    va_list copy;
    // Formatting uses up a va_list, so it works on a copy and the caller's args stay usable.
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, text, sizeof text, &prefix);
    va_end(copy);
    QByteArray line(text);
    while (line.endsWith('\n')) line.chop(1);
    Emit(lcFFmpeg(), type, line);
}

}  // namespace

void RouteFFmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // FFmpeg is asked only for what the category shows: its debug lines are many.
        const QLoggingCategory& category = lcFFmpeg();
        av_log_set_level(category.isDebugEnabled() ? AV_LOG_DEBUG
                         : category.isInfoEnabled() ? AV_LOG_WARNING
                                                    : AV_LOG_FATAL);
        av_log_set_callback(FFmpegLog);
    });
}

void LogDvdLibrary(int level, const char* format, va_list args)
{
    // 0 info, 1 error, 2 warning, 3 debug
    const QtMsgType type = level == 1 || level == 2 ? QtInfoMsg : QtDebugMsg;
    if (!lcDvdLibrary().isEnabled(type)) return;
    Emit(lcDvdLibrary(), type, Line(format, args));
}

void LogVerbose()
{
    // Rules from QT_LOGGING_RULES take precedence over the ones set here.
    QLoggingCategory::setFilterRules(QStringLiteral("quarn.*.info=true"));
    av_log_set_level(AV_LOG_WARNING);
}

}  // namespace quarn
