#include "base/Edition.h"

namespace quarn {

// The product pages all live on the maker's site; the host is also the update server's.
#define QUARN_MAKER_SITE "https://www.quarn-media.example/"

const std::array<EditionRow, kEditionCount> kEditionRows = {{
    {"AVI", "Quarn DVD to AVI Converter", "/AVI.xml", 301, 310, 319, QUARN_MAKER_SITE "dvd-to-avi/"},
    {"iPod", "Quarn DVD to iPod Converter", "/iPod.xml", 302, 311, 320, QUARN_MAKER_SITE "dvd-to-ipod/"},
    {"iPhone", "Quarn DVD to iPhone Converter", "/iPhone.xml", 303, 312, 321,
     QUARN_MAKER_SITE "dvd-to-iphone/"},
    {"PSP", "Quarn DVD to PSP Converter", "/PSP.xml", 304, 313, 322, QUARN_MAKER_SITE "dvd-to-psp/"},
    {"3GP", "Quarn DVD to 3GP Converter", "/3GP.xml", 305, 314, 323, QUARN_MAKER_SITE "dvd-to-3gp/"},
    {"Zune", "Quarn DVD to Zune Converter", "/Zune.xml", 306, 315, 324, QUARN_MAKER_SITE "dvd-to-zune/"},
    {"WMV", "Quarn DVD to WMV Converter", "/WMV.xml", 307, 316, 325, QUARN_MAKER_SITE "dvd-to-wmv/"},
    {"Pocket PC", "Quarn DVD to PPC Converter", "/PocketPC.xml", 308, 317, 326,
     QUARN_MAKER_SITE "dvd-to-pocketpc/"},
    {"FLV", "Quarn DVD to FLV Converter", "/FLV.xml", 309, 318, 327, QUARN_MAKER_SITE "dvd-to-flv/"},
}};

#undef QUARN_MAKER_SITE

int editionIndex = kBuildEditionIndex;

const EditionRow& CurrentEdition()
{
    // editionIndex is only ever assigned 0..8; clamp anyway so a bad assignment cannot read
    // outside the table.
    const int index = (editionIndex >= 0 && editionIndex < kEditionCount) ? editionIndex
                                                                           : kBuildEditionIndex;
    return kEditionRows[static_cast<std::size_t>(index)];
}

}  // namespace quarn
