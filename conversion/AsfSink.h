#pragma once

// The ASF writer as a run's output: one record, filled from the job's output settings and the
// first items when the worker opens it, then reused for every write and the close.

#include <string>

#include "conversion/IOutputSink.h"
#include "media/encoder/AsfWriter.h"
#include "profiles/OutputSettings.h"

namespace quarn {

class IMediaLibrary;

// The source's facts the writer's record needs besides the first items.
struct AsfSource {
    double frameRate = 0;
    int32_t aspectX = 0, aspectY = 0;
    int aspectMode = 0;      // how the picture is fitted, as the range dialog chose
    std::string outputPath;  // held here: the record points into it
    OutputSettingsRecord settings;
};

class AsfSink : public IOutputSink {
public:
    AsfSink(IMediaLibrary& media, AsfSource source) : media_(media), source_(std::move(source)) {}

    bool Open(const SinkStart& start) override;
    bool WriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size) override;
    bool WriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data,
                    int32_t size) override;
    bool Close() override;
    std::string Error() override;

private:
    bool Write(int command, int64_t time100ns, const uint8_t* data, int32_t size);

    IMediaLibrary& media_;
    AsfSource source_;
    FFASF_CmdPara_t record_{};
};

}  // namespace quarn
