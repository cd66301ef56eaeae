#include "conversion/ConversionRun.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QMetaObject>

#include "base/Edition.h"
#include "base/Log.h"
#include "base/ThreadName.h"
#include "conversion/AsfSink.h"
#include "conversion/CompletionActions.h"
#include "conversion/EditionPolicy.h"
#include "conversion/EncoderSink.h"
#include "conversion/IMediaLibrary.h"
#include "desktop/CDisableScreenSave.h"
#include "player/CDvdMpcCore.h"
#include "media/clock/CVirtualClock.h"

namespace quarn {

namespace {

constexpr int32_t kVideoSlots = 60;
constexpr size_t kVideoSlotBytes = 1048576;
constexpr int32_t kAudioSlots = 960;
constexpr size_t kAudioSlotBytes = 65536;
// A kept stream's packets: a DVD pack holds at most 2 KB of one, and the reader runs seconds
// ahead of the decoded pictures (about 30 packets a second for 448 kbit/s AC-3, 100 for stereo
// LPCM); only the pages used are ever touched.
constexpr int32_t kPacketSlots = 2048;
constexpr size_t kPacketSlotBytes = 4096;
// How long before the range's first picture a kept stream's packets are handed on: a sound
// packet holds up to a few frames (AC-3: 32 ms each) that may end inside the range.
constexpr int64_t kPacketLead100ns = 5000000;
// a is later than b: whole seconds first, then the frame bytes.
bool HmsfLater(uint32_t a, uint32_t b)
{
    if (HmsfSeconds(a) != HmsfSeconds(b)) return HmsfSeconds(a) > HmsfSeconds(b);
    return UnpackHmsf(a).bFrames > UnpackHmsf(b).bFrames;
}

}  // namespace

ConversionRun::ConversionRun(IConversionOwner& owner, IMediaLibrary& media, IPowerControl& power)
    : owner_(owner), media_(media), power_(power)
{
    streams_.push_back(std::make_unique<RunStream>(StreamKind::Picture, 0, kVideoSlots, kVideoSlotBytes));
    streams_.push_back(std::make_unique<RunStream>(StreamKind::Sound, 0, kAudioSlots, kAudioSlotBytes));
}

int32_t ConversionRun::QueuedItems() const
{
    int32_t count = 0;
    for (const auto& stream : streams_) count += stream->queue->Count();
    return count;
}

RunStream* ConversionRun::PacketStream(int track)
{
    const size_t at = static_cast<size_t>(track) + 2;
    return track >= 0 && at < streams_.size() ? streams_[at].get() : nullptr;
}

bool ConversionRun::Precise() const
{
    return job_.choice.mode == RangeMode::Between && job_.choice.start90k >= 0 && job_.choice.end90k > job_.choice.start90k;
}

int64_t ConversionRun::TitleLength90k(const DvdStatus& status) const
{
    const CDvdMpcCore* core = core_ ? core_.load() : owner_.Core();
    const DvdDisc* disc = core ? core->Disc() : nullptr;
    const DvdTitleFacts* title = disc ? disc->Title(static_cast<int>(status.title)) : nullptr;
    return title ? title->duration90k : HmsfSeconds(status.totalTime) * 90000LL;
}

ConversionRun::~ConversionRun()
{
    if (converting) StopConversion();
    if (worker_.joinable()) worker_.join();
}

// ---- range and progress ----

void ConversionRun::ResetRange(uint32_t totalTime)
{
    rangeStartTime = PackHmsf(0, 0, 1, 0);
    rangeEndTime = totalTime;
}

void ConversionRun::ComputeConversionRange()
{
    CDvdMpcCore* core = owner_.Core();
    const DvdStatus status = core->Status();
    if (job_.choice.mode != RangeMode::Between) {
        rangeStartTime = fromTitleStart_ ? PackHmsf(0, 0, 0, 0) : status.currentTime;
        rangeEndTime = status.totalTime;
    } else {
        if (HmsfLater(rangeStartTime, status.totalTime)) rangeStartTime = PackHmsf(0, 0, 1, 20);
        if (HmsfLater(rangeEndTime, status.totalTime)) rangeEndTime = status.totalTime;
    }
    // Played (again, in mode 0) from the range's start: the streams chosen for the run are then
    // in force from its first picture and sample on.
    if (Precise()) core->PlayAtTime90k(job_.choice.start90k);
    else core->PlayAtTime(rangeStartTime);
    // The range ends at its end time (a whole title to its last picture): the frame byte
    // does not take a second off.
    const int32_t end = HmsfSeconds(rangeEndTime);
    conversionStart = Precise() ? static_cast<int32_t>(job_.choice.start90k / 90000) : HmsfSeconds(rangeStartTime);
    conversionEnd = Precise() ? static_cast<int32_t>((job_.choice.end90k + 89999) / 90000) : end;
    owner_.RunView().ShowRange(conversionStart, conversionEnd < 0 ? 0 : conversionEnd.load());
    conversionDuration = conversionEnd - conversionStart;
}

double ConversionRun::Percent() const
{
    if (conversionDuration <= 0) return 0.0;
    return (currentPosition - conversionStart) * 100.0 / conversionDuration;
}

void ConversionRun::UpdateProgress()
{
    if (!converting) return;
    CDvdMpcCore* core = owner_.Core();
    if (!core) return;
    currentPosition = HmsfSeconds(core->Status().currentTime);
    ShowProgress();
}

void ConversionRun::ShowProgress()
{
    owner_.RunView().ShowProgress(currentPosition - conversionStart, Percent());
}

// ---- start and stop ----

void ConversionRun::ResetQueues()
{
    for (auto& stream : streams_) {
        stream->queue->Reset();
        stream->ended = false;
    }
    stopRequested = 0;
}

RunMessage ConversionRun::AbandonStart(const std::string& text)
{
    EndTap();
    if (CDvdMpcCore* core = owner_.Core()) core->HoldStreams(-1, -2);
    owner_.RunView().ShowStartButton(true);
    return Refusal(text, MB_ICONERROR);
}

RunMessage ConversionRun::Refusal(const std::string& text, uint32_t type)
{
    return {text, (type == MB_ICONERROR ? tr("错误") : tr("警告")).toStdString(), type};
}

std::optional<RunMessage> ConversionRun::StartRefusal(const std::string& folder)
{
    CDvdMpcCore* core = owner_.Core();
    if (!core || converting) return RunMessage{};
    if (owner_.SeekingMainMovie()) {
        return Refusal(tr("正快进到主电影 , 所以不能开始转换\n\n等到达主电影后, 选择你想要的音道和字幕,\n\n然后点击 start 按钮开始转换.")
                           .toStdString(),
                       MB_ICONINFORMATION);
    }
    const DvdStatus status = core->Status();
    if (status.state == DvdCoreState::Ready) {
        return Refusal(tr("DVD播放已被停止, 所以不能开始转换，请重新打开DVD电影目录 !").toStdString(), MB_ICONINFORMATION);
    }
    if (status.domain != DVD_DOMAIN_Title) {
        // A menu, a stop or the end of the disc: nothing to convert is playing.
        return Refusal(tr("请先播放要转换的标题, 然后再开始转换。").toStdString(), MB_ICONINFORMATION);
    }
    // A folder that cannot be made would only fail later, inside the encoder, without a word.
    // Made from the name's bytes as given: a name that is not UTF-8 stays the folder it names.
    std::error_code error;
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && !std::filesystem::is_directory(folder, error)) {
        return Refusal(tr("无法创建输出文件夹:\n\n").toStdString() + folder, MB_ICONERROR);
    }
    return std::nullopt;
}

