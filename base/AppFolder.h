#pragma once

// The folder the program runs from, and the data folder beside it.

#include <string>

namespace quarn {

// The executable's folder with a trailing "/". Empty until InitAppFolder ran.
extern std::string appFolder;

// Computes appFolder from the running executable and makes it the current directory, so the
// program finds its data files whatever folder it was started from. Returns false (and leaves
// appFolder empty) when the executable's path cannot be read.
bool InitAppFolder();

// Folder of the profile files: appFolder + "dvd setting".
std::string DataFolder();

}  // namespace quarn
