#include "media/encoder/ContainerTable.h"

#include <array>

namespace quarn {

namespace {

using enum KeptSound;

// The device formats take one picture and one encoded sound track; what they would do with a
// kept stream is never asked (severalAudio false), so their sound columns say Encode.
constexpr std::array<ContainerRow, 13> kRows = {{
    //  name   muxer       ext    chap.  audio  subs   ac3   dts     mp2     lpcm    library
    {"mkv", "matroska", "mkv", true, true, true, Copy, Copy, Copy, Flac, true},
    {"mp4", "mp4", "mp4", true, true, true, Copy, Encode, Encode, Encode, false},
    {"avi", "avi", "avi", false, false, false, Encode, Encode, Encode, Encode, false},
    {"psp", "psp", "mp4", false, false, false, Encode, Encode, Encode, Encode, false},
    {"3gp", "3gp", "3gp", false, false, false, Encode, Encode, Encode, Encode, false},
    {"flv", "flv", "flv", false, false, false, Encode, Encode, Encode, Encode, false},
    {"asf", "asf", "wmv", false, false, false, Encode, Encode, Encode, Encode, false},
    {"wmv", "asf", "wmv", false, false, false, Encode, Encode, Encode, Encode, false},
    {"wma", "asf", "wma", false, false, false, Encode, Encode, Encode, Encode, false},
    {"m4a", "ipod", "m4a", false, false, false, Encode, Encode, Encode, Encode, false},
    {"aac", "adts", "aac", false, false, false, Encode, Encode, Encode, Encode, false},
    {"mpg", "mpeg", "mpg", false, false, false, Encode, Encode, Encode, Encode, false},
    {"amr", "amr", "amr", false, false, false, Encode, Encode, Encode, Encode, false},
}};

}  // namespace

std::span<const ContainerRow> Containers()
{
    return kRows;
}

const ContainerRow* ContainerNamed(std::string_view name)
{
    for (const ContainerRow& row : kRows) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

}  // namespace quarn