std::optional<RunMessage> ConversionRun::PlanTheTracks()
{
    tracks_ = TrackPlan{};
    tracks_.choice = job_.choice;
    CDvdMpcCore* core = owner_.Core();
    const DvdStatus status = core->Status();
    // The job's title is the one playing: the caller plays it first.
    if (job_.title > 0 && static_cast<int>(status.title) != job_.title) {
        return Refusal(tr("请先播放要转换的标题, 然后再开始转换。").toStdString(), MB_ICONINFORMATION);
    }
    const DvdDisc* disc = core->Disc();
    const DvdTitleFacts* title = disc ? disc->Title(static_cast<int>(status.title)) : nullptr;
    const DvdTitleSetFacts* set = title ? disc->TitleSet(title->titleSet) : nullptr;
    if (title && set) {
        // The stream the title starts with (its pre-commands' choice, read from the disc: what
        // plays may not have caught up with them yet at a title's start).
        tracks_ = PlanTracks(job_, *title, *set, title->defaultAudio, WrittenContainer(job_));
    } else if (job_.tracks.audio || job_.tracks.subtitles) {
        tracks_.problem = "the disc says nothing of the title's streams";
    }
    if (!tracks_.problem.empty()) {
        return Refusal(tr("所选的音轨和字幕无法写入输出文件, 转换没有开始:\n\n%1")
                           .arg(QString::fromStdString(tracks_.problem))
                           .toStdString(),
                       MB_ICONERROR);
    }
    job_.choice = tracks_.choice;
    // A stream a kept track, made anew when the count changes (mapped, not touched, until used).
    if (streams_.size() != tracks_.tracks.size() + 2) {
        streams_.resize(2);
        for (size_t t = 0; t < tracks_.tracks.size(); ++t) {
            streams_.push_back(std::make_unique<RunStream>(StreamKind::Packets, static_cast<int32_t>(t), kPacketSlots,
                                                           kPacketSlotBytes));
        }
    }
    // A copy decodes nothing: its picture's and sound's packets are what the merge orders.
    copying_ = tracks_.copy;
    copyTrack_ = -1;
    Pictures().waitedFor = !copying_;
    for (size_t t = 0; t < tracks_.tracks.size(); ++t) {
        const EncoderTrack::Kind kind = tracks_.tracks[t].kind;
        RunStream& stream = *PacketStream(static_cast<int>(t));
        stream.paced = stream.waitedFor = copying_ && kind != EncoderTrack::kSubtitle;
        if (copying_ && kind == EncoderTrack::kVideo) copyTrack_ = static_cast<int>(t);
    }
    return std::nullopt;
}

void ConversionRun::StartTap()
{
    if (tracks_.tapped.empty()) return;
    if (CDvdMpcCore* core = owner_.Core()) core->SetPacketTap(this, tracks_.tapped);
}

// Waits for a delivery in progress: the queues must be closed or interrupted first.
void ConversionRun::EndTap()
{
    if (tracks_.tapped.empty()) return;
    if (CDvdMpcCore* core = owner_.Core()) core->SetPacketTap(nullptr, {});
}

