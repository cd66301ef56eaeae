#pragma once

// The shipped profile files are the program's own data, in its own language: their profile
// names and option values are shown through the interface's translation (context "ProfileData"),
// while the catalogue, the settings and the files keep the texts as the files give them.

#include <string>

#include <QString>

namespace quarn {

// A profile name or option value as the user reads it (unchanged when it has no translation).
QString ProfileText(const std::string& text);

// The same in the program's own language, whatever the interface's: the text itself, or the
// program's own wording of it.
std::string ProfileOwnText(const std::string& text);

}  // namespace quarn
