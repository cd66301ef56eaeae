#pragma once

// The program's log: Qt's logging categories, one per layer, shown from warnings up unless
// QT_LOGGING_RULES (or the converter's --verbose) asks for more, e.g.
//   QT_LOGGING_RULES="quarn.*.debug=true"  or  "quarn.media.dvdnav.info=true".
// The libraries' own messages come in as well: libdvdnav's and libdvdread's under
// quarn.media.dvdnav, FFmpeg's under quarn.media.ffmpeg. A scratched disc makes them by the
// hundred, so their errors and warnings arrive as info (their fatal errors as warnings).

#include <cstdarg>

#include <QLoggingCategory>

namespace quarn {

Q_DECLARE_LOGGING_CATEGORY(lcBase)        // quarn.base: settings, folders
Q_DECLARE_LOGGING_CATEGORY(lcGraph)       // quarn.media.graph: reading, decoding, damage
Q_DECLARE_LOGGING_CATEGORY(lcDvdLibrary)  // quarn.media.dvdnav: libdvdnav and libdvdread
Q_DECLARE_LOGGING_CATEGORY(lcEncoder)     // quarn.media.encoder
Q_DECLARE_LOGGING_CATEGORY(lcFFmpeg)      // quarn.media.ffmpeg: FFmpeg's own messages
Q_DECLARE_LOGGING_CATEGORY(lcDvd)         // quarn.dvd: the playback core
Q_DECLARE_LOGGING_CATEGORY(lcConversion)  // quarn.conversion: jobs, runs, their ends
Q_DECLARE_LOGGING_CATEGORY(lcProfiles)    // quarn.profiles
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)      // quarn.update
Q_DECLARE_LOGGING_CATEGORY(lcApp)         // quarn.app: the windows

// Sends FFmpeg's messages to quarn.media.ffmpeg (once per process; any thread).
void RouteFFmpegLog();

// A libdvdnav or libdvdread message (their levels: 0 info, 1 error, 2 warning, 3 debug).
void LogDvdLibrary(int level, const char* format, va_list args);

// The program's categories from info up (the converter's --verbose): what it does and every
// error and warning of the libraries; QT_LOGGING_RULES="quarn.*.debug=true" shows the rest.
void LogVerbose();

}  // namespace quarn