// The choice made before the start: range, fitting, and the streams, which must be in force
// before the range's first picture is decoded.
std::optional<RunMessage> ConversionRun::ApplyChoice()
{
    const RangeChoice& choice = job_.choice;
    CDvdMpcCore* core = owner_.Core();
    // A whole title from its start does not depend on where playing stands: the position may
    // still be the one a search left when the title's restart has not been presented yet.
    // The range dialog stores its mode; the run stores nothing (a script's run leaves the
    // window's choices alone).
    fromTitleStart_ = choice.mode == RangeMode::WholeTitle;
    if (choice.mode == RangeMode::Between) {
        rangeStartTime = choice.start;
        rangeEndTime = choice.end;
    }
    // A stream the disc refuses ends the start: converting another one would pass it off as
    // the one chosen.
    if (choice.audio && !core->SelectAudioStream(static_cast<uint32_t>(*choice.audio))) {
        return Refusal(tr("DVD不接受所选的音轨 (%1), 转换没有开始。").arg(*choice.audio).toStdString(), MB_ICONERROR);
    }
    bool subtitles = true;
    if (choice.subtitle.kind == SubtitleShown::Off) {
        subtitles = core->SetSubpictureState(false);
    } else if (choice.subtitle.kind == SubtitleShown::Stream) {
        subtitles = core->SetSubpictureState(true) && core->SelectSubpictureStream(static_cast<uint32_t>(choice.subtitle.stream));
    }
    if (!subtitles) return Refusal(tr("DVD不接受所选的字幕, 转换没有开始。").toStdString(), MB_ICONERROR);
    // The jump to the range's start runs the title's pre-commands again, and the disc may
    // switch streams later: what the user chose stays in force for the run.
    // The core's own terms: -1 for the disc's sound; -2 the disc's subtitle, -1 none.
    const int heldSubtitle = choice.subtitle.kind == SubtitleShown::Stream ? choice.subtitle.stream
                             : choice.subtitle.kind == SubtitleShown::Off  ? -1
                                                                           : -2;
    core->HoldStreams(choice.audio.value_or(-1), heldSubtitle);
    return std::nullopt;
}

