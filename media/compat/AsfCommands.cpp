/*
 * Maps a numbered command and its flat record onto one typed call of the writer, then turns the
 * answer into a result and a reason.
 */
#include "media/compat/AsfCommands.h"

namespace quarn {

bool RunAsfCommand(AsfWriter& writer, int command, const FFASF_CmdPara_t& p, std::string& error)
{
    bool ok = false;
    switch (command) {
    case kAsfOpen: {
        AsfOutput output;
        output.inputWidth = p.inputWidth;
        output.inputHeight = p.inputHeight;
        output.sourceFrameRate = p.sourceFrameRate;
        output.inputChannels = p.inputChannels;
        output.inputSampleRate = p.inputSampleRate;
        output.aspectMode = p.aspectMode;
        output.aspectX = p.aspectX;
        output.aspectY = p.aspectY;
        output.outputWidth = p.outputWidth;
        output.outputHeight = p.outputHeight;
        output.videoBitrate = p.videoBitrate;
        output.outputFrameRate = p.outputFrameRate;
        output.outputChannels = p.outputChannels;
        output.outputSampleRate = p.outputSampleRate;
        output.audioBitrate = p.audioBitrate;
        // A std::string cannot be built from a null pointer, so a null path becomes an empty one,
        // which Open refuses with its own reason.
        output.outputPath = p.outputPath ? p.outputPath : "";
        ok = writer.Open(output);
        break;
    }
    // The size fields are read again for each picture, so the caller keeps them current between
    // writes.
    case kAsfVideo:
        ok = writer.WriteVideo(p.inputWidth, p.inputHeight, p.time, static_cast<const uint8_t*>(p.data), p.size);
        break;
    case kAsfAudio:
        ok = writer.WriteAudio(p.inputChannels, p.inputSampleRate, p.time, static_cast<const uint8_t*>(p.data), p.size);
        break;
    case kAsfClose:
        ok = writer.Close();
        break;
    default:
        // Returns here because the writer was not called, and its Error() below would replace this
        // reason.
        error = "unknown ASF writer command " + std::to_string(command);
        return false;
    }
    error = ok ? std::string() : writer.Error();
    return ok;
}

}  // namespace quarn
