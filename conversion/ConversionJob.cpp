/*
 * Gathers the settings in force into a job by value, and moves the PSP counter on both in the
 * stored settings and in memory.
 */
#include "conversion/ConversionJob.h"

#include <algorithm>
#include <climits>

#include "base/Settings.h"

namespace quarn {

ConversionJob JobFromSettings(const std::string& source, const std::string& discName, const RangeChoice& choice)
{
    ConversionJob job;
    job.source = source;
    job.discName = discName;
    job.choice = choice;
    job.edition = editionIndex;
    job.output = OutputSettings;
    // The defaults are filled into the job's copy, not into the shared settings.
    if (job.output.applied == 0) ApplyEditionDefaults(job.output, job.edition);
    job.folder = outputFolder;
    job.pspFileNumber = pspFileNumber;
    job.shutDownWhenDone = shutDownWhenDone == 1;
    return job;
}

int TakePspNumber(int fallback)
{
    int taken = fallback;
    TakeStoredNumber("\\Output", "PSP File Number", fallback, [&](int stored) -> std::optional<int> {
        // A negative stored number restarts at 10001; at INT_MAX the counter stays put instead of
        // overflowing.
        taken = stored < 0 ? 10001 : stored;
        return taken < INT_MAX ? taken + 1 : taken;
    });
    pspFileNumber = taken < INT_MAX ? taken + 1 : taken;
    return taken;
}

void StorePspNumber(int next)
{
    int stored = next;
    TakeStoredNumber("\\Output", "PSP File Number", next, [&](int current) -> std::optional<int> {
        // With 10007 stored and next at 10004, 10007 stays.
        stored = std::max(current, next);
        return stored;
    });
    pspFileNumber = stored;
}

}  // namespace quarn