std::optional<RunMessage> ConversionRun::StartConversion(const ConversionJob& job)
{
    // Without a DVD, Start is the Open command.
    if (!owner_.Core()) owner_.OpenDvd();
    if (auto refusal = StartRefusal(job.folder)) return refusal;
    job_ = job;
    if (auto refusal = PlanTheTracks()) return refusal;
    if (auto refusal = ApplyChoice()) return refusal;
    CDvdMpcCore* core = owner_.Core();
    owner_.RunView().ShowStartButton(false);
    // Nothing is delivered until the run takes it: the jump to the range's start and the
    // queues' reset must not lose the range's first pictures.
    owner_.HoldDelivery(true);
    // What the disc had not given before the jump to the range's start: damage read again from
    // there (at a title's very start, say) is the run's.
    damageAtStart_ = core->ReadDamage();
    // The queues take the run's streams from the jump to the range's start on: pictures and
    // sound wait for the held delivery, but a title that cannot be read ends at once, and that
    // end must be the run's.
    rangeEnd100ns_ = INT64_MAX;
    videoEnd100ns_ = INT64_MAX;
    rangeDone_ = false;
    audioPassedEnd_ = false;
    copyStart100ns_ = -1;
    copyStartTitle90k_ = -1;
    copyEnd100ns_ = INT64_MAX;
    rangeKnown_ = false;
    copyEndPlaced_ = false;
    ResetQueues();
    // The kept streams' packets are taken from the jump to the range's start on, as they are read.
    StartTap();
    ComputeConversionRange();
    // The position of an earlier run must not end this one before it starts.
    currentPosition = conversionStart;
    const DvdStatus status = core->Status();
    startTitle = status.title;
    startDomain = status.domain;
    if (status.state == DvdCoreState::Stepped || status.state == DvdCoreState::Paused ||
        status.state == DvdCoreState::Scanning) {
        core->Play();
        owner_.SetClockMode(kClockNormal);
    }
    const SourcePicture source{static_cast<int>(status.videoWidth), static_cast<int>(status.videoHeight),
                               static_cast<int>(status.aspectX), static_cast<int>(status.aspectY)};
    if (OutputPathResult named = PlanOutput(job_, static_cast<int>(status.title), source, plan_); !named.ok) {
        stopRequested = 1;
        owner_.HoldDelivery(false);
        return AbandonStart(named.error);
    }
    core_ = core;
    expectAudio_ = status.audioStreamCount > 0 && tracks_.encodeSound;
    Sound().waitedFor = expectAudio_;
    if (plan_.asf) {
        sink_ = std::make_unique<AsfSink>(media_, AsfSource{static_cast<double>(status.frameRate),
                                                           static_cast<int32_t>(status.aspectX),
                                                           static_cast<int32_t>(status.aspectY), job_.choice.aspect,
                                                           plan_.path, job_.output});
    } else {
        sink_ = std::make_unique<EncoderSink>(media_);
    }
    const bool startsEncoder = !plan_.asf;
    if (startsEncoder) {
        plan_.encoder.tracks = tracks_.tracks;
        plan_.encoder.audioLanguage = tracks_.soundLanguage;
        plan_.encoder.audioTitle = tracks_.encodeSound && !tracks_.tracks.empty() ? tracks_.soundTitle : std::string();
        plan_.encoder.audioDefault = tracks_.soundDefault;
        if (!tracks_.encodeSound) plan_.encoder.audio = false;
        if (copying_) plan_.encoder.video = false;
    }
    workerError_.clear();
    const bool toTitleEnd = job_.choice.mode != RangeMode::Between || HmsfSeconds(rangeEndTime) >= HmsfSeconds(status.totalTime) ||
                            (Precise() && job_.choice.end90k >= TitleLength90k(status));
    const int64_t rangeStart90k = Precise() ? job_.choice.start90k : static_cast<int64_t>(conversionStart) * 90000;
    if (job_.output.chapters && startsEncoder) {
        const int64_t end90k = toTitleEnd ? HmsfSeconds(status.totalTime) * 90000LL
                               : Precise() ? job_.choice.end90k
                                           : conversionEnd.load() * 90000LL;
        AddTitleMarks(plan_.encoder, job_.discName, static_cast<int>(status.title), core->ChapterStarts90k(status.title),
                      rangeStart90k, end90k);
    }
    // Film (flagged or hard-telecined) and 29.97 video in one title: at the film's 23.976 the video would
    // lose one picture in five; at 29.97 every picture stays (the film's repeated as the disc
    // shows them). The profile's own rate, and PAL, are left as they are.
    if (startsEncoder && job_.output.frameRate <= 0 && status.frameRate == 30 && core->MixesFilmAndVideo(status.title)) {
        plan_.encoder.frameRate = 30000.0 / 1001;
        qCInfo(lcConversion) << "title" << status.title << "mixes film and video: written at 29.97 pictures a second";
    }
    rangeLength100ns_ = toTitleEnd ? -1
                        : Precise() ? (job_.choice.end90k - job_.choice.start90k) * 1000 / 9
                                    : static_cast<int64_t>(conversionDuration) * 10000000;
    rangeStart90k_ = rangeStart90k;
    const int64_t titleLeft = HmsfSeconds(status.totalTime) - conversionStart;
    spanLimit100ns_ = toTitleEnd && titleLeft > 0 ? (2 * titleLeft + 30) * 10000000 : -1;
    overran_ = false;
    picturePeriod100ns_ = status.frameRate == 25 ? 400000 : 333667;
    rangeKnown_ = true;  // the reader may place a copy's end from here on
    owner_.SetClockMode(kClockConvert);
    if (CDvdMpcCore* c = core_) c->SetCopying(copying_);
    if (startsEncoder && !media_.StartEncoder(plan_.encoder)) {
        if (CDvdMpcCore* c = core_) c->SetCopying(false);
        stopRequested = 1;
        owner_.SetClockMode(kClockNormal);
        owner_.HoldDelivery(false);
        ReleaseOutput(plan_);
        return AbandonStart(MessageFor({RunOutcome::Failed, plan_.path, media_.EncoderError()})->text);
    }
    const PictureSize wanted = sink_->WantedPictureSize();
    pictureWidth_ = wanted.width;
    pictureHeight_ = wanted.height;
    workerStopped = 0;
    converting = 1;
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this] {
        NameThisThread("convert");
        Worker();
    });
    screenSave_ = std::make_unique<CDisableScreenSave>();
    qCInfo(lcConversion).noquote() << "run started:" << QString::fromStdString(job_.source) << "title" << status.title
                                   << "from" << conversionStart << "s to" << conversionEnd.load() << "s, mode"
                                   << static_cast<int>(job_.choice.mode) << "audio" << job_.choice.audio.value_or(-1)
                                   << "subtitle"
                                   << (job_.choice.subtitle.kind == SubtitleShown::Stream
                                           ? QString::number(job_.choice.subtitle.stream)
                                           : QString::fromLatin1(job_.choice.subtitle.kind == SubtitleShown::Off ? "off" : "the disc's"))
                                   << "aspect" << job_.choice.aspect << "edition" << job_.edition << "->"
                                   << QString::fromStdString(plan_.path) << (plan_.asf ? "(ASF writer)" : "");
    owner_.HoldDelivery(false);
    return std::nullopt;
}

void ConversionRun::StopConversion()
{
    if (!converting) return;
    EndRun();
    // Stopped before anything reached the file: there is no file, and nothing went wrong.
    if (encodedItems_ == 0) workerError_.clear();
    Report(RunOutcome::Stopped);
}

void ConversionRun::EndRun()
{
    stopRequested = 1;
    for (auto& stream : streams_) stream->queue->Interrupt();
    WakeWorker();
    if (worker_.joinable()) worker_.join();
    EndTap();
    if (CDvdMpcCore* core = core_) {
        core->HoldStreams(-1, -2);
        core->SetCopying(false);
    }
    owner_.SetClockMode(kClockNormal);
    converting = 0;
    owner_.RunView().ShowStartButton(true);
    owner_.RunView().ShowPlayButton(false);
    const bool closed = sink_->Close();
    if (!closed && workerError_.empty()) {
        workerError_ = sink_->Error();
        if (workerError_.empty()) workerError_ = tr("输出文件未能完成。").toStdString();
    }
    if (!plan_.thumbnail.empty()) MakePspThumbnail(media_, plan_.path, plan_.thumbnail);
    ReleaseOutput(plan_);  // names nothing was written into
    screenSave_.reset();
}

