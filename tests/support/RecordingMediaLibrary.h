#pragma once

// A fake of the media libraries for unit tests of the program's logic: records every call
// (with copies of the vectors and the data sizes) and fails the calls a test asks it to.

#include <mutex>
#include <string>
#include <vector>

#include "conversion/IMediaLibrary.h"

namespace quarn::test {

class RecordingMediaLibrary : public IMediaLibrary {
public:
    struct Call {
        std::string name;                    // "StartEncoder", "EncodeVideo", ...
        std::vector<std::string> arguments;  // the options as their vector, for the starts
        int64_t time100ns = 0;
        int a = 0, b = 0;                    // width/height, channels/rate
        int size = 0;
    };

    bool StartEncoder(const EncoderOptions& options) override
    {
        return Record({"StartEncoder", FormatEncoderOptions(options)});
    }
    bool EncoderPictureSize(int& width, int& height) override
    {
        width = pictureWidth;
        height = pictureHeight;
        return Record({"EncoderPictureSize", {}});
    }
    bool EncodeVideo(int width, int height, int64_t time100ns, const uint8_t*, int size) override
    {
        return Record({"EncodeVideo", {}, time100ns, width, height, size});
    }
    bool EncodeAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t*, int size) override
    {
        return Record({"EncodeAudio", {}, time100ns, channels, sampleRate, size});
    }
    bool EncodePacket(int track, int64_t time100ns, int32_t, const uint8_t*, int size) override
    {
        return Record({"EncodePacket", {}, time100ns, track, 0, size});
    }
    bool StopEncoder() override { return Record({"StopEncoder", {}}); }
    bool StartConvert(const EncoderOptions& options) override
    {
        return Record({"StartConvert", FormatEncoderOptions(options)});
    }
    std::string EncoderError() override { return failing.empty() ? "" : "failed on purpose"; }
    bool AsfOpen(const AsfOutput& output) override
    {
        return Record({"AsfOpen", {output.outputPath}, 0, output.inputWidth, output.inputHeight, 0});
    }
    bool AsfWriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t*, int32_t size) override
    {
        return Record({"AsfWriteVideo", {}, time100ns, width, height, size});
    }
    bool AsfWriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t*, int32_t size) override
    {
        return Record({"AsfWriteAudio", {}, time100ns, channels, sampleRate, size});
    }
    bool AsfClose() override
    {
        return Record({"AsfClose", {}});
    }
    std::string AsfError() override { return EncoderError(); }

    std::vector<Call> Calls() const
    {
        std::lock_guard lock(mutex);
        return calls;
    }

    // The size the fake encoder asks pictures in (0 x 0: as delivered).
    int pictureWidth = 0, pictureHeight = 0;
    // Calls of these names fail (after being recorded).
    std::vector<std::string> failing;

private:
    bool Record(Call call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        for (const std::string& name : failing) {
            if (name == call.name) return false;
        }
        return true;
    }

    mutable std::mutex mutex;
    std::vector<Call> calls;  // guarded by mutex
};

}  // namespace quarn::test
