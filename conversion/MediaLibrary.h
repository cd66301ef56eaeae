#pragma once

// The real media libraries behind IMediaLibrary.

#include "conversion/IMediaLibrary.h"

namespace quarn {

class MediaLibrary : public IMediaLibrary {
public:
    bool StartEncoder(const CParamContainer& arguments, int aspectX, int aspectY,
                      int64_t durationSeconds) override;
    bool EncoderPictureSize(int& width, int& height) override;
    bool EncodeVideo(int width, int height, int64_t time100ns, const uint8_t* picture,
                     int size) override;
    bool EncodeAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t* data,
                     int size) override;
    bool StopEncoder() override;
    bool StartConvert(const CParamContainer& arguments) override;
    std::string EncoderError() override;
    bool AsfCommand(int command, FFASF_CmdPara_t& record) override;
    std::string AsfError() override;
};

}  // namespace quarn
