#pragma once

// Every container the program writes, in one table: the muxer it is written with, the file's
// extension and what it takes beside one picture and one sound track. The editions' policy, the
// output plan, the job's stream choice and the encoder all read this table, so a container that
// takes one more kind of stream is one row changed.

#include <span>
#include <string_view>

namespace quarn {

// What becomes of a DVD sound stream kept in a container.
enum class KeptSound {
    Copy,    // its frames copied bit for bit
    Flac,    // decoded and written losslessly as FLAC
    Encode,  // encoded with the profile's codec
};

struct ContainerRow {
    std::string_view name;       // the profiles' format name
    std::string_view muxer;      // FFmpeg's muxer ("": told by the file's extension)
    std::string_view extension;  // of the file, without the dot
    bool chapters;               // chapter marks and their names
    bool severalAudio;           // more than one sound track
    bool softSubtitles;          // DVD subtitles as tracks of their own (VobSub)
    KeptSound ac3, dts, mp2, lpcm;  // what a kept sound track of each DVD format becomes
    // Files for media libraries: written as this container, named by its extension, in every
    // edition; a profile of it keeps every track of the title unless told otherwise.
    bool libraryFiles;
};

std::span<const ContainerRow> Containers();

// The row of a profile's format name; nullptr when the table has none.
const ContainerRow* ContainerNamed(std::string_view name);

}  // namespace quarn
