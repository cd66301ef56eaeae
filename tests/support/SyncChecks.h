#pragma once

// Checks on the sync marks the test discs put in every sound stream.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MediaProbe.h"

namespace quarn::test {

// Every mark of sound track `audio` within toleranceMs of its picture; the marks found.
inline size_t ExpectMarksInSync(const ProbedFile& file, int period, int at, int audio, double toleranceMs)
{
    SCOPED_TRACE("audio " + std::to_string(audio));
    const std::vector<SyncMark> marks = SyncMarks(file, period, at, audio);
    for (const SyncMark& mark : marks) EXPECT_LE(std::fabs(mark.offsetMs), toleranceMs) << "at picture " << mark.frameCode;
    return marks.size();
}

}  // namespace quarn::test
