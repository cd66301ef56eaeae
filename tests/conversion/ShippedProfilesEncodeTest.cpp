// Every shipped profile of every edition, as a user would confirm it, through the output plan
// into the real encoder (or the ASF writer for WMV 9), must give a file that holds what the
// profile promised.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include "base/Edition.h"
#include "base/Settings.h"
#include "conversion/MediaLibrary.h"
#include "conversion/OutputPlan.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "tests/support/MediaProbe.h"
#include "profiles/MemoryList.h"
#include "profiles/ProfileChoice.h"

namespace quarn {
namespace {

// Opens the writer the plan asks for, feeds it thirty pairs of picture and sound, and closes it.
// The first refusal ends it with false, and the caller then prints the library's reasons.
bool Encode(MediaLibrary& library, const SourcePicture& source, const OutputPlan& plan)
{
    // One and a half bytes a pixel, as in planar 4:2:0: 720 x 480 gives 518400 bytes. With every
    // byte at 128 the picture is a plain mid grey.
    const std::vector<uint8_t> picture(static_cast<size_t>(source.width) * source.height * 3 / 2, 128);
    // 1920 samples for each of two channels, which is 40 ms at 48000 Hz.
    const std::vector<int16_t> sound(1920 * 2, 2000);
    const bool asf = plan.asf;
    if (asf) {
        AsfOutput output;
        output.inputWidth = source.width;
        output.inputHeight = source.height;
        output.inputChannels = 2;
        output.inputSampleRate = 48000;
        // The output side is read from the global OutputSettings and not from the plan, so the
        // profile being tested must still be the chosen one when this runs.
        output.outputWidth = OutputSettings.width;
        output.outputHeight = OutputSettings.height;
        output.videoBitrate = OutputSettings.videoBitrate * 1024;
        output.outputFrameRate = OutputSettings.frameRate;
        output.outputChannels = OutputSettings.audioChannels;
        output.outputSampleRate = OutputSettings.sampleRate;
        output.audioBitrate = static_cast<int32_t>(OutputSettings.audioBitrate * 1024);
        output.outputPath = plan.path;
        if (!library.AsfOpen(output)) return false;
    } else if (!library.StartEncoder(plan.encoder)) {
        return false;
    }
    for (int i = 0; i < 30; ++i) {
        // Picture and sound of one turn carry the same time, from 0 up to 29 * 333667 = 9676343.
        const int64_t t = i * 333667LL;
        bool ok = true;
        if (asf) {
            // Sizes are given in bytes: the 3840 sound values of 16 bits make 7680. A refused
            // picture means the sound is not offered.
            ok = library.AsfWriteVideo(source.width, source.height, t, picture.data(), static_cast<int32_t>(picture.size())) &&
                 library.AsfWriteAudio(2, 48000, t, reinterpret_cast<const uint8_t*>(sound.data()),
                                       static_cast<int32_t>(sound.size() * 2));
        } else {
            ok = library.EncodeVideo(source.width, source.height, t, picture.data(),
                                     static_cast<int>(picture.size())) &&
                 library.EncodeAudio(2, 48000, t, reinterpret_cast<const uint8_t*>(sound.data()),
                                     static_cast<int>(sound.size() * 2));
        }
        if (!ok) return false;
    }
    // Finishing the file can fail too, so the result of the close is the result of the whole
    // encode.
    return asf ? library.AsfClose() : library.StopEncoder();
}

TEST(ShippedProfilesEncodeTest, EveryProfileOfEveryEditionEncodes)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::string folder = testing::TempDir() + "shipped_profiles/";
    // Emptied first, so that a file left by an earlier run cannot be probed in place of one this
    // run failed to write.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    profileFolder = QUARN_SHIPPED_PROFILES;
    MediaLibrary library;
    const SourcePicture source{720, 480, 4, 3};
    int encoded = 0;
    for (int edition = 0; edition < kEditionCount; ++edition) {
        // The edition is set before the catalogue is loaded again, so each turn lists and chooses
        // profiles under its own edition.
        editionIndex = edition;
        LoadCatalogue();
        MemoryList profiles;
        FillProfileList(edition, profiles, nullptr);
        for (int row = 0; row < profiles.RowCount(); ++row) {
            SCOPED_TRACE(std::to_string(edition) + " " + profiles.rows[static_cast<size_t>(row)]);
            ASSERT_TRUE(ChooseProfile(edition, profiles.rows[static_cast<size_t>(row)]));
            // ChooseProfile leaves its result in the global; this copy keeps what the profile
            // promised, apart from anything the later steps do.
            const OutputSettingsRecord promised = OutputSettings;
            // The copy encodes nothing: it is tested on real discs (DiscCopy).
            if (IsCopy(promised)) continue;
            ConversionJob job;
            job.edition = edition;
            job.output = OutputSettings;
            job.folder = folder;
            job.discName = "EDITION" + std::to_string(edition);
            OutputPlan plan;
            ASSERT_TRUE(PlanOutput(job, row + 1, source, plan).ok);
            // Either writer may have run, so the reasons of both are printed.
            ASSERT_TRUE(Encode(library, source, plan)) << library.EncoderError() << library.AsfError();
            const test::ProbedFile file = test::Probe(plan.path);
            ASSERT_TRUE(file.ok) << plan.path;
            // A profile without a video codec is for sound alone, and its file must hold no
            // picture stream at all.
            if (promised.videoCodec.empty()) {
                EXPECT_EQ(file.Video(), nullptr);
            } else {
                ASSERT_NE(file.Video(), nullptr);
                if (promised.squarePixels) {
                    // The 4:3 DVD picture at its full height in square pixels, an MP4 or MKV file in
                    // every edition.
                    EXPECT_EQ(file.Video()->width, 640);
                    // 480 lines at 4:3 in square pixels need 480 * 4 / 3 = 640 columns, not the
                    // 720 of the source.
                    EXPECT_EQ(file.Video()->height, 480);
                    EXPECT_NEAR(file.Video()->displayAspect, 4.0 / 3.0, 0.01);
                    EXPECT_EQ(file.Video()->codec, promised.videoCodec == "libx265" ? "hevc" : "h264");
                    const bool mkv = promised.format == "mkv";
                    // FFmpeg names these formats by lists such as "matroska,webm" and
                    // "mov,mp4,m4a", so the first three letters tell them apart.
                    EXPECT_EQ(file.format.substr(0, 3), mkv ? "mat" : "mov");
                    EXPECT_EQ(std::filesystem::path(plan.path).extension(), mkv ? ".mkv" : ".mp4");
                } else {
                    EXPECT_EQ(file.Video()->width, promised.width);
                    EXPECT_EQ(file.Video()->height, promised.height);
                }
            }
            ASSERT_NE(file.Audio(), nullptr);
            EXPECT_EQ(file.Audio()->channels, promised.audioChannels);
            // A rate of 0 promises nothing, so there is nothing to compare.
            if (promised.sampleRate > 0) {
                EXPECT_EQ(file.Audio()->sampleRate, promised.sampleRate);
            }
            ++encoded;
        }
    }
    // Guards against passing with nothing done: empty profile lists would skip every check above.
    EXPECT_GE(encoded, 27 + 2 * kEditionCount);
    // The globals are put back for tests that run later in the same program.
    editionIndex = kBuildEditionIndex;
    OutputSettings = {};
}

}  // namespace
}  // namespace quarn
