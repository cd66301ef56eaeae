#pragma once

// What to convert and how, asked at every conversion start: from the playing position to the
// title's end, or a start and an end (a two-thumb slider and six time fields kept in step);
// how the picture is fitted; the audio track and subtitle, applied to the playing DVD at once.
// Where the file takes several tracks, the lists also offer every sound track as it is and every
// subtitle as a track of its own (the default of a media library's file). OK gives the choice
// as a RangeChoice and the tracks for the run.

#include <array>
#include <vector>

#include "conversion/RangeChoice.h"
#include "conversion/TrackChoice.h"
#include "ui/SkinDialog.h"

namespace quarn {

class CButtonST;
class CDvdMpcCore;
class CRangeSlider;
class SkComboBox;
class SkEdit;
class SkStatic;

class CRecordDlg : public SkinDialog {
    Q_OBJECT

public:
    // container: the row of the file the run writes (nullptr: one sound track, no subtitle tracks).
    explicit CRecordDlg(CDvdMpcCore& core, QWidget* parent = nullptr, const struct ContainerRow* container = nullptr);

    // Valid after OK.
    const RangeChoice& Choice() const { return choice_; }
    const TrackChoice& Tracks() const { return tracks_; }

    void SetMode(int mode);
    int Mode() const { return mode_; }
    void OnOk();

    SkComboBox* AspectList() const { return aspect_; }
    SkComboBox* AudioList() const { return audio_; }
    SkComboBox* SubtitleList() const { return subtitles_; }
    CRangeSlider* Slider() const { return slider_; }
    SkEdit* TimeField(int index) const { return fields_[static_cast<size_t>(index)]; }

private:
    void OnSliderMoved();
    void OnFieldChanged();
    void ApplyAudio();
    void ApplySubtitle();
    void WriteFields(int start, int end);
    // Seconds of the three start (first = 0) or end (first = 3) fields; false when one is empty.
    bool ReadSeconds(int first, int& seconds, int hms[3]) const;
    // The typed range: false when a field is empty; problem says what is wrong with it, ""
    // when nothing is.
    struct TypedRange {
        int start = 0, end = 0;
        int s[3]{}, e[3]{};
        QString problem;
    };
    bool ReadRange(TypedRange& range) const;
    // The note under the fields and the OK button follow the typed range.
    void ShowRangeState();
    void Warn(const QString& text);

    CDvdMpcCore& core_;
    SkComboBox* aspect_;
    SkComboBox* audio_;
    SkComboBox* subtitles_;
    CButtonST* wholeBox_;
    CButtonST* rangeBox_;
    CButtonST* ok_;
    SkStatic* rangeNote_;
    CRangeSlider* slider_;
    std::array<SkEdit*, 6> fields_{};
    uint32_t titleLength_ = 0;
    bool followingFields_ = false;  // the slider is being set from the typed times
    bool hasAudio_ = false;
    std::vector<int> audioStreams_;  // the stream number of each entry of the audio list
    int ChosenAudio() const;
    // The lists' rows "every sound track" and "every subtitle" (-1: not offered).
    int everyAudioRow_ = -1;
    int everySubtitleRow_ = -1;
    bool libraryFile_ = false;  // the file keeps every track unless told otherwise
    int subtitleStreams_ = 0;
    TrackChoice tracks_;
    bool updating_ = false;
    int mode_ = 0;
    RangeChoice choice_;
};

}  // namespace quarn
