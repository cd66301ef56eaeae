/*
 * Converts the video of one file into another in a single blocking call: read, decode, scale,
 * encode, write. RunConvertJob opens both sides, then loops over packets, and its emit step scales
 * each chosen picture and passes it to WritePackets. The Convert record owns the FFmpeg objects
 * shared by these steps. Errors go through Fail, which stores the reason and removes a file the
 * job created.
 */
#include "media/encoder/ConvertJob.h"

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "base/Log.h"
#include "media/encoder/AvError.h"
#include "media/encoder/OutputFile.h"
#include "media/encoder/EncoderJob.h"

namespace quarn {

namespace {

// Owns everything a job opens, so every way out releases it.
struct Convert {
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* decoded = nullptr;
    AVFrame* scaled = nullptr;
    AVPacket* packet = nullptr;
    // Set through OpenOutputFile; Fail removes the output only while this is true.
    bool created = false;
    std::string outputPath;

    ~Convert()
    {
        sws_freeContext(scaler);
        av_frame_free(&decoded);
        av_frame_free(&scaled);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avcodec_free_context(&encoder);
        avformat_close_input(&input);
        if (output) {
            // avformat_free_context does not close the file, so that comes first; pb is already
            // null after a normal finish or Fail.
            if (output->pb) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

// Closes the file before unlinking it. avio_closep nulls pb and created is reset, so neither the
// destructor nor a second Fail repeats the work. Returns false so callers can return it directly.
bool Fail(Convert& job, std::string& error, std::string reason)
{
    error = std::move(reason);
    if (job.output && job.output->pb) avio_closep(&job.output->pb);
    if (job.created) ::unlink(job.outputPath.c_str());
    job.created = false;
    return false;
}

// Sends one picture, or null to flush, then writes the packets the encoder has ready. One picture
// may yield no packet yet, and a flush may yield several.
bool WritePackets(Convert& job, std::string& error, const AVFrame* frame)
{
    int result = avcodec_send_frame(job.encoder, frame);
    if (result < 0 && result != AVERROR_EOF) return Fail(job, error, "encoding failed: " + AvError(result));
    while ((result = avcodec_receive_packet(job.encoder, job.packet)) >= 0) {
        job.packet->stream_index = 0;
        // The muxer may change the stream's time base when the header is written. Picture 1 at
        // 1/25 becomes 3600 in a 1/90000 base.
        av_packet_rescale_ts(job.packet, job.encoder->time_base, job.output->streams[0]->time_base);
        // The call takes over the packet's data and leaves the packet blank, ready for the next
        // receive.
        result = av_interleaved_write_frame(job.output, job.packet);
        if (result < 0) return Fail(job, error, "cannot write \"" + job.outputPath + "\": " + AvError(result));
    }
    // EAGAIN means the encoder wants another picture, and EOF that it is flushed; both are normal
    // ends of the loop.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ||
           Fail(job, error, "encoding failed: " + AvError(result));
}

}  // namespace

bool RunConvertJob(const EncoderOptions& o, std::string& error)
{
    RouteFFmpegLog();
    Convert job;
    job.outputPath = o.output;
    int result = avformat_open_input(&job.input, o.input.c_str(), nullptr, nullptr);
    if (result < 0) return Fail(job, error, "cannot open \"" + o.input + "\": " + AvError(result));
    if ((result = avformat_find_stream_info(job.input, nullptr)) < 0) {
        return Fail(job, error, "cannot read \"" + o.input + "\": " + AvError(result));
    }
    const AVCodec* decoderCodec = nullptr;
    // Also picks the decoder; a negative result covers both a missing video stream and a missing
    // decoder.
    const int streamIndex = av_find_best_stream(job.input, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
    if (streamIndex < 0 || !o.video) return Fail(job, error, "\"" + o.input + "\" has no pictures");
    AVStream* stream = job.input->streams[streamIndex];
    job.decoder = avcodec_alloc_context3(decoderCodec);
    if (!job.decoder || avcodec_parameters_to_context(job.decoder, stream->codecpar) < 0 ||
        avcodec_open2(job.decoder, decoderCodec, nullptr) < 0) {
        return Fail(job, error, "cannot decode the pictures of \"" + o.input + "\"");
    }

    const std::string muxerName = MuxerNameFor(o.format);
    // The file name decides the format only when none was named; an unknown named format is an
    // error, not a guess.
    const AVOutputFormat* muxer = muxerName.empty()
                                      ? av_guess_format(nullptr, o.output.c_str(), nullptr)
                                      : av_guess_format(muxerName.c_str(), nullptr, nullptr);
    if (!muxer) return Fail(job, error, "unknown output format \"" + o.format + "\"");
    const AVCodec* encoderCodec =
        o.videoCodec.empty() ? avcodec_find_encoder(muxer->video_codec)
                             : avcodec_find_encoder_by_name(EncoderNameFor(o.videoCodec).c_str());
    if (!encoderCodec) return Fail(job, error, "no picture encoder for \"" + o.output + "\"");

    job.encoder = avcodec_alloc_context3(encoderCodec);
    job.decoded = av_frame_alloc();
    job.scaled = av_frame_alloc();
    job.packet = av_packet_alloc();
    if (!job.encoder || !job.decoded || !job.scaled || !job.packet) return Fail(job, error, "out of memory");
    job.encoder->width = o.width > 0 ? o.width : job.decoder->width;
    job.encoder->height = o.height > 0 ? o.height : job.decoder->height;
    // Pictures are numbered 0, 1, 2 in this base, so they land 40 ms apart whatever their spacing
    // in the source.
    job.encoder->time_base = {1, 25};
    job.encoder->pix_fmt = encoderCodec->pix_fmts ? encoderCodec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    job.encoder->sample_aspect_ratio = {1, 1};
    // FFmpeg's MJPEG encoder refuses limited-range YUV at the default compliance level.
    if (encoderCodec->id == AV_CODEC_ID_MJPEG) job.encoder->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    if ((result = avcodec_open2(job.encoder, encoderCodec, nullptr)) < 0) {
        return Fail(job, error, std::string("cannot open the encoder ") + encoderCodec->name + ": " + AvError(result));
    }

    if (avformat_alloc_output_context2(&job.output, muxer, nullptr, o.output.c_str()) < 0) {
        return Fail(job, error, "cannot set up \"" + o.output + "\"");
    }
    AVStream* out = avformat_new_stream(job.output, nullptr);
    if (!out) return Fail(job, error, "out of memory");
    avcodec_parameters_from_context(out->codecpar, job.encoder);
    out->time_base = job.encoder->time_base;
    // Muxers with this flag do their own file handling, so pb stays null and the close at the end
    // is skipped.
    if (!(muxer->flags & AVFMT_NOFILE)) {
        std::string problem;
        if (!OpenOutputFile(&job.output->pb, o.output, job.created, problem)) return Fail(job, error, problem);
    }
    AVDictionary* muxerOptions = nullptr;
    // Lets image2 write to one plain file name instead of expecting a numbered pattern.
    if (std::strcmp(muxer->name, "image2") == 0) av_dict_set(&muxerOptions, "update", "1", 0);
    result = avformat_write_header(job.output, &muxerOptions);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&muxerOptions);
    if (result < 0) return Fail(job, error, "cannot start \"" + o.output + "\": " + AvError(result));

    // The start time in the stream's own units, to compare with decoded timestamps: 10 s in a
    // 1/90000 base is 900000.
    const int64_t startPts = o.seekSeconds > 0
        ? av_rescale_q(static_cast<int64_t>(o.seekSeconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base)
        : AV_NOPTS_VALUE;
    if (o.seekSeconds > 0) {
        // Lands on a seek point at or before the start where it can; the decode loop drops the
        // pictures in between.
        av_seek_frame(job.input, -1, static_cast<int64_t>(o.seekSeconds * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    }
    // A negative maxFrames means no limit.
    const int64_t wanted = o.maxFrames >= 0 ? o.maxFrames : INT64_MAX;
    int64_t written = 0;
    bool haveLast = false;  // a movie shorter than the start time gives its last picture
    auto emit = [&](AVFrame* picture) {
        // Reuses the scaler while size and format stay the same, and replaces it when the source
        // changes mid-file.
        job.scaler = sws_getCachedContext(job.scaler, picture->width, picture->height,
                                          static_cast<AVPixelFormat>(picture->format),
                                          job.encoder->width, job.encoder->height, job.encoder->pix_fmt,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr);
        // The encoder may still hold the previous picture's buffer, so each picture gets a new one
        // instead of overwriting it.
        av_frame_unref(job.scaled);
        job.scaled->format = job.encoder->pix_fmt;
        job.scaled->width = job.encoder->width;
        job.scaled->height = job.encoder->height;
        if (!job.scaler || av_frame_get_buffer(job.scaled, 0) < 0) return Fail(job, error, "cannot scale the picture");
        sws_scale(job.scaler, picture->data, picture->linesize, 0, picture->height, job.scaled->data,
                  job.scaled->linesize);
        job.scaled->pts = written++;
        return WritePackets(job, error, job.scaled);
    };
    // Not owned by Convert, so it has to be freed before the returns that follow the loop.
    AVFrame* last = av_frame_alloc();
    bool ok = last != nullptr;
    bool inputDone = false;
    while (ok && written < wanted && !inputDone) {
        result = av_read_frame(job.input, job.packet);
        if (result < 0) {
            inputDone = true;
            // The null packet makes the decoder give up the pictures it held back; the inner loop
            // collects them before inputDone ends the outer one.
            avcodec_send_packet(job.decoder, nullptr);
        } else if (job.packet->stream_index == streamIndex) {
            avcodec_send_packet(job.decoder, job.packet);
        }
        av_packet_unref(job.packet);
        while (ok && written < wanted && avcodec_receive_frame(job.decoder, job.decoded) >= 0) {
            const int64_t pts = job.decoded->best_effort_timestamp;
            // With a start of 10 s, a picture at 9.96 s is only remembered and one at 10 s is
            // emitted. A picture without a timestamp counts as late enough.
            if (startPts != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts < startPts) {
                // av_frame_move_ref overwrites its target without freeing it, so the older picture
                // is released first.
                av_frame_unref(last);
                av_frame_move_ref(last, job.decoded);
                haveLast = true;
                continue;
            }
            ok = emit(job.decoded);
            av_frame_unref(job.decoded);
        }
    }
    // A 5 s movie with a start time of 10 s reaches this point with nothing written and gives the
    // last picture decoded.
    if (ok && written == 0 && haveLast) ok = emit(last);
    av_frame_free(&last);
    if (!ok) return false;
    if (written == 0) return Fail(job, error, "no picture could be decoded from \"" + o.input + "\"");
    // The encoder's delayed packets have to be written before the trailer closes the stream.
    if (!WritePackets(job, error, nullptr)) return false;
    if ((result = av_write_trailer(job.output)) < 0) {
        return Fail(job, error, "cannot finish \"" + o.output + "\": " + AvError(result));
    }
    // Closing writes out buffered bytes, so a full disk may show only here; the result is checked
    // before success is reported.
    if (job.output->pb && (result = avio_closep(&job.output->pb)) < 0) {
        return Fail(job, error, "cannot write \"" + o.output + "\": " + AvError(result));
    }
    return true;
}

}  // namespace quarn
