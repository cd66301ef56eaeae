#include "profiles/ProfileChoice.h"

#include <array>

#include "profiles/MemoryList.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"

namespace quarn {

std::vector<std::string> ProfileNames(int edition)
{
    MemoryList profiles;
    FillProfileList(edition, profiles, nullptr);
    return profiles.rows;
}

bool ChooseProfile(int edition, const std::string& name)
{
    MemoryList profiles;
    FillProfileList(edition, profiles, nullptr);
    for (int row = 0; row < profiles.RowCount(); ++row) {
        if (profiles.rows[static_cast<size_t>(row)] != name) continue;
        profiles.Select(row);
        std::array<MemoryList, kOptionCount> options;
        OptionChoice choice;
        choice.profileRow = row;
        for (int k = 0; k < kOptionCount; ++k) {
            FillOptionList(profileDatalists[static_cast<size_t>(row)], kOptionKeys[k], options[k]);
            choice.texts[k] = options[k].SelectedText();
        }
        choice.channelsRow = options[kAudioChannels].selected;
        if (!StoreOutputSettings(choice)) return false;
        OutputSettings.applied = 1;
        return true;
    }
    return false;
}

}  // namespace quarn
