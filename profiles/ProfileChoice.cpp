/*
 * Runs the catalogue's list-filling functions on in-memory lists instead of dialog controls, then
 * converts the rows they preselect into settings. Each call refills the catalogue's shared profile
 * arrays for its edition, so a profile row held from an earlier fill may no longer match them.
 */
#include "profiles/ProfileChoice.h"

#include <array>

#include "profiles/MemoryList.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"

namespace quarn {

std::vector<ProfileEntry> ProfileEntries(int edition)
{
    MemoryList profiles;
    FillProfileList(edition, profiles, nullptr);
    std::vector<ProfileEntry> entries;
    // Without the edition's path the arrays still hold the previous fill, but the list is empty,
    // so no stale key gets in.
    for (size_t row = 0; row < profiles.rows.size() && row < profileDatalists.size(); ++row) {
        entries.push_back({profileDatalists[row], profiles.rows[row]});
    }
    return entries;
}

std::optional<OutputSettingsRecord> ProfileSettings(int edition, const std::string& nameOrKey)
{
    MemoryList profiles;
    FillProfileList(edition, profiles, nullptr);
    for (int row = 0; row < profiles.RowCount(); ++row) {
        const size_t r = static_cast<size_t>(row);
        // Name and key are both tried on each row, and the first row that matches either wins.
        if (profiles.rows[r] != nameOrKey && (r >= profileDatalists.size() || profileDatalists[r] != nameOrKey)) continue;
        std::array<MemoryList, kOptionCount> options;
        OptionChoice choice;
        choice.profileRow = row;
        for (int k = 0; k < kOptionCount; ++k) {
            FillOptionList(profileDatalists[r], kOptionKeys[k], options[k]);
            choice.texts[k] = options[k].SelectedText();
        }
        choice.channelsRow = options[kAudioChannels].selected;
        OutputSettingsRecord settings;
        if (!OutputSettingsFor(choice, settings)) return std::nullopt;
        // Set by hand, since OutputSettingsFor leaves this field alone.
        settings.applied = 1;
        return settings;
    }
    return std::nullopt;
}

bool ChooseProfile(int edition, const std::string& nameOrKey)
{
    const std::optional<OutputSettingsRecord> settings = ProfileSettings(edition, nameOrKey);
    if (!settings) return false;
    // Only the settings change; storedChoice keeps the dialog's last choices.
    OutputSettings = *settings;
    return true;
}

}  // namespace quarn
