#pragma once

// Choosing an output profile by its name, with each option at its group's default, the way a
// user who confirms the output settings dialog without changing a list would.

#include <string>
#include <vector>

namespace quarn {

// One of an edition's profiles: its short key (the option group it uses, unique in the
// edition) and its name, as the profile files give them.
struct ProfileEntry {
    std::string key;
    std::string name;
};
std::vector<ProfileEntry> ProfileEntries(int edition);

// Stores the edition's profile of that name or key into OutputSettings (and marks it applied).
// False, storing nothing, when the edition has no such profile.
bool ChooseProfile(int edition, const std::string& nameOrKey);

}  // namespace quarn
