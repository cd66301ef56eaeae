/*
 * Turns a job's stream choice into a concrete plan, using the title's facts, the title set's
 * stream attributes and the container's row. PlanTracks does the work in order: the picture for a
 * copy, then sound, then the default sound track, then subtitles. The other functions supply it
 * with language codes, track titles, codec names and palettes. Each written track goes into two
 * lists in step, one describing the track and one naming the disc stream that feeds it, so an
 * index into one is valid in the other. CountTracks sums up a finished plan.
 */
#include "conversion/TrackPlan.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

#include "conversion/EditionPolicy.h"
#include "media/encoder/EncoderJob.h"

namespace quarn {

namespace {

// Splits the code into its two Latin-1 letters and lets Qt look them up among the two-letter ISO
// 639-1 codes: 0x656E gives 'e' (0x65) and 'n' (0x6E), so "en", English.
QLocale::Language LanguageOf(uint16_t code)
{
    // Zero means the disc names no language; without this check two NUL characters would be looked
    // up.
    if (code == 0) return QLocale::AnyLanguage;
    const char letters[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return QLocale::codeToLanguage(QString::fromLatin1(letters, 2).toLower(), QLocale::ISO639Part1);
}

std::string LanguageName(uint16_t code)
{
    const QLocale::Language language = LanguageOf(code);
    // Both values count as no language, so a title still starts with readable text instead of Qt's
    // name for the C locale.
    if (language == QLocale::AnyLanguage || language == QLocale::C) return "Unknown language";
    return QLocale::languageToString(language).toStdString();
}

std::string FormatName(DVD_AUDIO_FORMAT format)
{
    switch (format) {
    case DVD_AudioFormat_AC3: return "AC-3";
    case DVD_AudioFormat_DTS: return "DTS";
    case DVD_AudioFormat_LPCM: return "LPCM";
    case DVD_AudioFormat_MPEG1:
    case DVD_AudioFormat_MPEG1_DRC:
    case DVD_AudioFormat_MPEG2:
    case DVD_AudioFormat_MPEG2_DRC: return "MPEG";
    default: return "sound";
    }
}

// Only 6 and 8 channels are taken to include a low-frequency channel; other counts become "n.0",
// so 2 gives "2.0" and a count of 0 is raised to "1.0".
std::string ChannelsName(int channels)
{
    if (channels == 6) return "5.1";
    if (channels == 8) return "7.1";
    return std::to_string(std::max(1, channels)) + ".0";
}

// The disc's codec name of a sound stream, as the encoder's tracks name it.
std::string DiscCodec(DVD_AUDIO_FORMAT format)
{
    switch (format) {
    case DVD_AudioFormat_AC3: return "ac3";
    case DVD_AudioFormat_DTS: return "dts";
    case DVD_AudioFormat_LPCM: return "pcm_dvd";
    default: return "mp2";
    }
}

// The container's row decides, per disc format, what keeping a stream means: copying it, storing
// it as FLAC or encoding it after all. A format without a column of its own is encoded.
KeptSound KeptAs(const ContainerRow& row, DVD_AUDIO_FORMAT format)
{
    switch (format) {
    case DVD_AudioFormat_AC3: return row.ac3;
    case DVD_AudioFormat_DTS: return row.dts;
    case DVD_AudioFormat_LPCM: return row.lpcm;
    case DVD_AudioFormat_MPEG1:
    case DVD_AudioFormat_MPEG1_DRC:
    case DVD_AudioFormat_MPEG2:
    case DVD_AudioFormat_MPEG2_DRC: return row.mp2;
    default: return KeptSound::Encode;
    }
}

// Beside copies, an encoded track says what it became: "English — AAC 2.0".
std::string EncodedTitle(const ConversionJob& job, const DVD_AudioAttributes& a)
{
    const std::string& codec = job.output.audioCodec;
    // A codec outside these three leaves the name empty, and the title is then the language alone,
    // without a channel count.
    const std::string name = codec == "libfaac" || codec == "aac" ? "AAC" : codec == "libmp3lame" ? "MP3" : "";
    // Never more channels than the source has. A profile asking for 2 turns a 5.1 stream into
    // "2.0"; a profile of 0 means at most stereo, so a mono stream stays "1.0". PlanTracks works
    // out the track's channel count by the same rule, and the two must stay equal or the title
    // would misstate the track.
    const int channels = job.output.audioChannels > 0 ? std::min<int>(job.output.audioChannels, a.bNumberOfChannels)
                                                      : std::min<int>(2, a.bNumberOfChannels);
    return LanguageName(a.Language) + (name.empty() ? "" : " — " + name + " " + ChannelsName(channels));
}

uint8_t Clamp(double value)
{
    // Rounds before limiting, so slight overshoots of the colour conversion, such as -1 or 256,
    // end at 0 or 255 instead of wrapping round in the byte.
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

std::string LanguageCode639_2(uint16_t code)
{
    const QLocale::Language language = LanguageOf(code);
    // An empty result means that no language is stated, unlike the titles, which say "Unknown
    // language".
    if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
    // Matroska and MP4 name languages by their bibliographic codes ("fre", "ger").
    const QString bibliographic = QLocale::languageToCode(language, QLocale::ISO639Part2B);
    // Falls back to the terminological code where Qt has no bibliographic one.
    return (bibliographic.isEmpty() ? QLocale::languageToCode(language, QLocale::ISO639Part2T) : bibliographic).toStdString();
}

std::string SoundTitle(const DVD_AudioAttributes& a)
{
    const std::string what = FormatName(a.AudioFormat) + " " + ChannelsName(a.bNumberOfChannels);
    if (a.codeExtension == 3 || a.codeExtension == 4) return LanguageName(a.Language) + " — Commentary (" + what + ")";
    if (a.codeExtension == 2) return LanguageName(a.Language) + " — Visually impaired (" + what + ")";
    return LanguageName(a.Language) + " — " + what;
}

std::string SubtitleTitle(const DVD_SubpictureAttributes& s, bool forcedOnly)
{
    const std::string language = LanguageName(s.Language);
    // Forced wins over the kind of subtitle: a large-print stream that is forced, or of which only
    // the forced cues are taken, is titled "Forced".
    if (forcedOnly || s.forced) return language + " — Forced";
    switch (s.codeExtension) {
    case 2: return language + " — Large";
    case 3: return language + " — For children";
    case 5:
    case 6:
    case 7: return language + " — Captions";
    case 13:
    case 14:
    case 15: return language + " — Commentary";
    default: return language;
    }
}

// Keeps the order of the 16 entries, since subtitle pixels refer to colours by index. White,
// 0x00EB8080, has Y 235 and neutral chroma: 1.164 * 219 is about 254.9, so it becomes 0xFFFFFF.
std::vector<uint32_t> PaletteRgb(const uint32_t (&palette)[16])
{
    std::vector<uint32_t> rgb;
    for (uint32_t entry : palette) {
        // ITU-R BT.601, studio range, as DVD players show it.
        const double y = 1.164 * (static_cast<int>((entry >> 16) & 0xFF) - 16);
        // The cast to int comes before the subtraction because chroma is signed around 128; in
        // unsigned arithmetic a value below 128 would wrap to a huge number.
        const double cr = static_cast<int>((entry >> 8) & 0xFF) - 128;
        const double cb = static_cast<int>(entry & 0xFF) - 128;
        rgb.push_back(static_cast<uint32_t>(Clamp(y + 1.596 * cr)) << 16 |
                      static_cast<uint32_t>(Clamp(y - 0.813 * cr - 0.391 * cb)) << 8 | Clamp(y + 2.018 * cb));
    }
    return rgb;
}

TrackCounts CountTracks(const TrackPlan& plan)
{
    TrackCounts counts;
    // The sound the graph encodes has no entry in the track list, so it is counted here.
    counts.sound = plan.encodeSound ? 1 : 0;
    for (const EncoderTrack& t : plan.tracks) {
        if (t.kind == EncoderTrack::kVideo) continue;
        if (t.kind == EncoderTrack::kSubtitle) {
            ++counts.subtitles;
            continue;
        }
        ++counts.sound;
        // FLAC and PCM count beside plain copies because they lose nothing; a track encoded with
        // the profile's codec adds to the sound count only.
        if (t.writtenAs == "copy" || t.writtenAs == "flac" || t.writtenAs.starts_with("pcm_")) ++counts.asOnDisc;
    }
    return counts;
}

// Explicit lists in the job win over the container's defaults, and with neither, the job's range
// choice stands. The first thing that cannot be written ends the work with a message in the
// problem field and the plan only partly filled, so a caller must look at that field before using
// the rest.
TrackPlan PlanTracks(const ConversionJob& job, const DvdTitleFacts& title, const DvdTitleSetFacts& set, int playingAudio,
                     const ContainerRow* container)
{
    TrackPlan plan;
    plan.choice = job.choice;
    plan.copy = IsCopy(job.output);
    // Without a container row there are no library defaults, and the checks below allow neither
    // several sound tracks nor soft subtitles.
    const bool library = container && container->libraryFiles;
    const std::string format = container ? std::string(container->name) : job.output.format;
    if (plan.copy) {
        // MKV takes every stream of a disc as it is (the picture, DTS, MPEG audio, PCM).
        if (!container || std::string_view(container->name) != "mkv") {
            plan.problem = "a copy of the disc's streams is written as MKV, not \"" + format + "\"";
            return plan;
        }
        // The picture as it is, first.
        EncoderTrack picture;
        picture.kind = EncoderTrack::kVideo;
        picture.codec = "mpeg2video";
        picture.width = static_cast<int>(set.video.ulSourceResolutionX);
        picture.height = static_cast<int>(set.video.ulSourceResolutionY);
        picture.aspectX = static_cast<int>(set.video.ulAspectX);
        picture.aspectY = static_cast<int>(set.video.ulAspectY);
        picture.isDefault = true;
        plan.tapped.push_back({TappedStream::kVideo, 0, 0});
        plan.tracks.push_back(std::move(picture));
    }
    auto audioAttributes = [&](int stream) -> const DVD_AudioAttributes* {
        return stream >= 0 && stream < static_cast<int>(set.audio.size()) ? &set.audio[static_cast<size_t>(stream)] : nullptr;
    };

    // Sound: the lists given, or every stream the title carries in a library's file.
    std::vector<AudioTrack> audio;
    if (job.tracks.audio) {
        audio = *job.tracks.audio;
    } else if (library) {
        for (int stream : title.audioStreams) {
            // Streams the title lists but does not carry are passed over silently here, whereas a
            // stream named by the job that the title lacks is refused below.
            if (title.CarriesAudio(stream)) audio.push_back({stream, SoundHandling::Keep});
        }
    }
    // When this is false the plan keeps encoding one sound, the job's chosen stream or else the
    // one the disc plays.
    const bool listed = job.tracks.audio.has_value() || library;
    if (listed) {
        if (audio.size() > 1 && !(container && container->severalAudio)) {
            plan.problem = "a file of the \"" + format + "\" format holds one sound track";
            return plan;
        }
        // The stream the graph decodes for the main encoder; -1 while none is taken.
        int encoded = -1;
        for (const AudioTrack& track : audio) {
            const DVD_AudioAttributes* a = audioAttributes(track.stream);
            // Both checks are needed: the title must have the stream, and the title set must hold
            // attributes for it, which are read below.
            if (!title.HasAudio(track.stream) || !a) {
                plan.problem = "the title has no sound stream " + std::to_string(track.stream);
                return plan;
            }
            if (plan.copy && track.how != SoundHandling::Keep) {
                plan.problem = "a copy of the disc's streams encodes no sound: every track is kept as it is";
                return plan;
            }
            // Keep is a wish the container may turn down: its row can still answer Encode, and
            // without a row every track is encoded.
            const KeptSound kept = track.how == SoundHandling::Keep && container ? KeptAs(*container, a->AudioFormat) : KeptSound::Encode;
            // The graph decodes the first stream to encode for the job's own encoder; the others
            // are encoded from their packets with the profile's codec, channels and rate.
            if (kept == KeptSound::Encode && (encoded < 0 || encoded == track.stream)) {
                // No track is added for this stream, and a repeated request to encode it ends here
                // too. With streams 0, 1 and 0 all to encode, 0 goes to the graph, 1 becomes a
                // track below and the second 0 adds nothing.
                encoded = track.stream;
                continue;
            }
            EncoderTrack t;
            t.kind = EncoderTrack::kAudio;
            t.codec = DiscCodec(a->AudioFormat);
            // Reaching this point with Encode means a further encoded stream, which gets the
            // profile's encoder.
            t.writtenAs = kept == KeptSound::Flac ? "flac" : kept == KeptSound::Copy ? "copy" : EncoderNameFor(job.output.audioCodec);
            // A copy keeps LPCM as PCM, at its own sample size.
            if (plan.copy && kept == KeptSound::Flac) t.writtenAs = a->bQuantization > 16 ? "pcm_s24le" : "pcm_s16le";
            t.sampleRate = static_cast<int>(a->dwFrequency);
            t.channels = a->bNumberOfChannels;
            t.bits = a->bQuantization;
            t.language = LanguageCode639_2(a->Language);
            t.title = SoundTitle(*a);
            if (kept == KeptSound::Encode) {
                t.channels = job.output.audioChannels > 0 ? std::min<int>(job.output.audioChannels, t.channels) : std::min(2, t.channels);
                t.bitRate = job.output.audioBitrate > 0 ? KbitToBits(job.output.audioBitrate) : 0;
                t.title = EncodedTitle(job, *a);
            }
            // The list's size before the track is added is the index the track will have, so this
            // line must come before the next one.
            plan.tapped.push_back({TappedStream::kAudio, track.stream, static_cast<int>(plan.tracks.size())});
            plan.tracks.push_back(std::move(t));
        }
        // False when all listed streams are kept, and also for an empty list, which asks for no
        // sound at all.
        plan.encodeSound = encoded >= 0;
        if (encoded >= 0) plan.choice.audio = encoded;
    }
    if (plan.encodeSound) {
        // The choice may have just been set from the list; if it is unset, the graph plays the
        // disc's own stream, so the language and title are taken from that one.
        const int stream = plan.choice.audio.value_or(playingAudio);
        if (const DVD_AudioAttributes* a = audioAttributes(stream)) {
            plan.soundLanguage = LanguageCode639_2(a->Language);
            plan.soundTitle = EncodedTitle(job, *a);
        }
    }
    // A player starts with the stream the disc plays: the encoded one when it is that stream
    // (or the only track), else the kept track of it, else the encoded one or the first kept.
    int playingTrack = -1;
    for (size_t t = 0; t < plan.tapped.size(); ++t) {
        // The index found here is used on the track list below, which works because both lists
        // grow together. The first match wins if a stream was kept twice.
        if (plan.tapped[t].kind == TappedStream::kAudio && plan.tapped[t].logical == playingAudio && playingTrack < 0) {
            playingTrack = static_cast<int>(t);
        }
    }
    const int encodedStream = plan.choice.audio.value_or(playingAudio);
    // Example: the disc plays stream 1, stream 0 is encoded and 1 is kept, so the kept track
    // becomes the default. Had 1 not been kept either, the encoded sound would be.
    if (plan.encodeSound && (encodedStream == playingAudio || playingTrack < 0)) {
        plan.soundDefault = true;
    } else if (playingTrack >= 0) {
        plan.soundDefault = false;
        plan.tracks[static_cast<size_t>(playingTrack)].isDefault = true;
    } else if (!plan.tracks.empty()) {
        plan.tracks.front().isDefault = true;
    }

    // Subtitles: the lists given, or every stream soft in a library's file.
    std::vector<SubtitleTrack> subtitles;
    if (job.tracks.subtitles) {
        subtitles = *job.tracks.subtitles;
    } else if (library) {
        for (int stream : title.subpictureStreams) subtitles.push_back({stream, SubtitleHandling::Soft, false});
    }
    if (plan.copy) {
        // A copy leaves the picture as it is: a subtitle asked to be drawn in is kept as a track
        // of its own instead (and the one chosen to show is the default).
        const SubtitleShown shown = job.choice.subtitle;
        for (SubtitleTrack& track : subtitles) track.how = SubtitleHandling::Soft;
        // The subtitle chosen to show is added only when the list lacks it, so it is not written
        // twice.
        if (shown.kind == SubtitleShown::Stream &&
            std::none_of(subtitles.begin(), subtitles.end(), [&](const SubtitleTrack& t) { return t.stream == shown.stream; })) {
            subtitles.push_back({shown.stream, SubtitleHandling::Soft, false});
        }
        // Nothing may be drawn into a copied picture; the job's own choice is still read below to
        // mark the default track.
        plan.choice.subtitle = SubtitleShown::None();
    }
    bool burned = false;
    for (const SubtitleTrack& track : subtitles) {
        if (!title.HasSubpicture(track.stream) || track.stream >= static_cast<int>(set.subpictures.size())) {
            plan.problem = "the title has no subtitle stream " + std::to_string(track.stream);
            return plan;
        }
        if (track.how == SubtitleHandling::Burn) {
            if (burned) {
                plan.problem = "only one subtitle stream can be burned into the picture";
                return plan;
            }
            burned = true;
            // A listed burn replaces whatever subtitle the range choice had, and adds no track
            // because it ends up in the picture.
            plan.choice.subtitle = SubtitleShown::Of(track.stream);
            continue;
        }
        if (!(container && container->softSubtitles)) {
            plan.problem = "a file of the \"" + format + "\" format holds no subtitle tracks; burn one in instead";
            return plan;
        }
        const DVD_SubpictureAttributes& s = set.subpictures[static_cast<size_t>(track.stream)];
        EncoderTrack t;
        t.kind = EncoderTrack::kSubtitle;
        t.codec = "dvd_subtitle";
        t.width = 720;
        // The subtitle canvas is the full DVD frame, 576 lines for PAL and 480 otherwise.
        t.height = title.pal ? 576 : 480;
        t.palette = PaletteRgb(title.palette);
        t.language = LanguageCode639_2(s.Language);
        t.title = SubtitleTitle(s, track.forcedOnly);
        t.forced = s.forced || track.forcedOnly;
        // Forced subtitles are shown by default; in a copy, so is the stream the job chose to
        // show.
        t.isDefault = t.forced || (plan.copy && job.choice.subtitle.kind == SubtitleShown::Stream &&
                                   job.choice.subtitle.stream == track.stream);
        t.forcedOnly = track.forcedOnly;
        plan.tapped.push_back({TappedStream::kSubpicture, track.stream, static_cast<int>(plan.tracks.size())});
        plan.tracks.push_back(std::move(t));
    }
    // A library's file, or one with subtitle tracks, burns in nothing it was not asked to.
    const bool softTracks = std::any_of(plan.tracks.begin(), plan.tracks.end(),
                                        [](const EncoderTrack& t) { return t.kind == EncoderTrack::kSubtitle; });
    // An explicitly chosen stream stays and is burned in even beside soft tracks; any other
    // setting is switched off, so the picture does not repeat what the tracks offer.
    if ((library || softTracks) && !burned && plan.choice.subtitle.kind != SubtitleShown::Stream) {
        plan.choice.subtitle = SubtitleShown::None();
    }
    return plan;
}

}  // namespace quarn
