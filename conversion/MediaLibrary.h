#pragma once

// The real media libraries behind IMediaLibrary: an encoding job and an ASF writer of its own.

#include <mutex>

#include "conversion/IMediaLibrary.h"
#include "media/encoder/EncoderJob.h"

namespace quarn {

class MediaLibrary : public IMediaLibrary {
public:
    bool StartEncoder(const EncoderOptions& options) override;
    bool EncoderPictureSize(int& width, int& height) override;
    bool EncodeVideo(int width, int height, int64_t time100ns, const uint8_t* picture,
                     int size) override;
    bool EncodeAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t* data,
                     int size) override;
    bool EncodePacket(int track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int size) override;
    bool StopEncoder() override;
    bool StartConvert(const EncoderOptions& options) override;
    std::string EncoderError() override;
    bool AsfCommand(int command, FFASF_CmdPara_t& record) override;
    std::string AsfError() override;

private:
    bool Report(bool ok, const std::string& reason);

    EncoderJob encoder_;
    AsfWriter asf_;
    std::mutex errorMutex_;
    std::string encoderError_;  // guarded by errorMutex_: why the last failing call failed
};

}  // namespace quarn
