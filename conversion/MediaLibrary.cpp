#include "conversion/MediaLibrary.h"

namespace quarn {

bool MediaLibrary::StartEncoder(const CParamContainer& arguments, int aspectX, int aspectY,
                                int64_t durationSeconds)
{
    return fnStartFFEncoder(arguments.GetCount(), arguments.Slots(), aspectX, aspectY,
                            durationSeconds) != 0;
}

bool MediaLibrary::EncoderPictureSize(int& width, int& height)
{
    return fnEncoderPictureSize(&width, &height) != 0;
}

bool MediaLibrary::EncodeVideo(int width, int height, int64_t time100ns, const uint8_t* picture,
                               int size)
{
    return fnEncodeVideoData(width, height, time100ns, picture, size) != 0;
}

bool MediaLibrary::EncodeAudio(int channels, int sampleRate, int64_t time100ns,
                               const uint8_t* data, int size)
{
    return fnEncodeAudioData(channels, sampleRate, time100ns, data, size) != 0;
}

bool MediaLibrary::StopEncoder()
{
    return fnStopFFEncoder() != 0;
}

bool MediaLibrary::StartConvert(const CParamContainer& arguments)
{
    return fnStartFFConvert(arguments.GetCount(), arguments.Slots()) != 0;
}

std::string MediaLibrary::EncoderError()
{
    return fnEncoderLastError();
}

bool MediaLibrary::AsfCommand(int command, FFASF_CmdPara_t& record)
{
    return FFASFCMD(command, &record) != 0;
}

std::string MediaLibrary::AsfError()
{
    return FFASFLastError();
}

}  // namespace quarn
