#pragma once

// Choosing an output profile by its name, with each option at its group's default, the way a
// user who confirms the output settings dialog without changing a list would.

#include <optional>
#include <string>
#include <vector>

#include "profiles/OutputSettings.h"

namespace quarn {

// One of an edition's profiles: its short key (the option group it uses, unique in the
// edition) and its name, as the profile files give them.
struct ProfileEntry {
    std::string key;
    std::string name;
};
std::vector<ProfileEntry> ProfileEntries(int edition);

// The output settings of the edition's profile of that name or key (marked applied); none when
// the edition has no such profile. Stores nothing.
std::optional<OutputSettingsRecord> ProfileSettings(int edition, const std::string& nameOrKey);

// Stores the edition's profile of that name or key into OutputSettings (and marks it applied).
// False, storing nothing, when the edition has no such profile.
bool ChooseProfile(int edition, const std::string& nameOrKey);

}  // namespace quarn
