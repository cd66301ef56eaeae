#pragma once

// Opening a job's output file. The program reserves each output name by creating the file,
// empty, when it chooses the name; a job writes into that file and never into somebody else's:
// a file that already holds data is refused, never truncated.

#include <string>

struct AVIOContext;

namespace quarn {

// Opens path for writing without truncating it. created: true when the job may remove the
// file again after a failure (it made it, or it is the empty file reserved for it). False,
// with error set, when the file holds data already or cannot be opened.
bool OpenOutputFile(AVIOContext** pb, const std::string& path, bool& created, std::string& error);

}  // namespace quarn
