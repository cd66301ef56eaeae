#pragma once

// The encoder library as a run's output. It is started on the GUI thread before the worker
// (its failure to start stops the run before it begins), so Open has nothing left to do.

#include "conversion/IOutputSink.h"

namespace quarn {

class IMediaLibrary;

class EncoderSink : public IOutputSink {
public:
    explicit EncoderSink(IMediaLibrary& media) : media_(media) {}

    PictureSize WantedPictureSize() override;
    bool Open(const SinkStart&) override { return true; }
    bool Write(const SinkItem& item) override;
    bool Close() override;
    std::string Error() override;

private:
    IMediaLibrary& media_;
};

}  // namespace quarn
