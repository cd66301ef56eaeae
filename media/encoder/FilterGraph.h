#pragma once

// A libavfilter graph between one source and one sink, as the encoders fit pictures and sound.

#include <string>

struct AVFilterContext;
struct AVFilterGraph;

namespace quarn {

struct FilterGraph {
    FilterGraph() = default;
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;
    ~FilterGraph() { Free(); }
    void Free();

    // Puts the filter chain between source and sink and configures the graph; FFmpeg's error
    // code, or 0.
    int Link(const std::string& chain);

    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    bool scalesFirst = false;  // pictures: the first filter is the scaler
};

}  // namespace quarn