// The end of a run as the user learns it. A run that failed says so, whoever ended it.
void ConversionRun::Report(RunOutcome outcome)
{
    RunResult result{outcome, plan_.path, {}};
    if (copying_ && copyStart100ns_ >= 0) result.copyStart90k = copyStartTitle90k_;
    if (plan_.pspNumber > 0) result.nextPspNumber = plan_.pspNumber < INT_MAX ? plan_.pspNumber + 1 : plan_.pspNumber;
    if (lcConversion().isInfoEnabled()) {
        const DVD_READ_DAMAGE read = ReadDamage();
        qCInfo(lcConversion).noquote() << "run ended:" << static_cast<int>(outcome) << encodedItems_ << "items written;"
                                       << "error" << QString::fromStdString(workerError_) << "; damage: skipped"
                                       << read.skippedSectors << "sectors," << read.garbledNavPacks << "garbled packs,"
                                       << read.misplacedPackets << "misplaced packets," << read.giveUps << "give-ups";
    }
    if (!workerError_.empty()) {
        // Nothing could be read: that is the reason, not the empty file it left.
        // (the reading may have stopped at the damage before the run began)
        const DVD_READ_DAMAGE damage = ReadDamage();
        const bool unreadable = encodedItems_ == 0 && damage.title == startTitle && damage.giveUps > 0;
        result.outcome = RunOutcome::Failed;
        result.reason = unreadable ? tr("DVD上这个标题的内容无法读取。").toStdString() : workerError_;
    } else if (outcome == RunOutcome::Completed) {
        if (ShouldShutDown(conversionDuration, job_.shutDownWhenDone)) ShutDownComputer(1, power_);
        result.reason = DamageText();
    }
    owner_.ConversionEnded(result);
}

DVD_READ_DAMAGE ConversionRun::ReadDamage() const
{
    DVD_READ_DAMAGE damage{0, 0, -1, 0, 0, 0};
    if (CDvdMpcCore* core = core_) damage = core->ReadDamage();
    return damage;
}

// What of the range the disc could not give, since the run started; empty when all was read.
std::string ConversionRun::DamageText() const
{
    if (overran_) {
        return tr("转换已完成, 但DVD上这个标题的数据已损坏: 它超出了标题的长度, 输出文件在此结束。").toStdString();
    }
    const DVD_READ_DAMAGE now = ReadDamage();
    // Damage in a menu or another title after the range's own is none of the file's.
    if (now.title != startTitle) return {};
    const uint32_t skipped = now.skippedSectors - damageAtStart_.skippedSectors;
    const int64_t lost90k = now.lost90k - damageAtStart_.lost90k;
    const bool gaveUp = now.giveUps != damageAtStart_.giveUps;
    const uint32_t garbled = now.garbledNavPacks - damageAtStart_.garbledNavPacks;
    const uint32_t misplaced = now.misplacedPackets - damageAtStart_.misplacedPackets;
    if (skipped == 0 && !gaveUp && garbled == 0 && misplaced == 0) return {};
    // Damage that began before the range and went on into it is the file's from the range's start.
    const int64_t at = std::max<int64_t>({0, now.firstTitleTime90k / 90000, static_cast<int64_t>(conversionStart)});
    char where[32];
    std::snprintf(where, sizeof where, "%02d:%02d:%02d", static_cast<int>(at / 3600), static_cast<int>(at / 60 % 60),
                  static_cast<int>(at % 60));
    if (skipped == 0 && !gaveUp && garbled == 0) {
        // Everything was read, but some packets lay where they do not belong.
        return tr("转换已完成, 但DVD上有 %n 个数据包不在其应在的位置 (约从 %1 起), 已被略去。", nullptr,
                  static_cast<int>(misplaced))
            .arg(QString::fromLatin1(where))
            .toStdString();
    }
    if (skipped == 0 && !gaveUp) {
        // Everything was read, but the disc's own timing of some of it was garbage.
        return tr("转换已完成, 但DVD上有 %n 个导航包已损坏 (约从 %1 起), 其中的时间信息已被忽略。", nullptr,
                  static_cast<int>(garbled))
            .arg(QString::fromLatin1(where))
            .toStdString();
    }
    if (gaveUp) {
        return QString::asprintf(
                   tr("转换已完成, 但DVD有部分内容无法读取:\n\n约从 %s 起, 标题的其余部分无法读取, 输出文件到此为止。")
                       .toUtf8()
                       .constData(),
                   where)
            .toStdString();
    }
    return QString::asprintf(tr("转换已完成, 但DVD有部分内容无法读取, 已被跳过:\n\n约 %.1f 秒, 约从 %s 起。").toUtf8().constData(),
                             static_cast<double>(lost90k) / 90000.0, where)
        .toStdString();
}

void ConversionRun::FinishRun()
{
    // A user stop may have come first; it has reported already.
    if (!converting) return;
    // The last pictures' times are reported after the run has them: a completed run is all done.
    currentPosition = conversionStart + conversionDuration;
    ShowProgress();
    EndRun();
    Report(RunOutcome::Completed);
}

// ---- producers ----

