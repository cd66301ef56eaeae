/*
 * Gathers the caller's source and choice and the current global settings into one job by copying
 * them.
 */
#include "conversion/ConversionJob.h"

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
    // Defaults go into the job's copy only; the global settings stay unapplied.
    if (job.output.applied == 0) ApplyEditionDefaults(job.output, job.edition);
    job.folder = outputFolder;
    job.pspFileNumber = pspFileNumber;
    // Only the value 1 counts as yes.
    job.shutDownWhenDone = shutDownWhenDone == 1;
    return job;
}

}  // namespace quarn
