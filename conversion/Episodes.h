#pragma once

// The titles of a series disc that look like its episodes, and the "play all" titles that only
// chain other titles (left out: their episodes are there on their own).

#include <cstdint>
#include <vector>

#include "media/graph/DvdDisc.h"

namespace quarn {

// The title plays other titles one after another: each of its cells lies in another title's
// cells (the same sectors), or it lasts as long as a run of two or more titles next to it in
// the title table, together (within a second, or 1 %).
bool PlaysAll(const DvdDisc& disc, int title);

// The largest group of usable titles of similar length (the longest at most 10 % longer than
// the shortest), each of at least minLength90k, play-all titles left out; of two groups as
// large, the longer titles. In title order; empty when no two titles group.
std::vector<int> EpisodeTitles(const DvdDisc& disc, int64_t minLength90k);

}  // namespace quarn