// The graph's state follows the pictures a little late: right after the jump that restarts the
// title, it may still say "no title" (a stop the main-movie search left) while the title's
// pictures already come. Only another title, or a picture in none, has left the run's title.
bool ConversionRun::PictureLeftStartTitle(int64_t titleTime90k) const
{
    CDvdMpcCore* core = core_;
    if (!core) return true;
    const int32_t title = core->CurrentTitle();
    return title != startTitle && !(title == 0 && titleTime90k >= 0);
}

// Video thread: a picture of the title before the range's end time. The first one fixes that
// end on the stream's timeline: the range's length after its start time, which the first
// picture (the one shown at that time) may follow by up to a frame. The first one past the
// end ends the range.
bool ConversionRun::PictureInRange(int64_t time, int64_t titleTime90k)
{
    if (rangeDone_) return false;
    if (PictureLeftStartTitle(titleTime90k) || time >= rangeEnd100ns_) {
        if (!PictureLeftStartTitle(titleTime90k) && rangeLength100ns_ < 0) overran_ = true;
        rangeDone_ = true;
        return false;
    }
    if (rangeEnd100ns_ == INT64_MAX && rangeLength100ns_ < 0 && spanLimit100ns_ > 0) {
        rangeEnd100ns_ = time + spanLimit100ns_;
    } else if (rangeEnd100ns_ == INT64_MAX && rangeLength100ns_ >= 0) {
        const int64_t late90k = titleTime90k - rangeStart90k_;
        const int64_t late100ns = late90k > 0 && late90k < 90000 ? late90k * 1000 / 9 : 0;
        rangeEnd100ns_ = time - late100ns + rangeLength100ns_;
    }
    return true;
}

// Audio thread: sound before the range's end; once the pictures have ended, only sound that
// starts before the last picture ends.
bool ConversionRun::AudioInRange(int64_t time)
{
    if (time >= rangeEnd100ns_ || (rangeDone_ && time >= videoEnd100ns_)) {
        audioPassedEnd_ = true;
        return false;
    }
    return true;
}

// The time order shared by both producers.
bool ConversionRun::Accept(MediaQueue& queue, int64_t time)
{
    if (time <= queue.lastTime) return false;
    queue.lastTime = time;
    return queue.Count() < queue.capacity;
}

// The graph has delivered all of the title it read: its end is the end of the run's pictures
// (a title that ends in a stop or a menu delivers no picture past it to say so).
void ConversionRun::OnVideoEnd()
{
    if (stopRequested) return;
    rangeDone_ = true;
    EndStream(Pictures());
}

void ConversionRun::OnAudioEnd()
{
    if (stopRequested) return;
    EndStream(Sound());
}

// Reader thread: the title was left; a kept stream's last packet has come.
void ConversionRun::OnStreamEnd(int track)
{
    if (stopRequested) return;
    if (RunStream* stream = PacketStream(track)) EndStream(*stream);
}

// The end goes behind the stream's last item, once: from the stream's own thread, or from the
// video thread when a picture shows the title was jumped away from (nothing of the title's
// sound comes after that).
void ConversionRun::EndStream(RunStream& stream)
{
    if (stream.ended.exchange(true)) return;
    stream.queue->End();
    WakeWorker();
}

void ConversionRun::OnVideoFrame(int32_t width, int32_t height, int64_t, int64_t second, const DvdPicture& picture)
{
    if (width <= 0 || height <= 0 || second == 0 || stopRequested) return;
    if (picture.width != width || picture.height != height) return;
    RunStream& pictures = Pictures();
    if (pictures.ended) return;
    if (!PictureInRange(second, picture.titleTime90k)) {
        // The first picture past the range ends the run's pictures. One of another title or a
        // menu comes after a jump away (the title's own sound went with it, and the place jumped
        // to may have none): it ends the sound as well.
        EndStream(pictures);
        if (PictureLeftStartTitle(picture.titleTime90k)) EndStream(Sound());
        return;
    }
    MediaQueue& videoQueue = *pictures.queue;
    if (!Accept(videoQueue, second)) return;
    const int32_t wantedWidth = pictureWidth_;
    const int32_t wantedHeight = pictureHeight_;
    // The picture is lent: it reaches the queue's slot once, scaled on the way when the sink
    // wants another size.
    const bool scale = wantedWidth > 0 && wantedHeight > 0 && (wantedWidth != width || wantedHeight != height);
    const int32_t queuedWidth = scale ? wantedWidth : width;
    const int32_t queuedHeight = scale ? wantedHeight : height;
    const size_t size = static_cast<size_t>(queuedWidth) * queuedHeight * 3 / 2;
    const bool queued = videoQueue.Emplace(queuedWidth, queuedHeight, second, size, [&](uint8_t* slot) {
        if (scale) return scaler_.Scale(picture.planes, picture.strides, width, height, slot, queuedWidth, queuedHeight);
        CopyPicture(picture, PackedPicture(slot, width, height));
        return true;
    });
    if (!queued) return;
    videoEnd100ns_ = second + picturePeriod100ns_;
    WakeWorker();
    videoQueue.WaitForRoom(stopRequested);
}

