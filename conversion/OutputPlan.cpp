#include "conversion/OutputPlan.h"

#include <algorithm>
#include <cstdint>

#include "base/WhiteSpace.h"
#include "conversion/EditionPolicy.h"
#include "media/encoder/ScaleOptions.h"

namespace quarn {

namespace {

constexpr int kQualityCapKbit = 6000;

}  // namespace

EncoderOptions EncoderOptionsFor(const OutputSettingsRecord& s, const SourcePicture& source, int aspectMode,
                                 const std::string& path)
{
    EncoderOptions o;
    o.input = "ffencoder";
    // A copy of the disc's streams encodes nothing: its tracks are all written from packets.
    o.video = !s.videoCodec.empty() && !IsCopy(s);
    if (IsCopy(s)) o.audio = false;
    o.videoCodec = s.videoCodec;
    const int displayWidth = DisplayWidth(source.width, source.height, source.aspectX, source.aspectY);
    if (s.squarePixels && source.height > 0 && displayWidth > 0) {
        // The DVD's full height, its display width in square pixels (even, as the codecs want):
        // 640 or 854 by 480, 768 or 1024 by 576.
        ApplyFit(o, FitPicture(displayWidth, source.height, (displayWidth + 1) / 2 * 2, source.height, aspectMode));
    } else if (s.width > 0 && s.height > 0) {
        ApplyFit(o, FitPicture(displayWidth, source.height, s.width, s.height, aspectMode));
    }
    if (s.frameRate > 0) o.frameRate = s.frameRate;
    if (s.videoBitrate > 0) o.videoBitrate = KbitToBits(s.videoBitrate);
    if (s.quality > 0) {
        o.quality = s.quality;
        // A DVD's picture rarely needs more; the cap keeps a noisy scene playable on a small device.
        o.maxVideoBitrate = KbitToBits(kQualityCapKbit);
    }
    if (const std::string aspect(TrimWhiteSpace(s.aspect)); !aspect.empty() && !ParseAspectText(aspect, o.aspect)) {
        o.aspect = -1;
    }
    o.audioCodec = std::string(TrimWhiteSpace(s.audioCodec));
    if (s.audioChannels > 0) o.channels = s.audioChannels;
    if (s.volume > 0) o.volume = s.volume;
    if (s.audioBitrate > 0) o.audioBitrate = KbitToBits(s.audioBitrate);
    if (s.sampleRate > 0) o.sampleRate = s.sampleRate;
    o.format = s.format;
    o.output = path;
    return o;
}

void AddTitleMarks(EncoderOptions& options, const std::string& discName, int title,
                   const std::vector<int64_t>& chapterStarts90k, int64_t from90k, int64_t to90k)
{
    const std::string titleName = "Title " + std::to_string(title);
    options.metadata.emplace_back("title", discName.empty() ? titleName : discName + " - " + titleName);
    if (!discName.empty()) options.metadata.emplace_back("album", discName);
    options.metadata.emplace_back("track", std::to_string(title));
    options.chapters.clear();
    for (size_t c = 0; c < chapterStarts90k.size(); ++c) {
        const int64_t start = chapterStarts90k[c];
        // A chapter lasts until the next one starts; the last has no known end and counts as
        // open-ended.
        const int64_t next = c + 1 < chapterStarts90k.size() ? chapterStarts90k[c + 1] : INT64_MAX;
        if (start >= to90k || next <= from90k) continue;  // plays outside the range
        // Ticks of 1/90000 s become 100 ns units, multiplied first to keep precision. With starts
        // 0, 900000 and 1800000 and a range from 1350000 to 2700000, chapter 1 is dropped, chapter
        // 2 starts at 0, and chapter 3 at 450000 * 1000 / 9 = 50000000, which is 5 s. The names
        // keep the disc's numbers, here 2 and 3.
        options.chapters.push_back({(std::max(start, from90k) - from90k) * 1000 / 9, "Chapter " + std::to_string(c + 1)});
    }
    options.end100ns = to90k > from90k ? (to90k - from90k) * 1000 / 9 : 0;
}

namespace {

// A container of its own in every edition: the settings' container row, when it takes chapter
// marks and the settings ask for them.
const ContainerRow* OwnContainer(const OutputSettingsRecord& s)
{
    const ContainerRow* row = ContainerNamed(s.format);
    return row && row->chapters && s.chapters ? row : nullptr;
}

}  // namespace

const ContainerRow* WrittenContainer(const ConversionJob& job)
{
    if (const ContainerRow* own = OwnContainer(job.output)) return own;
    if (WritesPspMovie(job.edition, job.output.format)) return ContainerNamed("psp");
    return ContainerNamed(FormatFor(job.edition, job.output.format, job.output.audioCodec).container);
}

OutputPathResult PlanOutput(const ConversionJob& job, int title, const SourcePicture& source, OutputPlan& plan)
{
    plan = OutputPlan{};
    const OutputSettingsRecord& s = job.output;
    if (job.edition < 0 || job.edition >= kEditionCount) return {false, "edition out of range"};
    OutputPathResult result;
    OutputSettingsRecord written = s;
    if (WritesPspMovie(job.edition, s.format)) {
        result = ReservePspPath(job.folder, s.videoCodec, job.pspFileNumber, plan.path, plan.pspNumber);
        if (result.ok) plan.thumbnail = PspThumbnailPath(plan.path);
    } else {
        // Files for today's players (with chapter marks) keep their container in every edition.
        const ContainerRow* own = OwnContainer(s);
        const OutputFormat format = own ? OutputFormat{std::string(own->name), std::string(own->extension), s.audioCodec}
                                        : FormatFor(job.edition, s.format, s.audioCodec);
        written.format = format.container;
        written.audioCodec = format.audioCodec;
        const std::string name = job.fileName.empty() ? BaseName(job.discName, title) : job.fileName;
        result = ReserveOutputPath(job.folder, name, format.extension, plan.path);
    }
    if (!result.ok) return result;
    plan.asf = UsesAsfWriter(s.videoCodec);
    if (!plan.asf) plan.encoder = EncoderOptionsFor(written, source, job.choice.aspect, plan.path);
    return result;
}

void ReleaseOutput(const OutputPlan& plan)
{
    ReleaseIfEmpty(plan.path);
    ReleaseIfEmpty(plan.thumbnail);
}

}  // namespace quarn
