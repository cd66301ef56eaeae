#pragma once

// The pictures as a viewer should see them, between the video decoder and everything that takes
// pictures (the data feed and the screen), on the graph's video thread:
// - film stored with repeat-field flags (soft pulldown) keeps every frame, timed on the film's
//   own 23.976 grid instead of the 2- and 3-field steps the flags give it;
// - combed frames (two moments in one picture, whatever the flags say) are deinterlaced with
//   FFmpeg's bwdif, one frame out per frame in; progressive frames pass untouched;
// - a stretch with the 3:2 cadence of hard-telecined film (two combed frames in every five) is
//   put back together into its film frames (fieldmatch; the repeated frame of each five left out).
// Frames wait in a short look-ahead so the cadence is seen before a stretch starts. Every
// frame carries its times: pts is the timeline (100 ns), TitleTimeOf its title time.

#include <cstdint>
#include <deque>
#include <set>
#include <functional>

#include "media/graph/DvdTypes.h"

struct AVFrame;
struct AVFilterGraph;
struct AVFilterContext;

namespace quarn {

class DvdPictureFilter {
public:
    // The frame is the filter's; the callee may move its reference out.
    using Output = std::function<void(AVFrame* frame)>;

    DvdPictureFilter();
    ~DvdPictureFilter();
    DvdPictureFilter(const DvdPictureFilter&) = delete;
    DvdPictureFilter& operator=(const DvdPictureFilter&) = delete;

    void SetMode(DVD_DEINTERLACE mode) { mode_ = mode; }

    // Takes a decoded picture's reference. time: 100 ns on the timeline; titleTime90k: -1 when
    // the picture is not placed in a title.
    void Push(AVFrame* frame, int64_t time, int64_t titleTime90k, const Output& out);
    // Sends out every frame still held (a still, the end of a title).
    void Drain(const Output& out);
    // Forgets what is held (a jump).
    void Reset();
    // Whether pictures pushed have not all come out yet.
    bool Holding() const { return !held_.empty() || graph_ != nullptr; }

    static int64_t TitleTimeOf(const AVFrame* frame);
    // Whether the picture's lines show two moments: neighbouring lines (the other field)
    // differ from each other far more than lines two apart (the same field) in some blocks.
    static bool Combed(const AVFrame* frame);
    // Whether pictures in a row, combed or not, show the 3:2 cadence of hard-telecined film.
    static bool ShowsTelecineCadence(const std::deque<bool>& combed);

private:
    enum class Path { kNone, kPass, kDeinterlace, kInverseTelecine };
    struct Held {
        AVFrame* frame;
        bool combed;
    };

    struct Grid {
        int64_t anchor = -1;
        int64_t index = 0;
    };
    static int64_t FilmGrid(Grid& grid, int64_t time, int64_t tolerance);
    int64_t FilmTime(const AVFrame* frame, int64_t time);
    void Decide(const Output& out, bool draining);
    void Send(AVFrame* frame, Path path, const Output& out);
    bool Build(Path path, const AVFrame* like);
    void EndGraph(const Output& out);
    void Pull(const Output& out);
    void FreeGraph();

    DVD_DEINTERLACE mode_ = DVD_Deinterlace_Auto;
    std::deque<Held> held_;
    bool telecine_ = false;  // the stretch being sent shows the 3:2 cadence
    int64_t decided_ = 0;    // frames sent so far
    int64_t repeatPlace_ = 0;  // where in each five (of decided_) the repeated film frame lies
    std::set<int64_t> repeated_;  // times of the repeated frames still in the graph
    Grid ivtcGrid_;          // the rebuilt film frames' grid
    int fieldOrderTop_ = 1;  // of the latest frame flagged interlaced

    // Soft pulldown: frames since the latest repeated field, and the film grid they sit on.
    int sinceRepeat_ = 1000;
    Grid pulldownGrid_;
    int64_t lastTime_ = INT64_MIN;

    Path path_ = Path::kNone;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int graphWidth_ = 0, graphHeight_ = 0;
};

}  // namespace quarn