SoundUse ConversionRun::OnAudioBlock(int32_t channels, int32_t sampleRate, int32_t samples, int64_t time,
                                     const uint8_t* data)
{
    if (channels <= 0 || sampleRate <= 0 || samples <= 0 || time == 0 || !data) return SoundUse::Taken;
    if (!converting) return owner_.SeekingMainMovie() ? SoundUse::Silent : SoundUse::Play;
    RunStream& sound = Sound();
    if (stopRequested || sound.ended) return SoundUse::Taken;
    if (!AudioInRange(time)) {
        EndStream(sound);
        return SoundUse::Taken;
    }
    MediaQueue& audioQueue = *sound.queue;
    if (!tracks_.encodeSound) return SoundUse::Taken;  // every sound track is kept as it is
    if (!Accept(audioQueue, time)) return SoundUse::Taken;
    const size_t size = static_cast<size_t>(channels) * samples * 2;
    if (!audioQueue.Push(channels, sampleRate, time, data, size)) return SoundUse::Taken;
    WakeWorker();
    audioQueue.WaitForRoom(stopRequested);
    return SoundUse::Taken;
}

namespace {

// A picture packet that starts a group of pictures (its sequence or group header): where a copy
// can be cut.
constexpr int32_t kCopyBatch = 64;

bool StartsGroup(const StreamPacket& packet)
{
    for (int32_t i = 0; i + 3 < packet.size; ++i) {
        const uint8_t* p = packet.data + i;
        if (p[0] == 0 && p[1] == 0 && p[2] == 1 && (p[3] == 0xB3 || p[3] == 0xB8)) return true;
    }
    return false;
}

}  // namespace

// Reader thread: a kept stream's packet of the range. One without a time goes with the one
// before it (a subtitle unit's later packets, the tail of a sound frame).
void ConversionRun::OnStreamPacket(int track, const StreamPacket& packet)
{
    RunStream* stream = PacketStream(track);
    if (stopRequested || !stream || stream->ended || packet.size <= 0) return;
    MediaQueue& queue = *stream->queue;
    if (packet.time100ns >= 0) queue.lastTime = packet.time100ns;
    const int64_t at = queue.lastTime;  // an untimed packet past the end is past it too
    if (copying_) {
        if (track == copyTrack_ && packet.time100ns >= 0) {
            if (copyStart100ns_ < 0) {
                // The copy's first picture: the group the jump landed in, at or before the
                // range's start.
                copyStartTitle90k_ = packet.titleTime90k;
                copyStart100ns_ = at;
            }
            if (!copyEndPlaced_ && rangeKnown_) {
                // The range's end lies its length after the start's place (the run works the
                // range out while the first packets come).
                copyEndPlaced_ = true;
                if (rangeLength100ns_ >= 0 && copyStartTitle90k_ >= 0) {
                    const int64_t end90k = rangeStart90k_ + rangeLength100ns_ * 9 / 1000;
                    rangeEnd100ns_ = copyStart100ns_ + (end90k - copyStartTitle90k_) * 1000 / 9;
                } else if (spanLimit100ns_ > 0) {
                    rangeEnd100ns_ = copyStart100ns_ + spanLimit100ns_;
                }
            } else if (copyEndPlaced_ && at >= rangeEnd100ns_ && StartsGroup(packet)) {
                // A copy ends before the first group that shows at the range's end or after.
                if (rangeLength100ns_ < 0) overran_ = true;
                copyEnd100ns_ = at;
                rangeDone_ = true;
                EndStream(*stream);
                return;
            }
        } else if (track != copyTrack_ && at >= copyEnd100ns_) {
            if (stream->paced) EndStream(*stream);
            return;
        }
    } else if (at >= rangeEnd100ns_ || (rangeDone_ && at >= videoEnd100ns_)) {
        return;
    }
    if (!queue.Push(packet.time100ns >= 0 ? 1 : 0, packet.unitOffset, at, packet.data, static_cast<size_t>(packet.size))) {
        return;
    }
    // A copy's packets come in thousands a second: the worker is woken for a batch of them (its
    // ends and a filling queue wake it at once), not for each.
    if (!copying_ || queue.Count() % kCopyBatch == 0 || queue.Count() > queue.capacity / 4) WakeWorker();
    queue.WaitForRoom(stopRequested);
}

// ---- the worker ----

void ConversionRun::WakeWorker()
{
    {
        std::lock_guard lock(workMutex_);
        ++arrivals_;
    }
    workArrived_.notify_one();
}

// Sleeps until an item arrives or the run stops, unless that happened since seen.
void ConversionRun::WaitForWork(uint64_t seen)
{
    std::unique_lock lock(workMutex_);
    workArrived_.wait(lock, [&] { return arrivals_ != seen || stopRequested != 0; });
}

uint64_t ConversionRun::Arrivals()
{
    std::lock_guard lock(workMutex_);
    return arrivals_;
}

