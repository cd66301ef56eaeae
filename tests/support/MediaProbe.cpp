/*
 * Decodes a media file with FFmpeg and boils it down to numbers that tests can compare. Probe
 * reads the file in a single pass: it describes each stream, feeds packets to one decoder per
 * stream, gathers pictures, sound and cues, then drains the decoders and works out the averages.
 * FrameCode gives each decoded picture its number, and SyncMarks later pairs those numbers with
 * the silences Probe noted, without touching the file again. ToneLevels opens and decodes the file
 * by itself, because it needs the channels apart where Probe mixes them to mono. Failure shows as
 * ok left false or as an empty result.
 */
#include "tests/support/MediaProbe.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace quarn::test {

// The pointer leads into streams, so it lasts only as long as this ProbedFile lives and its
// streams are not changed. Null when the file has no video.
const ProbedStream* ProbedFile::Video() const
{
    for (const ProbedStream& s : streams) if (s.type == "video") return &s;
    return nullptr;
}

const ProbedStream* ProbedFile::Audio() const
{
    for (const ProbedStream& s : streams) if (s.type == "audio") return &s;
    return nullptr;
}

std::vector<const ProbedStream*> ProbedFile::OfType(const std::string& type) const
{
    std::vector<const ProbedStream*> found;
    for (const ProbedStream& s : streams) if (s.type == type) found.push_back(&s);
    return found;
}

// The rectangle must lie inside lumaWidth x lumaHeight and have a positive area: the indexes are
// not checked, and the sum is divided by w * h.
double ProbedFile::MeanLuma(int x, int y, int w, int h) const
{
    double sum = 0;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) sum += luma[static_cast<size_t>(row) * lumaWidth + col];
    return sum / (w * h);
}

namespace {

// The counting strip of the test discs: 12 blocks across the top tenth of the picture, white
// for a set bit, least significant bit on the left.
int FrameCode(const AVFrame* frame)
{
    // Reads the first plane as 8-bit luma. At 720 x 576 the strip is 57 rows high and a block 60
    // pixels wide; a margin of 15 pixels each side leaves columns 15 to 44 for bit 0, and rows 14
    // to 41 are used. Staying off the block edges keeps blur from scaling and coding out of the
    // mean.
    const int rows = frame->height / 10;
    int code = 0;
    for (int bit = 0; bit < 12; ++bit) {
        const int x0 = frame->width * bit / 12 + frame->width / 48;
        const int x1 = frame->width * (bit + 1) / 12 - frame->width / 48;
        double sum = 0;
        int n = 0;
        for (int y = rows / 4; y < rows * 3 / 4; ++y) {
            for (int x = x0; x < x1; ++x) {
                sum += frame->data[0][static_cast<ptrdiff_t>(y) * frame->linesize[0] + x];
                ++n;
            }
        }
        // A picture under 10 rows high has no strip rows, so n stays 0 and the bit stays clear.
        // White blocks at bits 0 and 2 alone give 1 + 4 = 5.
        if (n > 0 && sum / n > 128) code |= 1 << bit;
    }
    return code;
}

}  // namespace

