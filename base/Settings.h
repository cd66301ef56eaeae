#pragma once

// The settings remembered between runs, in a per-user store (QSettings, INI format) at
// $XDG_CONFIG_HOME/Quarn/<product name>.conf, so two editions keep separate settings. Each
// setting keeps its key path (e.g. "Output/Output Folder") and is stored as text. Numbers are
// read as the decimal number at the start of the text. A store that is missing or unreadable
// leaves the defaults; a write that fails is silent and the variable keeps its new value.
// GUI thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// The loaded values. outputFolder is empty and the numbers 0 before LoadSettings.
extern std::string outputFolder;   // "Output/Output Folder"; default: the user's Videos folder + "/"
extern int pspFileNumber;          // "Output/PSP File Number"; default 10001
extern int recordMode;             // "Output/Record Mode"; default 0 (to the end of the title)
extern int shutDownWhenDone;       // "ShutDown"; default 0
extern int autoLoad;               // "AutoLoad"; default 0
extern int needFast;               // "NeedFast"; default 1
extern int checkForUpdates;        // "CheckForUpdates"; default 1: ask the update host for a new version once a run
// "Output/Deinterlace"; default 0: combed pictures found and mended (interlaced video
// deinterlaced, telecined film put back together), 1 every picture deinterlaced, 2 none
extern int deinterlaceMode;
extern std::string versionText;    // "General/Version"; default "2009.01.01", never written
extern std::string updateHost;     // "General/Update Host"; default the maker's host, never written

// Loads the variables of the current edition's store (LoadSettings in profiles/ also
// puts the edition's default output settings in place first).
void LoadStoredSettings();

// Stores one setting of the current edition: parentPath is "" (the product key itself) or a
// path such as "\\Output"; keyName e.g. "Output Folder". Returns false when the store could not
// be written (callers stay silent about it).
bool WriteSetting(std::string_view parentPath, std::string_view keyName, std::string_view value);

// A counter shared by the program's runs (the PSP movies' number): under one lock across
// processes, reads the stored number (fallback when none is stored) and hands it to take, which
// chooses from it and returns the number to store (nullopt: nothing taken, nothing stored).
// Runs at once never take the same number, and the count never goes back. Returns whether take
// took a number.
bool TakeStoredNumber(std::string_view parentPath, std::string_view keyName, int fallback,
                      const std::function<std::optional<int>(int stored)>& take);

// Path of the current edition's store file.
std::string SettingsFilePath();

// The user's Videos folder with a trailing "/".
std::string DefaultOutputFolder();

}  // namespace quarn
