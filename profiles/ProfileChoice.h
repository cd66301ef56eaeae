#pragma once

// Choosing an output profile by its name, with each option at its group's default, the way a
// user who confirms the output settings dialog without changing a list would.

#include <string>
#include <vector>

namespace quarn {

// The names of the edition's profiles in the loaded catalogue.
std::vector<std::string> ProfileNames(int edition);

// Stores the named profile of the edition into OutputSettings (and marks it applied). False,
// storing nothing, when the edition has no profile of that name.
bool ChooseProfile(int edition, const std::string& name);

}  // namespace quarn
