/*
 * The constructor reads the playing title's length, position and streams once and fills the lists;
 * later code relies on the row numbers noted there. The range lives in the six time fields: slider
 * moves are written into them, and ReadRange parses them for the note, the OK button and the
 * result. Two flags, updating_ and followingFields_, keep slider and fields from answering each
 * other's changes. Stream selections go to the player at once and nothing here takes them back on
 * Cancel, while choice_ and tracks_ are filled only by an OK that passes the range check.
 */
#include "app/dialogs/CRecordDlg.h"

#include <algorithm>

#include "base/Settings.h"
#include "media/encoder/ContainerTable.h"
#include "media/encoder/ScaleOptions.h"
#include "player/CDvdMpcCore.h"
#include "ui/CButtonST.h"
#include "ui/CRangeSlider.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxDlg.h"
#include "ui/SkComboBox.h"
#include "ui/SkEdit.h"
#include "ui/SkStatic.h"

namespace quarn {

CRecordDlg::CRecordDlg(CDvdMpcCore& core, QWidget* parent, const ContainerRow* container) : SkinDialog(parent), core_(core)
{
    setObjectName("112");
    resize(500, 342);
    setAccessibleName(tr("转换设置"));
    setWindowTitle(tr("转换设置"));
    MakeLabel(this, 1074, tr("转换设置"), QRect(6, 8, 160, 15), true);
    MakeLabel(this, 1207, tr("宽高比"), QRect(26, 40, 88, 15));
    MakeLabel(this, 1208, tr("DVD音轨"), QRect(26, 70, 88, 15));
    MakeLabel(this, 1209, tr("DVD 字幕"), QRect(26, 100, 88, 15));
    auto list = [this](int number, int y) {
        auto* combo = new SkComboBox(this);
        combo->setObjectName(QString::number(number));
        combo->setGeometry(122, y, 250, 18);
        return combo;
    };
    aspect_ = list(1033, 40);
    audio_ = list(1205, 70);
    subtitles_ = list(1206, 100);
    wholeBox_ = MakeCheckBox(this, 1160, tr("从当前时间开始到电影结束"), QRect(25, 150, 440, 15));
    rangeBox_ = MakeCheckBox(this, 1166, tr("设置转换开始时间和结束时间"), QRect(25, 180, 350, 15));
    auto* length = MakeLabel(this, 1157, "", QRect(425, 190, 80, 15));
    slider_ = new CRangeSlider(this);
    slider_->setObjectName("1001");
    slider_->setGeometry(25, 210, 450, 11);
    MakeLabel(this, 1161, tr("从:"), QRect(25, 240, 70, 15));
    MakeLabel(this, 1162, tr("到"), QRect(260, 240, 70, 15));
    const int xs[6] = {95, 140, 185, 330, 375, 420};
    const int unitNumbers[6] = {1163, 1164, 1165, 1167, 1168, 1169};
    const char* units[3] = {"H", "M", "S"};
    // Fields 0 to 2 are the start's hours, minutes and seconds, 3 to 5 the end's. ReadSeconds and
    // WriteFields index them by this order.
    for (int i = 0; i < 6; ++i) {
        auto* field = new SkEdit(this);
        field->setObjectName(QString::number(1170 + i));
        field->SetAccepted("0123456789");
        field->SetLimit(2);
        field->setGeometry(xs[i], 238, 30, 18);
        connect(field, &SkEdit::changed, this, &CRecordDlg::OnFieldChanged);
        fields_[static_cast<size_t>(i)] = field;
        MakeLabel(this, unitNumbers[i], units[i % 3], QRect(xs[i] + 31, 240, 15, 15));
    }
    // A range being typed passes through wrong ones: said here, not in a box at each key.
    rangeNote_ = MakeLabel(this, 1210, "", QRect(25, 268, 450, 15));
    rangeNote_->textColour = QColor(176, 0, 0);
    ok_ = MakeOkButton(this, 1, QRect(145, 300, 96, 27));
    auto* cancel = MakeCancelButton(this, 2, QRect(265, 300, 96, 27));
    connect(ok_, &QAbstractButton::clicked, this, &CRecordDlg::OnOk);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // The two check boxes act as one either-or choice: SetMode writes both, so a click on the one
    // already checked leaves it checked.
    connect(wholeBox_, &QAbstractButton::clicked, this, [this] { SetMode(0); });
    connect(rangeBox_, &QAbstractButton::clicked, this, [this] { SetMode(1); });
    connect(slider_, &CRangeSlider::rangeChanged, this, [this] { OnSliderMoved(); });
    connect(audio_, &SkComboBox::selectionChanged, this, [this] { ApplyAudio(); });
    connect(subtitles_, &SkComboBox::selectionChanged, this, [this] { ApplySubtitle(); });
    SetEnterAction([this] { OnOk(); });

    // The row number goes out unchanged as choice.aspect, so the order of these texts carries
    // meaning. QT_TR_NOOP only marks them for translation; tr looks them up below.
    for (const char* mode : {QT_TR_NOOP("伸展为输出尺寸"), QT_TR_NOOP("保留DVD画面的宽高比"), QT_TR_NOOP("裁剪DVD画面以适应输出尺寸的宽高比")}) {
        aspect_->AddString(tr(mode));
    }
    aspect_->SetCurSel(0);

    const DvdStatus status = core_.Status();
    // A stream the title declares but whose sound the disc does not hold is left out.
    for (uint32_t stream = 0; stream < 8; ++stream) {
        std::string name;
        core_.GetAudioLanguageName(stream, name);
        // A name of at most one character ends the scan, whereas a stream without sound on the
        // disc is merely skipped.
        if (name.size() <= 1) break;
        if (!core_.AudioPresent(stream)) continue;
        audio_->AddString(QString::fromStdString(name));
        // Skipped streams make rows and stream numbers differ: with sound in streams 0 and 2 only,
        // audioStreams_ is {0, 2} and row 1 means stream 2.
        audioStreams_.push_back(static_cast<int>(stream));
    }
    // Taken before the "no audio" row is added, since that row has no entry in audioStreams_ and
    // must not count as a track.
    hasAudio_ = audio_->Count() > 0;
    if (!hasAudio_) {
        audio_->AddString(tr("没有音频"));
        audio_->SetCurSel(0);
    } else {
        const auto current = std::find(audioStreams_.begin(), audioStreams_.end(), status.audioStream);
        // When the playing stream was left out of the list, the first row is chosen instead.
        audio_->SetCurSel(current == audioStreams_.end() ? 0 : static_cast<int>(current - audioStreams_.begin()));
    }
    libraryFile_ = container && container->libraryFiles;
    if (container && container->severalAudio && audioStreams_.size() > 1) {
        // The count before adding is the new row's index. It lies just past the end of
        // audioStreams_, so it must be tested for before a row is turned into a stream.
        everyAudioRow_ = audio_->Count();
        audio_->AddString(tr("全部音轨 (原样保留)"));
        if (libraryFile_) audio_->SetCurSel(everyAudioRow_);
    }

    // Row 0 hides subtitles, which shifts the streams by one: stream 2 is row 3. With three
    // streams the "every subtitle" row, if offered, is row 4.
    subtitles_->AddString(tr("隐藏字幕"));
    if (status.subpictureDisabled == 1) subtitles_->SetCurSel(0);
    if (status.subpictureStreamCount > 0) {
        for (int stream = 0; stream < status.subpictureStreamCount; ++stream) {
            std::string name;
            core_.GetSubpictureLanguageName(static_cast<uint32_t>(stream), name);
            subtitles_->AddString(QString::fromStdString(name));
        }
        if (status.subpictureDisabled != 1) subtitles_->SetCurSel(status.subpictureStream + 1);
        subtitleStreams_ = status.subpictureStreamCount;
        if (container && container->softSubtitles) {
            everySubtitleRow_ = subtitles_->Count();
            subtitles_->AddString(tr("全部字幕 (可开关)"));
            if (libraryFile_) subtitles_->SetCurSel(everySubtitleRow_);
        }
    } else {
        // This row stands for no stream; ApplySubtitle and OnOk check the stream count before they
        // take a row above 0 for one.
        subtitles_->AddString(tr("没有字幕"));
    }

    // Kept packed, with its frames, because ReadRange compares them and OnOk may pass the value on
    // whole; the slider and fields work in seconds.
    titleLength_ = status.totalTime;
    const DVD_HMSF_TIMECODE total = UnpackHmsf(titleLength_);
    length->setText(QString::asprintf("%02d:%02d:%02d", total.bHours, total.bMinutes, total.bSeconds));
    updating_ = true;
    slider_->SetBounds(1, HmsfSeconds(titleLength_));
    slider_->SetSelection(HmsfSeconds(status.currentTime), HmsfSeconds(titleLength_));
    // Written after the slider, so the fields end with the playing position and the title's end
    // even if setting the slider has already changed them.
    WriteFields(HmsfSeconds(status.currentTime), HmsfSeconds(titleLength_));
    updating_ = false;
    // Comes last because it judges the range, which needs the fields and titleLength_ filled.
    SetMode(recordMode == 0 ? 0 : 1);
}

void CRecordDlg::SetMode(int mode)
{
    mode_ = mode;
    wholeBox_->SetChecked(mode == 0);
    rangeBox_->SetChecked(mode != 0);
    for (SkEdit* field : fields_) field->setEnabled(mode != 0);
    if (mode != 0) fields_[0]->setFocus();
    // The fields keep their text while disabled. Mode 0 accepts whatever they hold; a change back
    // to the range judges it again.
    ShowRangeState();
}

void CRecordDlg::WriteFields(int start, int end)
{
    // The old value is restored rather than cleared because the constructor calls this with the
    // flag already set. While it is set, OnFieldChanged ignores half-written times.
    const bool wasUpdating = updating_;
    updating_ = true;
    const int values[2] = {start, end};
    for (int half = 0; half < 2; ++half) {
        const int s = values[half];
        fields_[static_cast<size_t>(half * 3)]->SetEditText(QString::asprintf("%02d", s / 3600));
        fields_[static_cast<size_t>(half * 3 + 1)]->SetEditText(QString::asprintf("%02d", s % 3600 / 60));
        fields_[static_cast<size_t>(half * 3 + 2)]->SetEditText(QString::asprintf("%02d", s % 60));
    }
    updating_ = wasUpdating;
    ShowRangeState();
}

void CRecordDlg::OnSliderMoved()
{
    // The slider follows typed times; it writes the fields only when the user moves it.
    if (followingFields_) return;
    double left = 0, right = 0;
    slider_->GetSelection(left, right);
    // Thumbs less than a second apart would give equal whole seconds, which ReadRange refuses.
    // With 10.4 and 10.9 the end becomes 11.4, and the fields get 10 and 11.
    if (right - left < 1) right = left + 1;
    WriteFields(static_cast<int>(left), static_cast<int>(right));
}

bool CRecordDlg::ReadSeconds(int first, int& seconds, int hms[3]) const
{
    for (int i = 0; i < 3; ++i) {
        const QString text = fields_[static_cast<size_t>(first + i)]->GetEditText();
        // One empty field makes the time incomplete; seconds is left unset and hms may be partly
        // filled.
        if (text.isEmpty()) return false;
        hms[i] = text.toInt();
    }
    seconds = hms[0] * 3600 + hms[1] * 60 + hms[2];
    return true;
}

void CRecordDlg::Warn(const QString& text)
{
    ShowMessage(text, tr("警告"), kMbOk, this);
}

bool CRecordDlg::ReadRange(TypedRange& range) const
{
    range.problem.clear();
    if (!ReadSeconds(0, range.start, range.s) || !ReadSeconds(3, range.end, range.e)) return false;
    const int length = HmsfSeconds(titleLength_);
    // Frame bytes are equal (10): the whole seconds decide. An empty range (start equal to
    // end) would convert nothing, so it is refused like a start after the end.
    if (range.start > length || (range.start == length && 10 > UnpackHmsf(titleLength_).bFrames)) {
        // The first test that matches gives the message. For a title of 5400 seconds and 5 frames,
        // a start of 5400 is refused here, as 10 > 5. With 12 frames it passes this test, but no
        // end up to 5400 lies after it, so a later one refuses it.
        range.problem = tr("错误：开始时间大于电影长度");
    } else if (range.end > length) {
        range.problem = tr("错误：结束时间大于电影长度");
    } else if (range.start >= range.end) {
        range.problem = tr("错误：开始时间大于结束时间");
    }
    return true;
}

void CRecordDlg::ShowRangeState()
{
    TypedRange range;
    const bool complete = mode_ == 0 || ReadRange(range);
    if (mode_ == 0) range.problem.clear();
    // An empty field leaves the note blank, since the time may still be being typed, yet OK is
    // disabled below.
    rangeNote_->setText(range.problem);
    ok_->setEnabled(complete && range.problem.isEmpty());
}

void CRecordDlg::OnFieldChanged()
{
    if (updating_) return;
    ShowRangeState();
    TypedRange range;
    // The thumbs move only for a complete, valid range, so they stay put while a time is half
    // typed.
    if (!ReadRange(range) || !range.problem.isEmpty()) return;
    // Without this flag a change signal from the slider would make OnSliderMoved rewrite the
    // fields during typing, turning a typed "5" into "05" at once.
    followingFields_ = true;
    slider_->SetSelection(range.start, range.end);
    followingFields_ = false;
}

int CRecordDlg::ChosenAudio() const
{
    const int index = audio_->GetCurSel();
    // Gives 0 for a row that is no single stream (every track, no audio) or no selection, so
    // callers check hasAudio_ and everyAudioRow_ first.
    return index >= 0 && index < static_cast<int>(audioStreams_.size()) ? audioStreams_[static_cast<size_t>(index)] : 0;
}

void CRecordDlg::ApplyAudio()
{
    if (hasAudio_ && audio_->GetCurSel() != everyAudioRow_) core_.SelectAudioStream(static_cast<uint32_t>(ChosenAudio()));
}

void CRecordDlg::ApplySubtitle()
{
    const int index = subtitles_->GetCurSel();
    if (index == everySubtitleRow_) return;  // every one, as a track of its own: none shows
    if (index == 0) {
        core_.SetSubpictureState(false);
    } else if (index > 0 && core_.Status().subpictureStreamCount > 0) {
        core_.SetSubpictureState(true);
        // Row 0 is "hidden", so row 3 selects stream 2.
        core_.SelectSubpictureStream(static_cast<uint32_t>(index - 1));
    }
}

void CRecordDlg::OnOk()
{
    RangeChoice choice;
    choice.mode = wholeBox_->IsChecked() ? RangeMode::FromHere : RangeMode::Between;
    // Remembered before the range is read, so the mode is kept even when the range is then
    // refused.
    recordMode = static_cast<int>(choice.mode);
    WriteSetting("\\Output", "Record Mode", std::to_string(recordMode));
    if (choice.mode == RangeMode::Between) {
        // Checked again here because the Enter action calls OnOk directly, without going through
        // the OK button and its disabled state.
        TypedRange range;
        if (!ReadRange(range)) return;  // a field left empty: stays open
        if (!range.problem.isEmpty()) {
            Warn(range.problem);
            return;
        }
        // Frame 10 is the value ReadRange assumes when it compares a start with the title's end.
        choice.start = PackHmsf(range.s[0], range.s[1], range.s[2], 10);
        // The title's length in whole seconds (what the fields offer) stands for its end.
        choice.end = range.end == HmsfSeconds(titleLength_) ? titleLength_ : PackHmsf(range.e[0], range.e[1], range.e[2], 10);
    }
    choice.aspect = aspect_->GetCurSel();
    // Applied once more so that the player matches the rows shown even if the lists were never
    // touched.
    ApplyAudio();
    ApplySubtitle();
    // The second test keeps a selection of -1 from matching a row that is not offered, which is
    // also -1.
    const bool everyAudio = audio_->GetCurSel() == everyAudioRow_ && everyAudioRow_ >= 0;
    const bool everySubtitle = subtitles_->GetCurSel() == everySubtitleRow_ && everySubtitleRow_ >= 0;
    if (hasAudio_ && !everyAudio && ChosenAudio() >= 0) choice.audio = ChosenAudio();
    const int subtitle = subtitles_->GetCurSel();
    // With every subtitle written as its own track, the choice names none as shown; ApplySubtitle
    // has left the player's subtitle as it was.
    if (subtitle == 0 || everySubtitle) {
        choice.subtitle = SubtitleShown::None();
    } else if (core_.Status().subpictureStreamCount > 0) {
        choice.subtitle = SubtitleShown::Of(subtitle - 1);
    }
    // The tracks: every one where that row is chosen; else a library's file keeps the one chosen
    // as it is and no subtitle track, and the other files encode the sound chosen as before.
    tracks_ = TrackChoice{};
    if (everyAudio) {
        std::vector<AudioTrack> every;
        // Goes through audioStreams_ rather than counting up, so streams left out of the list are
        // not asked for.
        for (int stream : audioStreams_) every.push_back({stream, SoundHandling::Keep});
        tracks_.audio = every;
    } else if (libraryFile_ && hasAudio_) {
        tracks_.audio = std::vector<AudioTrack>{{ChosenAudio(), SoundHandling::Keep}};
    }
    if (everySubtitle) {
        std::vector<SubtitleTrack> every;
        for (int stream = 0; stream < subtitleStreams_; ++stream) every.push_back({stream, SubtitleHandling::Soft, false});
        tracks_.subtitles = every;
    } else if (libraryFile_) {
        // An explicit empty list; for other files the field keeps the default TrackChoice gives
        // it.
        tracks_.subtitles = std::vector<SubtitleTrack>{};
    }
    // Reached only after the range has passed, so a refused OK leaves the previous choice_ and
    // tracks_ as they were.
    choice_ = choice;
    accept();
}

}  // namespace quarn
