/*
 * Chooses the writer for a track from its kind, codec and writtenAs, and holds the helpers the
 * writers share. For returns either a usable writer or null with error filled in; a sound writer
 * is built first and then asked whether its setup worked, because a constructor cannot return a
 * failure.
 */
#include "media/encoder/TrackWriter.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/encoder/SoundCopier.h"
#include "media/encoder/SubtitleCopier.h"
#include "media/encoder/SoundEncoder.h"
#include "media/encoder/VideoCopier.h"

namespace quarn {

void TrackWriter::DescribeCommon(AVStream* stream) const
{
    if (!track_.language.empty()) av_dict_set(&stream->metadata, "language", track_.language.c_str(), 0);
    if (!track_.title.empty()) av_dict_set(&stream->metadata, "title", track_.title.c_str(), 0);
    // Assigned rather than added to, so flags set on the stream earlier are lost.
    stream->disposition = (track_.isDefault ? AV_DISPOSITION_DEFAULT : 0) | (track_.forced ? AV_DISPOSITION_FORCED : 0);
}

// The pointer is into padded_, which the next call overwrites, so it must be used up before then.
const uint8_t* TrackWriter::Padded(const uint8_t* data, int32_t size)
{
    padded_.assign(data, data + size);
    padded_.resize(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    return padded_.data();
}

int TrackWriter::DiscSoundCodec(const std::string& name)
{
    if (name == "ac3") return AV_CODEC_ID_AC3;
    if (name == "dts") return AV_CODEC_ID_DTS;
    if (name == "mp2") return AV_CODEC_ID_MP2;
    if (name == "pcm_dvd") return AV_CODEC_ID_PCM_DVD;
    return AV_CODEC_ID_NONE;
}

std::unique_ptr<TrackWriter> TrackWriter::For(const EncoderTrack& track, Emit emit, std::string& error)
{
    if (track.kind == EncoderTrack::kVideo) {
        if (track.codec != "mpeg2video" || track.writtenAs != "copy") {
            error = "a picture track of " + track.codec + " cannot be written as " + track.writtenAs;
            return nullptr;
        }
        return std::make_unique<VideoCopier>(track, std::move(emit));
    }
    if (track.kind == EncoderTrack::kSubtitle) {
        if (track.codec != "dvd_subtitle" || track.writtenAs != "copy") {
            error = "a subtitle track of " + track.codec + " cannot be written as " + track.writtenAs;
            return nullptr;
        }
        return std::make_unique<SubtitleCopier>(track, std::move(emit));
    }
    if (track.writtenAs != "copy") {
        auto writer = std::make_unique<SoundEncoder>(track, std::move(emit));
        // The encoder takes any codec name here; what it cannot handle shows as an error left by
        // its constructor, which is passed on before the writer is destroyed.
        if (!writer->Error().empty()) {
            error = writer->Error();
            return nullptr;
        }
        return writer;
    }
    if (track.writtenAs == "copy" && (track.codec == "ac3" || track.codec == "dts" || track.codec == "mp2")) {
        auto writer = std::make_unique<SoundCopier>(track, std::move(emit));
        if (!writer->Ready()) {
            error = "no parser for " + track.codec + " sound";
            return nullptr;
        }
        return writer;
    }
    // Reached by sound to be copied in a codec outside the three above: pcm_dvd with copy ends
    // here, while pcm_dvd with another writtenAs went to the encoder.
    error = "a sound track of " + track.codec + " cannot be written as " + track.writtenAs;
    return nullptr;
}

}  // namespace quarn