ProbedFile Probe(const std::string& path, double pictureAtS)
{
    ProbedFile file;
    AVFormatContext* input = nullptr;
    // A failed open frees the context itself, so returning before the guard exists leaks nothing;
    // from the guard on, each return closes the input.
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return file;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> guard(
        input, [](AVFormatContext* c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(input, nullptr) < 0) return file;
    file.format = input->iformat->name;
    for (unsigned c = 0; c < input->nb_chapters; ++c) {
        const AVChapter* chapter = input->chapters[c];
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        file.chapters.push_back({chapter->start * av_q2d(chapter->time_base), chapter->end * av_q2d(chapter->time_base),
                                 title ? title->value : ""});
    }
    for (const AVDictionaryEntry* tag = nullptr; (tag = av_dict_get(input->metadata, "", tag, AV_DICT_IGNORE_SUFFIX));) {
        file.tags[tag->key] = tag->value;
    }

    // These vectors run parallel to file.streams, indexed by stream number. They live outside the
    // receive lambda because silences, tone windows and sums carry on from one decoded frame to
    // the next. A null decoder marks a stream that cannot be decoded.
    std::vector<AVCodecContext*> decoders(input->nb_streams, nullptr);
    std::vector<double> squares(input->nb_streams, 0);
    std::vector<int64_t> samples(input->nb_streams, 0);
    std::vector<int64_t> firstPts(input->nb_streams, AV_NOPTS_VALUE);
    std::vector<int64_t> endPts(input->nb_streams, AV_NOPTS_VALUE);
    std::vector<int64_t> crossings(input->nb_streams, 0);
    std::vector<float> lastSample(input->nb_streams, 0);
    std::vector<int64_t> windowSamples(input->nb_streams, 0);
    std::vector<int64_t> windowCrossings(input->nb_streams, 0);
    std::vector<int64_t> quietRun(input->nb_streams, 0);  // samples in the current silence
    std::vector<double> quietFrom(input->nb_streams, 0);
    int64_t firstPicture = AV_NOPTS_VALUE;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        const AVCodecParameters* p = st->codecpar;
        ProbedStream s;
        s.type = p->codec_type == AVMEDIA_TYPE_VIDEO ? "video"
                 : p->codec_type == AVMEDIA_TYPE_AUDIO    ? "audio"
                 : p->codec_type == AVMEDIA_TYPE_SUBTITLE ? "subtitle"
                                                          : "other";
        if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0)) s.language = e->value;
        if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "title", nullptr, 0)) s.title = e->value;
        s.isDefault = st->disposition & AV_DISPOSITION_DEFAULT;
        s.forced = st->disposition & AV_DISPOSITION_FORCED;
        s.codec = avcodec_get_name(p->codec_id);
        s.codecTag = p->codec_tag;
        // The name is null for a codec without a known profile, and a std::string must not be
        // assigned null.
        if (const char* profile = avcodec_profile_name(p->codec_id, p->profile)) s.profile = profile;
        s.level = p->level;
        s.sarNum = p->sample_aspect_ratio.num;
        s.sarDen = p->sample_aspect_ratio.den;
        s.bitRate = p->bit_rate;
        s.width = p->width;
        s.height = p->height;
        s.frameRate = st->avg_frame_rate.den ? av_q2d(st->avg_frame_rate) : 0;
        AVRational sar = av_guess_sample_aspect_ratio(input, const_cast<AVStream*>(st), nullptr);
        // A zero numerator means the aspect is unknown; square pixels are assumed for
        // displayAspect only, while sarNum and sarDen keep what the file says. For 720 x 576 with
        // 16:15 pixels the result is 720 * 16 / 15 / 576 = 1.333.
        if (sar.num == 0) sar = {1, 1};
        s.displayAspect = p->height ? p->width * av_q2d(sar) / p->height : 0;
        s.sampleRate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
        // Streams of type "other" are added too, which keeps the positions here equal to FFmpeg's
        // stream numbers.
        file.streams.push_back(s);
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        if (codec) {
            decoders[i] = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(decoders[i], p);
            // Freeing also sets the pointer to null, so the later checks skip this stream; its
            // description stays, its decoded measurements keep their defaults.
            if (avcodec_open2(decoders[i], codec, nullptr) < 0) avcodec_free_context(&decoders[i]);
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes out every frame the decoder has ready, since one packet may yield none or several.
    // Called after each packet sent and once more when the decoder is drained.
    auto receive = [&](unsigned i) {
        while (avcodec_receive_frame(decoders[i], frame) >= 0) {
            ProbedStream& s = file.streams[i];
            if (s.type == "video") {
                ++s.frames;
                const int64_t pts = frame->best_effort_timestamp;
                if (firstPicture == AV_NOPTS_VALUE) firstPicture = pts;
                s.frameCodes.push_back(FrameCode(frame));
                const AVRational base = input->streams[i]->time_base;
                s.frameTimesS.push_back(pts == AV_NOPTS_VALUE ? -1 : pts * av_q2d(base));
                // The small tolerance stops rounding from missing a picture that falls exactly on
                // the time asked for: at 25 pictures a second, 0.2 s picks the sixth. A picture
                // without a timestamp counts as due.
                const bool due = pts == AV_NOPTS_VALUE || (pts - firstPicture) * av_q2d(base) >= pictureAtS - 1e-6;
                if (file.luma.empty() && due) {
                    file.lumaWidth = frame->width;
                    file.lumaHeight = frame->height;
                    for (int row = 0; row < frame->height; ++row) {
                        // Rows are copied one by one because linesize may be wider than the
                        // picture; luma ends up without padding, as MeanLuma's indexing expects.
                        const uint8_t* line = frame->data[0] + static_cast<ptrdiff_t>(row) * frame->linesize[0];
                        file.luma.insert(file.luma.end(), line, line + frame->width);
                    }
                }
            } else if (s.type == "audio") {
                // Convert to float to measure the level whatever the codec's sample format.
                SwrContext* swr = nullptr;
                AVChannelLayout mono;
                av_channel_layout_default(&mono, 1);
                // Input and output rates are equal, so only the format and channel count change
                // and times can be counted in the frame's own samples.
                swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                                    &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                    frame->sample_rate, 0, nullptr);
                if (swr && swr_init(swr) >= 0) {
                    std::vector<float> out(static_cast<size_t>(frame->nb_samples) + 64);
                    uint8_t* outData[1] = {reinterpret_cast<uint8_t*>(out.data())};
                    const int n = swr_convert(swr, outData, static_cast<int>(out.size()),
                                              const_cast<const uint8_t**>(frame->extended_data),
                                              frame->nb_samples);
                    const int64_t framePts = frame->best_effort_timestamp;
                    const double frameStart = framePts == AV_NOPTS_VALUE
                                                  ? -1
                                                  : framePts * av_q2d(input->streams[i]->time_base);
                    // A failed conversion returns a negative n, so the loop does not run and
                    // samples gains nothing.
                    for (int k = 0; k < n; ++k) {
                        squares[i] += double(out[k]) * out[k];
                        if (std::fabs(out[k]) < 0.01f) {
                            // Remembers where the run began, possibly in an earlier frame, because
                            // the silence is recognised only 50 ms later.
                            if (quietRun[i]++ == 0) quietFrom[i] = frameStart + double(k) / frame->sample_rate;
                            // Equality, not >=, records a long silence once: at 48000 Hz on its
                            // 2400th quiet sample. The brief quiet around a tone's zero crossings
                            // is reset long before that.
                            if (quietRun[i] == frame->sample_rate / 20) s.silenceStartsS.push_back(quietFrom[i]);
                        } else {
                            quietRun[i] = 0;
                        }
                        // With a little hysteresis, so coding noise near zero adds no crossings.
                        const float level = out[k] > 0.02f ? 1.0f : out[k] < -0.02f ? -1.0f : lastSample[i];
                        // lastSample holds the last clear sign, not a sample value. It is 0 until
                        // the sound first passes the threshold, so that first rise is no crossing.
                        const bool crossed = level != lastSample[i] && lastSample[i] != 0;
                        crossings[i] += crossed;
                        windowCrossings[i] += crossed;
                        lastSample[i] = level;
                        if (++windowSamples[i] == frame->sample_rate / 20) {
                            // A tone crosses zero twice a cycle, so crossings / 2 / 0.05 s is
                            // crossings * 10: 44 crossings read 440 Hz. The resolution is thus 10
                            // Hz, and an unfinished window at the end is dropped.
                            s.windowToneHz.push_back(windowCrossings[i] * 10.0);
                            windowSamples[i] = windowCrossings[i] = 0;
                        }
                    }
                    samples[i] += std::max(n, 0);
                }
                swr_free(&swr);
            }
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        const unsigned i = static_cast<unsigned>(packet->stream_index);
        if (i < input->nb_streams) {
            // Sound is counted here by packet, whereas pictures are counted as they are decoded in
            // receive.
            if (file.streams[i].type == "audio") ++file.streams[i].frames;
            if (packet->pts != AV_NOPTS_VALUE) {
                const int64_t end = packet->pts + packet->duration;
                // Packets come in decoding order, where B-pictures make timestamps jump back, so
                // the earliest start and latest end are sought instead of taking the first and
                // last packet.
                if (firstPts[i] == AV_NOPTS_VALUE || packet->pts < firstPts[i]) firstPts[i] = packet->pts;
                if (endPts[i] == AV_NOPTS_VALUE || end > endPts[i]) endPts[i] = end;
            }
            ProbedStream& s = file.streams[i];
            if (s.type == "audio") s.bytes.insert(s.bytes.end(), packet->data, packet->data + packet->size);
            if (s.type == "subtitle") {
                // Subtitles decode a packet at a time, into a cue.
                AVSubtitle cue{};
                int got = 0;
                if (decoders[i] && avcodec_decode_subtitle2(decoders[i], &cue, &got, packet) >= 0 && got) {
                    const double at = packet->pts * av_q2d(input->streams[i]->time_base);
                    ProbedCue c;
                    c.startS = at + cue.start_display_time / 1000.0;
                    // The packet's duration takes precedence; the cue's own end time, in
                    // milliseconds, serves only when the packet has none.
                    c.endS = packet->duration > 0 ? at + packet->duration * av_q2d(input->streams[i]->time_base)
                                                  : at + cue.end_display_time / 1000.0;
                    for (unsigned r = 0; r < cue.num_rects; ++r) {
                        const AVSubtitleRect* rect = cue.rects[r];
                        // With several rectangles the position is that of the last one, while
                        // forced and visiblePixels gather over them all.
                        c.x = rect->x, c.y = rect->y, c.width = rect->w, c.height = rect->h;
                        c.forced = c.forced || (rect->flags & AV_SUBTITLE_FLAG_FORCED);
                        const uint32_t* colours = reinterpret_cast<const uint32_t*>(rect->data[1]);
                        for (int row = 0; rect->data[0] && colours && row < rect->h; ++row) {
                            for (int col = 0; col < rect->w; ++col) {
                                const uint8_t index = rect->data[0][row * rect->linesize[0] + col];
                                // The top byte of a palette entry is its alpha: 0xFF000000, opaque
                                // black, counts and 0x00FFFFFF does not. Rectangles without a
                                // bitmap or palette never enter the loop.
                                c.visiblePixels += (colours[index] >> 24) != 0;
                            }
                        }
                    }
                    s.cues.push_back(c);
                    avsubtitle_free(&cue);
                }
            } else if (decoders[i] && avcodec_send_packet(decoders[i], packet) >= 0) {
                // Emptying the decoder after each packet leaves it room to accept the next one.
                receive(i);
            }
        }
        av_packet_unref(packet);
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (decoders[i]) {
            if (file.streams[i].type != "subtitle") {
                // A null packet tells the decoder that the input has ended, which releases the
                // pictures it holds back for reordering; without it the last ones would be
                // missing.
                avcodec_send_packet(decoders[i], nullptr);
                receive(i);
            }
            avcodec_free_context(&decoders[i]);
        }
        ProbedStream& s = file.streams[i];
        if (firstPts[i] != AV_NOPTS_VALUE) {
            // The last packet's duration is included: 25 packets of 0.04 s starting at 0 give 1.0
            // s, not 0.96.
            s.durationS = (endPts[i] - firstPts[i]) * av_q2d(input->streams[i]->time_base);
        }
        if (samples[i] > 0) s.rms = std::sqrt(squares[i] / samples[i]);
        // Two crossings make a cycle: 880 in one second of sound give 440 Hz.
        if (samples[i] > 0 && s.sampleRate > 0) s.toneHz = crossings[i] / 2.0 / (double(samples[i]) / s.sampleRate);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    file.ok = true;
    return file;
}

std::vector<ChannelLevels> ToneLevels(const std::string& path, const std::vector<double>& tonesHz)
{
    std::vector<ChannelLevels> levels;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return levels;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closer(input, [](AVFormatContext* c) {
        avformat_close_input(&c);
    });
    const AVCodec* codec = nullptr;
    if (avformat_find_stream_info(input, nullptr) < 0) return levels;
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return levels;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, input->streams[index]->codecpar);
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return levels;
    }
    std::vector<std::vector<double>> channels;
    int rate = 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            const int count = frame->ch_layout.nb_channels;
            rate = frame->sample_rate;
            if (channels.size() < static_cast<size_t>(count)) channels.resize(static_cast<size_t>(count));
            SwrContext* swr = nullptr;
            // Layout and rate stay as they are; only the format changes, to planar doubles, so
            // that each channel lands in its own buffer.
            swr_alloc_set_opts2(&swr, &frame->ch_layout, AV_SAMPLE_FMT_DBLP, frame->sample_rate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
            if (swr && swr_init(swr) >= 0) {
                std::vector<std::vector<double>> planes(static_cast<size_t>(count),
                                                        std::vector<double>(static_cast<size_t>(frame->nb_samples) + 64));
                std::vector<uint8_t*> out;
                for (auto& plane : planes) out.push_back(reinterpret_cast<uint8_t*>(plane.data()));
                const int n = swr_convert(swr, out.data(), frame->nb_samples + 64,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                for (int c = 0; c < count && n > 0; ++c) {
                    channels[static_cast<size_t>(c)].insert(channels[static_cast<size_t>(c)].end(), planes[static_cast<size_t>(c)].begin(),
                                                            planes[static_cast<size_t>(c)].begin() + n);
                }
            }
            swr_free(&swr);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) receive();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    for (const std::vector<double>& samples : channels) {
        ChannelLevels channel;
        for (double x : samples) channel.peak = std::max(channel.peak, std::fabs(x));
        // The peak covers the whole sound, the tones only what follows the first half second. For
        // a shorter sound from is clamped to its length, n is 0 and the amplitudes read 0.
        const size_t from = std::min(samples.size(), static_cast<size_t>(rate / 2));
        const double n = static_cast<double>(samples.size() - from);
        for (double hz : tonesHz) {
            double re = 0;
            double im = 0;
            for (size_t k = from; k < samples.size(); ++k) {
                const double phase = 2 * M_PI * hz * static_cast<double>(k) / rate;
                re += samples[k] * std::cos(phase);
                im += samples[k] * std::sin(phase);
            }
            // Correlating with both cosine and sine makes the phase irrelevant. A sine of
            // amplitude 0.5 over 48000 samples sums to about 12000, and 2 * 12000 / 48000 gives
            // back 0.5.
            channel.toneAmplitudes.push_back(n > 0 ? 2 * std::hypot(re, im) / n : 0);
        }
        levels.push_back(std::move(channel));
    }
    return levels;
}

