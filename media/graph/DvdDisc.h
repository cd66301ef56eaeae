#pragma once

// What a DVD's IFO files say, read once when a graph opens the disc: its titles with their
// lengths and chapters, each title set's stream attributes, and the start time of every cell
// of every program chain (for title-relative times). Read with libdvdread, from the main IFO
// or its backup.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "media/graph/DvdTypes.h"

namespace quarn {

struct DvdTitleFacts {
    int titleSet = 0;
    int titleInSet = 0;
    int pgcn = 0;  // its first program chain in its title set (0: none usable)
    int chapters = 0;
    int angles = 1;  // as the title table says
    int64_t duration90k = 0;
    bool pal = false;
    // The entry points at a program chain that is there: a damaged title table lists titles
    // in title sets that do not exist, or with thousands of chapters.
    bool usable = false;
    // The logical numbers of the streams the title carries (its program chain's control
    // entries), in order; a title set may declare more than one title uses.
    std::vector<int> audioStreams;
    std::vector<int> subpictureStreams;
    // The number the title's audio stream carries in its packets, by logical number (-1: absent).
    int audioPhysical[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Whether the packets at the title's start carry the declared audio stream, by logical number.
    bool audioCarried[8] = {};
    // The number the title's subpicture stream carries in its packets, by logical number (-1:
    // absent), for the title set's picture shape.
    int subpicturePhysical[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The subpictures' 16 colours (0x00YYCrCb) of its first program chain.
    uint32_t palette[16] = {};
    // The streams the title starts with: what its pre-commands set (SetSTN), else the first
    // sound stream and no subtitle (-1).
    int defaultAudio = 0;
    int defaultSubpicture = -1;
    // Where each chapter starts, in 90 kHz from the title's start (those of its first program
    // chain, in order).
    std::vector<int64_t> chapterStarts90k;

    bool HasAudio(int logical) const { return logical >= 0 && logical < 8 && audioPhysical[logical] >= 0; }
    bool CarriesAudio(int logical) const { return HasAudio(logical) && audioCarried[logical]; }
    bool HasSubpicture(int logical) const;
};

struct DvdTitleSetFacts {
    DVD_VideoAttributes video{};
    std::vector<DVD_AudioAttributes> audio;
    std::vector<DVD_SubpictureAttributes> subpictures;
    // Start of each cell, in 90 kHz from the start of its program chain: [pgcn][cellN - 1].
    std::map<int, std::vector<int64_t>> cellStarts90k;
    // Each cell's VOB and cell id (as its VOBUs carry them), (vob << 8) | cell: [pgcn][cellN - 1].
    std::map<int, std::vector<uint32_t>> cellIds;
    // Program chains whose programs and cells the navigator can play; a damaged one (a cell
    // marked as in a block of no kind, sectors out of order, programs naming no cell) makes
    // libdvdnav abort the process.
    std::map<int, bool> pgcSane;
    // How many of a program chain's cells, from its first, start inside the title VOBs: a cut
    // copy holds those, and the title ends where the next one would start.
    std::map<int, int> cellsOnDisc;
    // Each cell's sectors in the title VOBs, and whether it is an angle block's second or
    // later cell (which the navigator's positions leave out): [pgcn][cellN - 1].
    struct CellSectors {
        uint32_t first = 0;
        uint32_t last = 0;
        bool otherAngle = false;
    };
    std::map<int, std::vector<CellSectors>> cellSectors;
    // The start sector of every VOBU of the title VOBs, in order (the VOBU address map).
    std::vector<uint32_t> vobuStarts;
};

class DvdDisc {
public:
    // False when path holds no readable DVD-Video (no usable VIDEO_TS.IFO and backup).
    bool Open(const std::string& path);

    // Every entry of the title table (title numbers run over them), and those that are usable.
    int TitleCount() const { return static_cast<int>(titles_.size()); }
    int UsableTitleCount() const;
    // The usable title that plays longest (the first of equals); 0 when none is usable.
    int LongestUsableTitle() const;
    const DvdTitleFacts* Title(int title) const;          // from 1
    const DvdTitleSetFacts* TitleSet(int titleSet) const;  // from 1; 0 for the video manager
    int64_t CellStart90k(int titleSet, int pgcn, int cell) const;
    // The cell (from 1) of a program chain that a VOBU with these ids belongs to, the hint
    // when that one matches; 0 when none does.
    int CellOf(int titleSet, int pgcn, uint16_t vobId, uint8_t cellId, int hint) const;
    // False for a title set's program chain known to be damaged (see DvdTitleSetFacts::pgcSane).
    bool PgcSane(int titleSet, int pgcn) const;
    // See DvdTitleSetFacts::cellsOnDisc; INT32_MAX when unknown.
    int CellsOnDisc(int titleSet, int pgcn) const;
    // The VOBU that starts at sector in a program chain: where its packets end (one past its
    // last sector, inside its cell; 0 when no cell of the chain holds sector), and where the
    // VOBU after it lies as the navigator counts positions (blocks from the chain's start; -1
    // when the chain has none after it).
    struct VobuPlace {
        uint32_t end = 0;
        int64_t nextPosition = -1;
    };
    VobuPlace PlaceOfVobu(int titleSet, int pgcn, uint32_t sector) const;

    // Where a sector lies in a program chain: its cell (from 1; 0 when none holds it, the hint
    // first when it does) and its place as the navigator counts positions (blocks from the
    // chain's start, an angle block's later cells left out; -1 when none).
    struct SectorPlace {
        int cell = 0;
        int64_t position = -1;
    };
    SectorPlace PlaceOfSector(int titleSet, int pgcn, uint32_t sector, int hint) const;

    // Which kinds of pictures a title holds, from a sample of its VOBUs (every cell's first and
    // some between, read from the disc at path): film, stored with repeat-field flags (soft
    // pulldown, seen in the picture headers) or hard-telecined into fields (the 3:2 cadence of
    // combed pictures, seen in up to 16 of the other VOBUs decoded), and video (pictures of
    // their own frame period, interlaced or progressive). Reads a few megabytes and decodes a
    // few hundred pictures; nothing when the title or its VOBs cannot be read.
    struct PictureKinds {
        bool film = false;
        bool video = false;
    };
    PictureKinds PictureKindsOf(const std::string& path, int title) const;

    // The sector at a navigator's position (blocks from a program chain's start, every cell
    // counted, as the navigator reports its place); -1 when the chain has none there.
    int64_t SectorAtPosition(int titleSet, int pgcn, int64_t position) const;

private:
    std::vector<DvdTitleFacts> titles_;
    std::map<int, DvdTitleSetFacts> titleSets_;
};

// "VIDEO_TS" in any case: the folder of a DVD's files.
bool IsVideoTsName(std::string_view name);

// False for what the DVD libraries must not be given: a FIFO, socket or character device, or a
// DVD folder where one of the disc's files is not a plain file (a FIFO named like an IFO would
// block them for good, a folder named like a VOB fails them in odd ways).
bool IsSafeToOpen(const std::string& path);

// An IFO time (BCD, frame rate in the top bits of the frame byte) in 90 kHz units of the
// pictures' own clock: an NTSC second of 30 frames lasts 30 × 3003 ticks, as the frames do.
int64_t DvdTime90k(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frameByte);

}  // namespace quarn
