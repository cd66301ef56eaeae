#pragma once

// The ASF writer as a run's output: opened from the job's output settings and the first items
// when the worker opens it; every picture and sound block goes with those first items' sizes.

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
    std::string outputPath;
    OutputSettingsRecord settings;
};

class AsfSink : public IOutputSink {
public:
    AsfSink(IMediaLibrary& media, AsfSource source) : media_(media), source_(std::move(source)) {}

    bool Open(const SinkStart& start) override;
    // Pictures and sound; it writes no track from the disc's packets.
    bool Write(const SinkItem& item) override;
    bool Close() override;
    std::string Error() override;

private:
    IMediaLibrary& media_;
    AsfSource source_;
    SinkStart start_;  // the first items' sizes
};

}  // namespace quarn
