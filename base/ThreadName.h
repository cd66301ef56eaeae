#pragma once

namespace quarn {

// Names the calling thread as tools like top -H and gdb show it (at most 15 bytes are kept).
void NameThisThread(const char* name);

}  // namespace quarn
