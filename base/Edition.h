#pragma once

// The edition a build serves, and the tables every edition-indexed part picks its row from.
// Row order is fixed: 0 AVI, 1 iPod, 2 iPhone, 3 PSP, 4 3GP, 5 Zune, 6 WMV, 7 Pocket PC, 8 FLV.

#include <array>
#include <string_view>

namespace quarn {

inline constexpr int kEditionCount = 9;

// Set by the QUARN_EDITION build option (default 7, Pocket PC).
inline constexpr int kBuildEditionIndex = QUARN_EDITION_INDEX;
static_assert(kBuildEditionIndex >= 0 && kBuildEditionIndex < kEditionCount);

// The PSP edition: its movies are named and numbered for the console's folder, with a thumbnail.
inline constexpr int kPspEdition = 3;

struct EditionRow {
    std::string_view edition;          // short family name, e.g. "PSP"
    std::string_view productName;      // window title and settings key, e.g. "Quarn DVD to PSP Converter"
    std::string_view profileFileName;  // appended to the data folder, leading separator included
    int iconId;                        // 301 + index
    int skinBitmapId;                  // 310 + index: main window background and shape
    int idleBitmapId;                  // 319 + index: shown in the video area while nothing plays
    std::string_view webPage;          // product page opened by the main window's help command
};

extern const std::array<EditionRow, kEditionCount> kEditionRows;

// Host of the maker's web site, which also serves the update check's version file.
inline constexpr std::string_view kMakerHost = "www.quarn-media.example";
// The maker's support address, shown and opened by the about dialog.
inline constexpr std::string_view kSupportMail = "support@quarn-media.example";

// The edition of this process: assigned once at start-up, read-only afterwards
// (tests assign it to exercise other rows).
extern int editionIndex;

// The row of editionIndex.
const EditionRow& CurrentEdition();

}  // namespace quarn