std::vector<SyncMark> SyncMarks(const ProbedFile& file, int period, int at, int audio)
{
    std::vector<SyncMark> marks;
    const ProbedStream* video = file.Video();
    const ProbedStream* sound = nullptr;
    for (const ProbedStream& s : file.streams) {
        // Counts down through the sound streams: with audio = 1 the first is passed over and the
        // second taken. Later ones see a negative count and do not match.
        if (s.type == "audio" && audio-- == 0) sound = &s;
    }
    if (!video || !sound) return marks;
    // The first picture of each mark's number.
    std::vector<std::pair<double, int>> starts;
    // One flag for each value 12 bits can hold, so any number from FrameCode is a valid index.
    std::vector<bool> seen(4096, false);
    for (size_t i = 0; i < video->frameCodes.size(); ++i) {
        const int code = video->frameCodes[i];
        // period must not be 0 and at must lie below it. With period 50 and at 10 the marks are
        // 10, 60, 110 and so on; a number shown again later, by a repeated picture or a wrapped
        // count, is ignored.
        if (code % period == at && !seen[static_cast<size_t>(code)]) {
            seen[static_cast<size_t>(code)] = true;
            starts.emplace_back(video->frameTimesS[i], code);
        }
    }
    for (double silence : sound->silenceStartsS) {
        const std::pair<double, int>* nearest = nullptr;
        for (const auto& s : starts) {
            if (!nearest || std::fabs(s.first - silence) < std::fabs(nearest->first - silence)) nearest = &s;
        }
        // A silence at 2.012 s beside a picture at 2.000 s gives 12 ms. The results follow the
        // silences: two may share a picture, and a mark picture nearest to none gets no entry.
        if (nearest) marks.push_back({nearest->second, (silence - nearest->first) * 1000.0});
    }
    return marks;
}

}  // namespace quarn::test
