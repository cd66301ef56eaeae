/*
 * Links a textual FFmpeg filter chain between a source and a sink already set in the graph, and
 * frees the graph together with them.
 */
#include "media/encoder/FilterGraph.h"

#include <cerrno>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace quarn {

void FilterGraph::Free()
{
    avfilter_graph_free(&graph);
    // The graph owned both filters, so these pointers would dangle.
    source = sink = nullptr;
}

int FilterGraph::Link(const std::string& chain)
{
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    int result = AVERROR(ENOMEM);
    if (outputs && inputs) {
        // Named from outside the chain: source's output feeds the chain's "in", and the chain's
        // "out" feeds sink.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        result = avfilter_graph_parse_ptr(graph, chain.c_str(), &inputs, &outputs, nullptr);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return result < 0 ? result : avfilter_graph_config(graph, nullptr);
}

}  // namespace quarn
