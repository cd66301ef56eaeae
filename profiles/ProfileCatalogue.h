#pragma once

// The output profiles offered by the output settings dialog, read from two files in the data
// folder: "Data.xml" lists each edition's profiles (display name, option group, container), and
// "Data2.xml" holds each option group's ten lists of values (rows separated by ";", the
// preselected row in the "default" attribute). Confirming the dialog translates the selected
// texts into OutputSettings. GUI thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "profiles/DOMReader.h"
#include "profiles/IListControl.h"
#include "profiles/OutputSettings.h"

namespace quarn {

// The data folder (appFolder + "dvd setting"), fixed when the main window is created.
extern std::string profileFolder;

// The readers of "Data.xml" and "Data2.xml".
extern DOMReader profileListReader;
extern DOMReader optionReader;

// Option group and container of each row of the profile list, rebuilt with the list.
extern std::vector<std::string> profileDatalists;
extern std::vector<std::string> profileFormats;

// The ten option keys, in the order the lists are filled.
enum OptionKey : int {
    kVideoCodec, kVideoSize, kFrameRate, kVideoBitrate, kAspect,
    kAudioCodec, kAudioChannels, kAudioBitrate, kSampleRate, kVolume,
    kOptionCount
};
extern const std::array<const char*, kOptionCount> kOptionKeys;  // "vcodec" ... "avolume"

// The edition's path key below "xml/datalist/", e.g. "cellphone/profile"; "" outside 0..8.
std::string ProfileListKey(int edition);

// Reloads both readers from profileFolder; a missing or malformed file gives empty lists.
void LoadCatalogue();

// Fills the edition's profile list and the two arrays; when there are profiles, selects row 0
// and calls onSelectionChange. Without the edition's profile path the list is left empty and
// the arrays untouched.
void FillProfileList(int edition, IListControl& list,
                     const std::function<void()>& onSelectionChange);

// Fills one option list of a group and selects its default row; disables it when the group has
// no such option.
void FillOptionList(const std::string& group, const std::string& optionKey, IListControl& list);

// The dialog's choices on confirmation.
struct OptionChoice {
    int profileRow = -1;
    std::array<std::string, kOptionCount> texts;  // each list's selected text, "" when none
    int channelsRow = -1;                         // selected row of the channels list
};

// The record the choices make: resets settings and fills it from them (applied is left alone).
// False when profileRow is not a row of the profile list.
bool OutputSettingsFor(const OptionChoice& choice, OutputSettingsRecord& settings);

// Resets OutputSettings and stores the choices into it, and keeps them as storedChoice.
// Returns false, storing nothing, when profileRow is not a row of the profile list.
bool StoreOutputSettings(const OptionChoice& choice);

// The choices last stored (profileRow -1 before the first): the dialog opens on them again.
extern OptionChoice storedChoice;

}  // namespace quarn