void ConversionRun::Worker()
{
    // The streams the merge orders (the pictures and the sound) and those that come ahead of
    // them (the kept tracks' packets).
    std::vector<RunStream*> paced, leading;
    for (auto& stream : streams_) (stream->paced ? paced : leading).push_back(stream.get());
    // Wait for the first item of every stream waited for (or its end). A full queue means
    // another stream has a gap there: the run starts with what it has.
    for (;;) {
        if (stopRequested) break;
        const uint64_t seen = Arrivals();
        if (std::all_of(paced.begin(), paced.end(), [](RunStream* s) { return !s->waitedFor || s->queue->Front(); })) break;
        // The reader waits for a kept stream's queue too: nothing behind it can come.
        if (std::any_of(streams_.begin(), streams_.end(), [](const auto& s) { return s->queue->BackedUp(); })) break;
        WaitForWork(seen);
    }
    auto dataAt = [](const RunStream& stream) {
        MediaSlot* item = stream.queue->Front();
        return item && item->kind == MediaSlot::kData ? item : nullptr;
    };
    // Its end is next, or it is not waited for and has nothing now.
    auto over = [&](const RunStream& stream) {
        MediaSlot* item = stream.queue->Front();
        return item ? item->kind == MediaSlot::kEnd : !stream.waitedFor;
    };
    // The range starts with its first picture: sound before it is not encoded, and sound that
    // starts later is preceded by silence (the encoder fills the gap), so no picture is lost.
    int64_t skip = 0;
    SinkStart start;
    if (MediaSlot* picture = dataAt(Pictures())) {
        skip = picture->time;
        start.width = picture->first;
        start.height = picture->second;
    }
    if (MediaSlot* sound = dataAt(Sound())) {
        if (skip == 0) skip = sound->time;
        start.channels = sound->first;
        start.sampleRate = sound->second;
    }
    // A copy starts with its first picture's group.
    if (copying_ && copyStart100ns_ >= 0) skip = copyStart100ns_;

    std::string error;
    encodedItems_ = 0;
    if (!sink_->Open(start)) error = sink_->Error();

    // Writes the stream's next item when it belongs to the range, and lets it go.
    auto take = [&](RunStream& stream) {
        const MediaSlot& slot = *stream.queue->Front();
        SinkItem item{stream.kind, stream.track, slot.first, slot.second, slot.time, slot.data, slot.size};
        bool wanted = item.time100ns >= skip;
        switch (stream.kind) {
        case StreamKind::Picture: break;
        case StreamKind::Sound:
            if (item.time100ns < skip && item.first > 0 && item.second > 0) {
                // A block that begins before the first picture and ends after it: its part
                // from the picture on is kept.
                const int32_t frameBytes = item.first * 2;
                const int64_t drop = (skip - item.time100ns) * item.second / 10000000;
                if (drop * frameBytes < item.size) {
                    item.data += drop * frameBytes;
                    item.size -= static_cast<int32_t>(drop * frameBytes);
                    item.time100ns = skip;
                    wanted = true;
                }
            }
            // Sound queued before the pictures' end was known may lie past it.
            if (rangeDone_ && item.time100ns >= videoEnd100ns_) wanted = false;
            break;
        case StreamKind::Packets:
            // A packet's frames may run past its time into the range: the encoder leaves out
            // those that start before it. Past the range's end (known from its first picture
            // on) or the last picture's, it is left out.
            wanted = item.time100ns >= skip - kPacketLead100ns && item.time100ns < rangeEnd100ns_ &&
                     !(rangeDone_ && item.time100ns >= videoEnd100ns_);
            // A copy's picture is cut by its groups (at the reader), the rest at its end.
            if (copying_) wanted = stream.track == copyTrack_ || (item.time100ns >= skip - kPacketLead100ns &&
                                                                  item.time100ns < copyEnd100ns_);
            break;
        }
        if (wanted && error.empty()) {
            if (sink_->Write(item)) ++encodedItems_;
            else error = sink_->Error();
        }
        stream.queue->Pop();
    };
    // The kept streams' packets up to upTo go first (the muxer interleaves them with the rest);
    // a full queue goes on whatever its times, or the reader waiting for it would stall the others.
    auto takeLeading = [&](int64_t upTo) {
        for (RunStream* stream : leading) {
            while (MediaSlot* item = dataAt(*stream)) {
                if (item->time > upTo && !stream->queue->BackedUp()) break;
                take(*stream);
                if (!error.empty()) return;
            }
        }
    };

    // Every item of the range is written, in time order across the streams, until the pictures
    // and the sound have reached their end. One stream empty with another's queue full is a gap
    // in the empty one: the full one goes on.
    while (!stopRequested && error.empty()) {
        const uint64_t seen = Arrivals();
        RunStream* next = nullptr;  // the paced stream with the earliest item
        bool allOver = true;
        for (RunStream* stream : paced) {
            if (over(*stream)) continue;
            allOver = false;
            MediaSlot* item = dataAt(*stream);
            if (item && (!next || item->time < dataAt(*next)->time)) next = stream;
        }
        if (allOver) {
            // What the reader gave of the kept streams before the pictures ended.
            takeLeading(INT64_MAX);
            break;
        }
        if (!leading.empty()) {
            const int64_t before = encodedItems_;
            takeLeading(next ? dataAt(*next)->time : INT64_MIN);
            if (encodedItems_ != before || !error.empty()) continue;
        }
        if (next && std::all_of(paced.begin(), paced.end(), [&](RunStream* other) {
                return other == next || over(*other) || dataAt(*other) ||
                       (!other->queue->Front() && next->queue->BackedUp());
            })) {
            take(*next);
            continue;
        }
        WaitForWork(seen);
    }
    workerError_ = error;
    // A producer waiting for room must not wait for the GUI thread: the graph's flush waits for
    // a delivery in progress, and the GUI thread may be waiting for a flush.
    for (auto& stream : streams_) stream->queue->Close();
    const bool natural = !stopRequested;
    workerStopped = 1;
    if (natural) QMetaObject::invokeMethod(this, [this] { FinishRun(); }, Qt::QueuedConnection);
}

}  // namespace quarn
