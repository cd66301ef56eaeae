#pragma once

// A conversion test's starting point: an edition, its stored settings (in a TempHome), an output
// folder and output settings not yet chosen.

#include <string>

#include "base/Edition.h"
#include "base/Settings.h"
#include "profiles/OutputSettings.h"

namespace quarn::test {

inline void UseEdition(int edition, const std::string& folder)
{
    editionIndex = edition;
    LoadSettings();
    outputFolder = folder;
    OutputSettings = OutputSettingsRecord{};
}

}  // namespace quarn::test
