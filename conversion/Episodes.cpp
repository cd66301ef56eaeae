/*
 * Picks a disc's likely episodes by comparing title lengths and cell sectors. EpisodeTitles
 * filters the titles, asking PlaysAll about each one that is usable and long enough, then looks
 * for the best group of similar lengths. PlaysAll tries shared sectors first and falls back on
 * adding up neighbouring titles' lengths.
 */
#include "conversion/Episodes.h"

#include <algorithm>
#include <cstdlib>

namespace quarn {

namespace {

// The sectors of a title's cells (its first program chain's), angle blocks' later cells left out.
std::vector<DvdTitleSetFacts::CellSectors> CellsOf(const DvdDisc& disc, const DvdTitleFacts& facts)
{
    const DvdTitleSetFacts* set = disc.TitleSet(facts.titleSet);
    if (!set) return {};
    const auto found = set->cellSectors.find(facts.pgcn);
    if (found == set->cellSectors.end()) return {};
    std::vector<DvdTitleSetFacts::CellSectors> cells;
    for (const auto& cell : found->second) {
        if (!cell.otherAngle) cells.push_back(cell);
    }
    return cells;
}

}  // namespace

bool PlaysAll(const DvdDisc& disc, int title)
{
    const DvdTitleFacts* facts = disc.Title(title);
    if (!facts || !facts->usable) return false;
    // The same sectors as other titles' cells (how authoring tools make a "play all").
    const std::vector<DvdTitleSetFacts::CellSectors> cells = CellsOf(disc, *facts);
    // A title without known cells must not pass as fully shared, so it goes on to the length test.
    bool allShared = !cells.empty();
    for (const auto& cell : cells) {
        bool shared = false;
        for (int other = 1; other <= disc.TitleCount() && !shared; ++other) {
            const DvdTitleFacts* o = disc.Title(other);
            if (other == title || !o || !o->usable || o->titleSet != facts->titleSet) continue;
            for (const auto& theirs : CellsOf(disc, *o)) {
                // One cell of another title must contain the whole range, but different cells may
                // be found in different titles.
                if (cell.first >= theirs.first && cell.last <= theirs.last) shared = true;
            }
        }
        allShared = allShared && shared;
    }
    if (allShared) return true;
    // As long as a run of its neighbours in the title table together.
    const int64_t length = facts->duration90k;
    // In 90 kHz ticks: a two-hour title gets 72 seconds of slack, one under 100 seconds gets the
    // full second.
    const int64_t slack = std::max<int64_t>(90000, length / 100);
    for (int from = 1; from <= disc.TitleCount(); ++from) {
        int64_t sum = 0;
        int count = 0;
        for (int t = from; t <= disc.TitleCount() && sum < length + slack; ++t) {
            const DvdTitleFacts* o = disc.Title(t);
            // The title itself ends a run, so the neighbours added up lie wholly before or wholly
            // after it.
            if (t == title || !o || !o->usable) break;
            sum += o->duration90k;
            ++count;
            if (count >= 2 && std::llabs(sum - length) <= slack) return true;
        }
    }
    return false;
}

std::vector<int> EpisodeTitles(const DvdDisc& disc, int64_t minLength90k)
{
    std::vector<int> candidates;
    for (int t = 1; t <= disc.TitleCount(); ++t) {
        const DvdTitleFacts* facts = disc.Title(t);
        if (facts && facts->usable && facts->duration90k >= minLength90k && !PlaysAll(disc, t)) candidates.push_back(t);
    }
    // Dereferences without a check, so pass only candidates, whose facts were found above.
    auto length = [&](int t) { return disc.Title(t)->duration90k; };
    std::sort(candidates.begin(), candidates.end(), [&](int a, int b) { return length(a) < length(b); });
    std::vector<int> best;
    for (size_t first = 0; first < candidates.size(); ++first) {
        std::vector<int> group;
        // Sorted by length, the first is the shortest; whole-number arithmetic keeps the limit
        // exact: from 40 minutes, 44 still joins (440 <= 440), 45 does not.
        for (size_t k = first; k < candidates.size() && length(candidates[k]) * 10 <= length(candidates[first]) * 11; ++k) {
            group.push_back(candidates[k]);
        }
        // Larger wins; as large, the later (longer) group.
        if (group.size() >= 2 && group.size() >= best.size()) best = group;
    }
    // The group is in length order until here.
    std::sort(best.begin(), best.end());
    return best;
}

}  // namespace quarn
