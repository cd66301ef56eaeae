/*
 * Reads a DVD's structure through libdvdread and then answers questions about it from memory. Open
 * walks the disc's title table, gathers the facts of a title set when a title first names it, and
 * fills in the title from its first program chain. The facts are copied out before the libdvdread
 * handles close, so the lookups that follow use just titles_ and titleSets_ and must come after
 * Open. Titles, program chains and cells are numbered from 1 with 0 for "none", times count 90 kHz
 * ticks, and sectors count from the start of the title VOBs.
 */
#include "media/graph/DvdDisc.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdarg>
#include <filesystem>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

#include "base/Log.h"

namespace quarn {

namespace {

// The high four bits hold the tens and the low four the units, so 0x59 gives 5 * 10 + 9 = 59.
int FromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

// The first argument is the context pointer given to DVDOpen2, which Open passes as null, so there
// is nothing to read from it.
void ReadLog(void*, dvd_logger_level_t level, const char* format, va_list args)
{
    LogDvdLibrary(level, format, args);
}

// All bits set stands for no language here and becomes 0, so callers have one value to test for.
uint16_t Language(uint16_t code)
{
    return code == 0xffff ? 0 : code;
}

// The drc flag matters for the two MPEG formats alone. A format number not listed becomes Other,
// for which ReadCarriedAudio has no packet id, so such a stream keeps counting as carried.
DVD_AUDIO_FORMAT AudioFormat(int format, bool drc)
{
    switch (format) {
    case 0: return DVD_AudioFormat_AC3;
    case 2: return drc ? DVD_AudioFormat_MPEG1_DRC : DVD_AudioFormat_MPEG1;
    case 3: return drc ? DVD_AudioFormat_MPEG2_DRC : DVD_AudioFormat_MPEG2;
    case 4: return DVD_AudioFormat_LPCM;
    case 6: return DVD_AudioFormat_DTS;
    case 7: return DVD_AudioFormat_SDDS;
    default: return DVD_AudioFormat_Other;
    }
}

// Whether the navigator can play a program chain: every program starts at a cell that is there,
// in order; every cell's sectors lie in order, and its block mode and type fit (a cell in a block
// must be an angle block's).
bool PgcSane(const pgc_t& pgc)
{
    // A chain without cells is fine as long as it has no programs either. Returning here also
    // keeps its tables, which may be null, from being read.
    if (pgc.nr_of_cells == 0) return pgc.nr_of_programs == 0;
    if (!pgc.cell_playback || !pgc.cell_position) return false;
    if (pgc.nr_of_programs > 0) {
        if (!pgc.program_map) return false;
        int previous = 0;
        for (int p = 0; p < pgc.nr_of_programs; ++p) {
            const int cell = pgc.program_map[p];
            // Cell numbers in the program map count from 1 and must rise strictly: 1, 3, 4 passes,
            // while 1, 3, 3 fails. ReadChapterStarts later uses the same map to index cells.
            if (cell < 1 || cell > pgc.nr_of_cells || cell <= previous) return false;
            previous = cell;
        }
    }
    for (int c = 0; c < pgc.nr_of_cells; ++c) {
        const cell_playback_t& cell = pgc.cell_playback[c];
        if (cell.block_mode == 0 ? cell.block_type != 0 : cell.block_type != 1) return false;
        if (cell.first_sector > cell.last_vobu_start_sector || cell.last_vobu_start_sector > cell.last_sector) return false;
    }
    return true;
}

// A chain that is not listed gives INT32_MAX, so a caller comparing a cell number with the result
// sees no cell as cut off.
int CellsOnDiscOf(const DvdTitleSetFacts& set, int pgcn)
{
    const auto it = set.cellsOnDisc.find(pgcn);
    return it == set.cellsOnDisc.end() ? INT32_MAX : it->second;
}

// The leading cells of a program chain that start inside the title VOBs (vobBlocks, 0: unknown):
// a cut copy holds those; the cells after them are not on the disc.
int CellsOnDisc(const pgc_t& pgc, uint32_t vobBlocks)
{
    // Counting stops at the first cell that starts past the end. With 1000 blocks and cells
    // starting at 0, 400 and 1200 the result is 2. Just the start is compared, so the last cell
    // counted may itself be incomplete.
    int cells = 0;
    while (cells < pgc.nr_of_cells && pgc.cell_playback &&
           (vobBlocks == 0 || pgc.cell_playback[cells].first_sector < vobBlocks)) {
        ++cells;
    }
    return cells;
}

// Copies what the later lookups need out of the handle, because the caller closes it soon after.
// Without the attribute table the facts come back empty, and Open stores them like that. vobBlocks
// is the size of the title VOBs, or 0 when unknown, and serves to count the cells present.
DvdTitleSetFacts ReadTitleSet(ifo_handle_t* ifo, uint32_t vobBlocks)
{
    DvdTitleSetFacts facts;
    const vtsi_mat_t* mat = ifo->vtsi_mat;
    if (!mat) return facts;
    const video_attr_t& v = mat->vts_video_attr;
    const bool pal = v.video_format == 1;
    static const int widths[] = {720, 704, 352, 352};
    facts.video.ulFrameRate = pal ? 25 : 30;
    facts.video.ulSourceResolutionX = static_cast<uint32_t>(widths[v.picture_size]);
    // Picture size 3 has half the lines as well as the narrow width: 352x288 for PAL and 352x240
    // for NTSC.
    facts.video.ulSourceResolutionY = (pal ? 576u : 480u) / (v.picture_size == 3 ? 2u : 1u);
    facts.video.ulAspectX = v.display_aspect_ratio == 3 ? 16 : 4;
    facts.video.ulAspectY = v.display_aspect_ratio == 3 ? 9 : 3;
    for (int a = 0; a < mat->nr_of_vts_audio_streams && a < 8; ++a) {
        const audio_attr_t& attr = mat->vts_audio_attr[a];
        static const uint8_t quantization[] = {16, 20, 24, 0};
        facts.audio.push_back({AudioFormat(attr.audio_format, attr.quantization == 1),
                               attr.sample_frequency == 1 ? 96000u : 48000u,
                               quantization[attr.quantization], static_cast<uint8_t>(attr.channels + 1),
                               Language(attr.lang_code), true, attr.code_extension});
    }
    for (int s = 0; s < mat->nr_of_vts_subp_streams && s < 32; ++s) {
        const subp_attr_t& attr = mat->vts_subp_attr[s];
        facts.subpictures.push_back({Language(attr.lang_code), attr.code_extension == 9, attr.code_extension});
    }
    if (ifo->vts_pgcit) {
        // The maps are keyed by program chain number, which is the table index plus 1. A null
        // chain still gets entries: empty lists, not sane and no cells on disc, so lookups can
        // tell it from a number the table does not have.
        for (int p = 0; p < ifo->vts_pgcit->nr_of_pgci_srp; ++p) {
            const pgc_t* pgc = ifo->vts_pgcit->pgci_srp[p].pgc;
            std::vector<int64_t> starts;
            std::vector<uint32_t> ids;
            std::vector<DvdTitleSetFacts::CellSectors> sectors;
            int64_t at = 0;
            for (int c = 0; pgc && pgc->cell_playback && c < pgc->nr_of_cells; ++c) {
                // The start is stored before the cell's own time is added. Two PAL cells, the
                // first 10 s long, start at 0 and 900000.
                starts.push_back(at);
                const cell_playback_t& cell = pgc->cell_playback[c];
                // In an angle block, the cell with block mode 1 is the first and stands for the
                // block; the others are marked so that PlaceOfVobu and PlaceOfSector pass over
                // them without counting their sectors.
                sectors.push_back({cell.first_sector, cell.last_sector, cell.block_type == 1 && cell.block_mode != 1});
                if (pgc->cell_position) {
                    // VOB id and cell id share one number, the cell id in the low 8 bits. CellOf
                    // builds its search key in the same way, so the two must change together.
                    ids.push_back((static_cast<uint32_t>(pgc->cell_position[c].vob_id_nr) << 8) |
                                  pgc->cell_position[c].cell_nr);
                }
                const dvd_time_t& t = pgc->cell_playback[c].playback_time;
                at += DvdTime90k(t.hour, t.minute, t.second, t.frame_u);
            }
            facts.cellStarts90k[p + 1] = std::move(starts);
            facts.pgcSane[p + 1] = pgc && PgcSane(*pgc);
            facts.cellsOnDisc[p + 1] = pgc ? CellsOnDisc(*pgc, vobBlocks) : 0;
            facts.cellIds[p + 1] = std::move(ids);
            facts.cellSectors[p + 1] = std::move(sectors);
        }
    }
    if (const vobu_admap_t* map = ifo->vts_vobu_admap; map && map->vobu_start_sectors && map->last_byte >= 4) {
        // last_byte is the offset of the table's final byte, counted from a 4-byte header, and
        // each entry takes 4 bytes. A last_byte of 11 gives (11 + 1 - 4) / 4 = 2 entries.
        const size_t count = (map->last_byte + 1 - 4) / 4;
        facts.vobuStarts.assign(map->vobu_start_sectors, map->vobu_start_sectors + count);
        // PlaceOfVobu does a binary search in this list, which needs it sorted. An unsorted table
        // is dropped whole, and the lookup then falls back to the ends of cells.
        if (!std::is_sorted(facts.vobuStarts.begin(), facts.vobuStarts.end())) facts.vobuStarts.clear();
    }
    return facts;
}

// The streams a title's program chain marks present, of those its title set declares.
void ReadTitleStreams(const pgc_t& pgc, const DvdTitleSetFacts& set, DvdTitleFacts& facts)
{
    for (int a = 0; a < 8 && a < static_cast<int>(set.audio.size()); ++a) {
        if (pgc.audio_control[a] & 0x8000) {
            // Bits 8 to 10 hold the number the stream has in the packets, which can differ from
            // its logical number a. A control word of 0x8200 means present, carried as number 2.
            facts.audioPhysical[a] = (pgc.audio_control[a] >> 8) & 7;
            facts.audioStreams.push_back(a);
        }
    }
    // Subpictures are numbered by the picture's shape: 4:3 pictures' streams, else wide ones'.
    const bool wide = set.video.ulAspectX == 16;
    for (int s = 0; s < 32 && s < static_cast<int>(set.subpictures.size()); ++s) {
        if (pgc.subp_control[s] & 0x80000000u) {
            facts.subpictureStreams.push_back(s);
            facts.subpicturePhysical[s] = static_cast<int>((pgc.subp_control[s] >> (wide ? 16 : 24)) & 0x1f);
        }
    }
    for (int c = 0; c < 16; ++c) facts.palette[c] = pgc.palette[c];
    // The first present stream is the starting choice. The commands read below may replace it, so
    // this has to come first.
    if (!facts.audioStreams.empty()) facts.defaultAudio = facts.audioStreams.front();
    // SetSTN with immediate numbers: 0x51, then the sound stream and the subpicture stream,
    // each with its "set" bit (0x80); the subpicture's 0x40 shows it.
    for (int c = 0; pgc.command_tbl && pgc.command_tbl->pre_cmds && c < pgc.command_tbl->nr_of_pre; ++c) {
        const uint8_t* command = pgc.command_tbl->pre_cmds[c].bytes;
        if (command[0] != 0x51) continue;
        // A later command overrides an earlier one. For the subpicture byte, 0xC2 selects stream 2
        // and shows it, whereas 0x82 sets the stream without showing it and so yields -1.
        if (command[3] & 0x80) facts.defaultAudio = command[3] & 0x07;
        if (command[4] & 0x80) facts.defaultSubpicture = (command[4] & 0x40) ? command[4] & 0x1f : -1;
    }
}

// Which of the title's declared audio streams its first packets carry (read from the start of
// its first cell on, up to about a second of a full-rate title, as far as needed to meet them
// all). A stream the data does not carry there counts as absent while another one is carried;
// a start without sound (a silent lead-in) or unreadable data leaves all present.
// Where each chapter starts in its title: its program's first cell in the title's first program
// chain. Chapters in a later program chain (rare) are left out, as the title's length leaves
// out that chain.
void ReadChapterStarts(const ttu_t& ttu, int chapters, const pgc_t& pgc, const DvdTitleSetFacts& set,
                       DvdTitleFacts& facts)
{
    // Reads the first entry unchecked, so the caller must have made sure the title has at least
    // one chapter and that the chapters asked for do not exceed the table.
    const int pgcn = ttu.ptt[0].pgcn;
    const auto starts = set.cellStarts90k.find(pgcn);
    if (starts == set.cellStarts90k.end() || !pgc.program_map) return;
    for (int c = 0; c < chapters; ++c) {
        const ptt_info_t& ptt = ttu.ptt[c];
        // Stopping instead of skipping keeps the list aligned: entry n is chapter n + 1. The list
        // may thus be shorter than the title's chapter count, and readers must check its size.
        if (ptt.pgcn != pgcn || ptt.pgn < 1 || ptt.pgn > pgc.nr_of_programs) break;
        const int cell = pgc.program_map[ptt.pgn - 1];
        if (cell < 1 || cell > static_cast<int>(starts->second.size())) break;
        facts.chapterStarts90k.push_back(starts->second[static_cast<size_t>(cell - 1)]);
    }
}

// Needs audioStreams and audioPhysical, so ReadTitleStreams has to run first. All present streams
// start out as carried, and each early return leaves them so; a stream is marked absent after the
// packets have been looked at.
void ReadCarriedAudio(dvd_reader_t* dvd, int titleSet, const pgc_t& pgc, const DvdTitleSetFacts& set,
                      DvdTitleFacts& facts)
{
    for (int a : facts.audioStreams) facts.audioCarried[a] = true;
    if (facts.audioStreams.empty() || !pgc.cell_playback || pgc.nr_of_cells < 1) return;
    dvd_file_t* file = DVDOpenFile(dvd, titleSet, DVD_READ_TITLE_VOBS);
    if (!file) return;
    // The title's first megabyte; when none of its streams shows there, up to 16 MB more, so a
    // short title without any sound is read whole and said to have none.
    constexpr int kSectors = 512;
    constexpr int kSilentSectors = 8192;
    constexpr int kChunk = 32;
    const cell_playback_t& cell = pgc.cell_playback[0];
    uint32_t end = cell.last_sector;
    // The cells need not lie in rising order, so the highest last sector of them all is taken as
    // the title's end.
    for (int c = 1; c < pgc.nr_of_cells; ++c) end = std::max(end, pgc.cell_playback[c].last_sector);
    uint32_t last = std::min<uint32_t>(end, cell.first_sector + kSectors - 1);
    // Packets seen, by the id that would carry each stream: MPEG 0xC0+n, AC-3 0x80+n, DTS
    // 0x88+n, LPCM 0xA0+n.
    bool seen[256] = {};
    std::vector<unsigned char> buffer(static_cast<size_t>(kChunk) * DVD_VIDEO_LB_LEN);
    bool read = false;
    // Turns a logical stream into the id its packets would bear. AC-3 with physical number 2 gives
    // 0x82. The -1 means the format has no known id, and it must be tested before it is used as an
    // index into seen.
    auto idOf = [&](int logical) {
        const int n = facts.audioPhysical[logical];
        switch (set.audio[static_cast<size_t>(logical)].AudioFormat) {
        case DVD_AudioFormat_AC3: return 0x80 + n;
        case DVD_AudioFormat_DTS: return 0x88 + n;
        case DVD_AudioFormat_LPCM: return 0xA0 + n;
        case DVD_AudioFormat_MPEG1:
        case DVD_AudioFormat_MPEG1_DRC:
        case DVD_AudioFormat_MPEG2:
        case DVD_AudioFormat_MPEG2_DRC: return 0xC0 + n;
        default: return -1;
        }
    };
    auto allSeen = [&] {
        for (int a : facts.audioStreams) {
            const int id = idOf(a);
            if (id >= 0 && !seen[id]) return false;
        }
        return true;
    };
    auto anySeen = [&] {
        for (int a : facts.audioStreams) {
            if (idOf(a) >= 0 && seen[idOf(a)]) return true;
        }
        return false;
    };
    bool readToLast = true;
    // Stops as soon as each stream with a known id has been met, so a usual title costs few reads.
    // If no stream has a known id, nothing is read at all and the streams remain marked as
    // carried.
    for (uint32_t sector = cell.first_sector; sector <= last && !allSeen(); sector += kChunk) {
        const int count = static_cast<int>(std::min<uint32_t>(kChunk, last - sector + 1));
        if (DVDReadBlocks(file, static_cast<int>(sector), static_cast<size_t>(count), buffer.data()) != count) {
            readToLast = false;
            break;
        }
        read = true;
        // The window is widened when its last chunk comes up and no stream has been met in the
        // chunks before. Since the loop tests last again on each turn, raising it here is enough
        // to go on reading.
        if (sector + kChunk > last && !anySeen()) last = std::min<uint32_t>(end, cell.first_sector + kSilentSectors - 1);
        for (int b = 0; b < count; ++b) {
            const unsigned char* pack = buffer.data() + static_cast<size_t>(b) * DVD_VIDEO_LB_LEN;
            // Each sector of a DVD holds one pack, opened by the start code 00 00 01 BA. Sectors
            // without it are passed over.
            if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) continue;
            // The pack header is 14 bytes long plus the stuffing bytes counted in the low three
            // bits of its last byte.
            int pos = 14 + (pack[13] & 7);
            while (pos + 9 <= DVD_VIDEO_LB_LEN && pack[pos] == 0 && pack[pos + 1] == 0 && pack[pos + 2] == 1) {
                const int id = pack[pos + 3];
                // The length field counts the bytes after itself, hence the 6 for start code and
                // length. The step is therefore at least 6, so the walk ends even when the length
                // is zero.
                const int next = pos + 6 + ((pack[pos + 4] << 8) | pack[pos + 5]);
                if (id >= 0xC0 && id <= 0xC7) seen[id] = true;
                if (id == 0xBD) {
                    // Private stream 1 carries the sounds that are not MPEG. The first payload
                    // byte, after the 9 fixed header bytes and the variable part whose length is
                    // at offset 8, tells which one.
                    const int payload = pos + 9 + pack[pos + 8];
                    if (payload < DVD_VIDEO_LB_LEN && payload < next) seen[pack[payload]] = true;
                }
                pos = next;
            }
        }
    }
    DVDCloseFile(file);
    // Nothing seen of any stream is a sign of sound that starts late, unless the whole title
    // was read.
    if (!read || (!anySeen() && !(readToLast && last == end))) return;
    for (int a : facts.audioStreams) {
        const int id = idOf(a);
        facts.audioCarried[a] = id < 0 || seen[id];
    }
}

}  // namespace

int64_t DvdTime90k(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frameByte)
{
    // For NTSC, 10 s and 5 frames make (10 * 30 + 5) * 3003 = 915915 ticks. The same time in PAL
    // is 10 * 90000 + 5 * 3600 = 918000.
    const int64_t seconds = FromBcd(hour) * 3600LL + FromBcd(minute) * 60 + FromBcd(second);
    // The top two bits of the byte give the frame rate and must be masked off before the BCD
    // digits are read.
    const int frames = FromBcd(frameByte & 0x3f);
    const bool pal = (frameByte >> 6) == 1;
    // NTSC times count 30 frames a second, each of 1001/30000 s.
    return pal ? seconds * 90000 + frames * 3600LL : (seconds * 30 + frames) * 3003LL;
}

bool DvdTitleFacts::HasSubpicture(int logical) const
{
    for (int s : subpictureStreams) if (s == logical) return true;
    return false;
}

static std::string Upper(std::string_view text)
{
    std::string upper(text);
    // toupper is undefined for negative values other than EOF, and char may be signed, so the cast
    // to unsigned char is needed for bytes above 0x7f.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsVideoTsName(std::string_view name)
{
    return Upper(name) == "VIDEO_TS";
}

// Accepts a disc image, a block device, or a folder in which the disc files found are regular
// files once links are followed. Something like a named pipe called VTS_01_1.VOB makes the answer
// false, since opening a pipe can block.
bool IsSafeToOpen(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return false;
    if (fs::is_regular_file(status) || fs::is_block_file(status)) return true;
    if (!fs::is_directory(status)) return false;
    // The folder itself may be VIDEO_TS, or hold it.
    std::vector<fs::path> folders{path};
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (IsVideoTsName(entry.path().filename().string())) folders.push_back(entry.path());
    }
    for (const fs::path& folder : folders) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            const std::string name = Upper(entry.path().filename().string());
            const bool discFile = name.size() > 4 && (name.ends_with(".IFO") || name.ends_with(".BUP") ||
                                                     name.ends_with(".VOB"));
            if (discFile && !fs::is_regular_file(entry.status(error))) return false;
        }
    }
    return true;
}

bool DvdDisc::Open(const std::string& path)
{
    titles_.clear();
    titleSets_.clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return false;  // libdvdread leaks on a missing path
    if (!IsSafeToOpen(path)) return false;
    // The callback struct is on the stack, which works because the reader is closed before this
    // function returns.
    dvd_logger_cb logger{ReadLog};
    dvd_reader_t* dvd = DVDOpen2(nullptr, &logger, path.c_str());
    if (!dvd) return false;
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    if (!vmg || !vmg->tt_srpt) {
        if (vmg) ifoClose(vmg);
        DVDClose(dvd);
        return false;
    }
    for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
        const title_info_t& info = vmg->tt_srpt->title[t];
        DvdTitleFacts facts;
        facts.titleSet = info.title_set_nr;
        facts.titleInSet = info.vts_ttn;
        facts.chapters = info.nr_of_ptts;
        facts.angles = info.nr_of_angles > 0 ? info.nr_of_angles : 1;
        // An entry that names a title set the disc does not have is damage, not a title.
        const bool inRange = info.title_set_nr >= 1 && vmg->vmgi_mat &&
                             info.title_set_nr <= vmg->vmgi_mat->vmg_nr_of_title_sets;
        if (ifo_handle_t* vts = inRange ? ifoOpen(dvd, info.title_set_nr) : nullptr) {
            if (titleSets_.find(info.title_set_nr) == titleSets_.end()) {
                uint32_t vobBlocks = 0;
                if (dvd_file_t* vobs = DVDOpenFile(dvd, info.title_set_nr, DVD_READ_TITLE_VOBS)) {
                    const ssize_t blocks = DVDFileSize(vobs);
                    // A failed size query becomes 0, which CellsOnDisc takes as unknown and so
                    // counts all cells as present.
                    vobBlocks = blocks > 0 ? static_cast<uint32_t>(blocks) : 0;
                    DVDCloseFile(vobs);
                }
                titleSets_[info.title_set_nr] = ReadTitleSet(vts, vobBlocks);
            }
            // The title's length: its first program chain's playback time. A title whose
            // numbers point outside its title set stays without length and is unusable.
            if (vts->vts_ptt_srpt && info.vts_ttn >= 1 && info.vts_ttn <= vts->vts_ptt_srpt->nr_of_srpts) {
                const ttu_t& ttu = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
                if (ttu.nr_of_ptts > 0 && vts->vts_pgcit && ttu.ptt[0].pgcn >= 1 &&
                    ttu.ptt[0].pgcn <= vts->vts_pgcit->nr_of_pgci_srp) {
                    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[ttu.ptt[0].pgcn - 1].pgc;
                    const DvdTitleSetFacts& set = titleSets_[info.title_set_nr];
                    const auto sane = set.pgcSane.find(ttu.ptt[0].pgcn);
                    const int pgcn = ttu.ptt[0].pgcn;
                    // Usable requires that the chapter count stays within the table, that the
                    // chain passed PgcSane, and that a chain with cells has at least one on the
                    // disc. These checks are what lets the readers below index the tables.
                    if (pgc && info.nr_of_ptts >= 1 && info.nr_of_ptts <= ttu.nr_of_ptts &&
                        (sane == set.pgcSane.end() || sane->second) && (pgc->nr_of_cells == 0 || CellsOnDiscOf(set, pgcn) > 0)) {
                        facts.usable = true;
                        facts.pgcn = pgcn;
                        const dvd_time_t& time = pgc->playback_time;
                        facts.duration90k = DvdTime90k(time.hour, time.minute, time.second, time.frame_u);
                        facts.pal = (time.frame_u >> 6) == 1;
                        // The order matters: the carried-audio pass needs the streams found here.
                        // All three readers use the chain in place, so they must finish before vts
                        // is closed.
                        ReadTitleStreams(*pgc, titleSets_[info.title_set_nr], facts);
                        ReadCarriedAudio(dvd, info.title_set_nr, *pgc, titleSets_[info.title_set_nr], facts);
                        ReadChapterStarts(ttu, info.nr_of_ptts, *pgc, set, facts);
                    }
                }
            }
            ifoClose(vts);
        }
        // Unusable titles are stored too, so that the index plus 1 stays equal to the disc's title
        // number.
        titles_.push_back(facts);
    }
    ifoClose(vmg);
    DVDClose(dvd);
    return true;
}

int DvdDisc::UsableTitleCount() const
{
    int count = 0;
    for (const DvdTitleFacts& t : titles_) count += t.usable;
    return count;
}

const DvdTitleFacts* DvdDisc::Title(int title) const
{
    if (title < 1 || title > TitleCount()) return nullptr;
    return &titles_[static_cast<size_t>(title - 1)];
}

const DvdTitleSetFacts* DvdDisc::TitleSet(int titleSet) const
{
    const auto it = titleSets_.find(titleSet);
    return it == titleSets_.end() ? nullptr : &it->second;
}

int DvdDisc::LongestUsableTitle() const
{
    int longest = 0;
    for (int t = 1; t <= TitleCount(); ++t) {
        // Title cannot return null within this range. The strict comparison gives the lower number
        // to titles of equal length, and 0 comes back when none is usable.
        if (Title(t)->usable && (longest == 0 || Title(t)->duration90k > Title(longest)->duration90k)) longest = t;
    }
    return longest;
}

// Returns 0 for anything unknown, which is also the start of a chain's first cell, so the result
// alone does not show that a lookup failed.
int64_t DvdDisc::CellStart90k(int titleSet, int pgcn, int cell) const
{
    const DvdTitleSetFacts* set = TitleSet(titleSet);
    if (!set) return 0;
    const auto it = set->cellStarts90k.find(pgcn);
    if (it == set->cellStarts90k.end() || cell < 1 || cell > static_cast<int>(it->second.size())) return 0;
    return it->second[static_cast<size_t>(cell - 1)];
}

int DvdDisc::CellsOnDisc(int titleSet, int pgcn) const
{
    const DvdTitleSetFacts* set = TitleSet(titleSet);
    return set ? CellsOnDiscOf(*set, pgcn) : INT32_MAX;
}

// A title set or chain without facts counts as sane; false is returned just for a chain that was
// examined and failed, or was null.
bool DvdDisc::PgcSane(int titleSet, int pgcn) const
{
    const DvdTitleSetFacts* set = TitleSet(titleSet);
    if (!set) return true;
    const auto it = set->pgcSane.find(pgcn);
    return it == set->pgcSane.end() || it->second;
}

// Finds where the VOBU holding the sector ends and where the next one starts, as a sector count
// along the chain. With cells 0-99 and 300-399 and VOBUs at 0, 50 and 300, sector 60 gives end 100
// and nextPosition 100, because the second cell follows directly on the first cell's 100 sectors.
DvdDisc::VobuPlace DvdDisc::PlaceOfVobu(int titleSet, int pgcn, uint32_t sector) const
{
    VobuPlace place;
    const DvdTitleSetFacts* set = TitleSet(titleSet);
    if (!set) return place;
    const auto cells = set->cellSectors.find(pgcn);
    if (cells == set->cellSectors.end()) return place;
    // upper_bound finds the first VOBU that starts after the sector, so a sector that is itself a
    // VOBU start gets the following one.
    const auto next = std::upper_bound(set->vobuStarts.begin(), set->vobuStarts.end(), sector);
    int64_t position = 0;
    for (const DvdTitleSetFacts::CellSectors& cell : cells->second) {
        if (cell.otherAngle) continue;
        if (place.end == 0 && sector >= cell.first && sector <= cell.last) {
            // The VOBU is also cut at the cell's end, because the next listed start may lie far
            // beyond it in another cell.
            place.end = next == set->vobuStarts.end() ? cell.last + 1 : std::min(*next, cell.last + 1);
        }
        if (place.end != 0 && next != set->vobuStarts.end()) {
            // The next VOBU in this cell, or a later cell's start.
            const uint32_t target = std::max(*next, cell.first);
            if (target <= cell.last && target >= place.end) {
                place.nextPosition = position + (target - cell.first);
                return place;
            }
        }
        position += static_cast<int64_t>(cell.last) - cell.first + 1;
    }
    return place;
}

// The same sectors may belong to several cells of a chain. The first match is kept unless the
// hinted cell matches as well: for a sector in cells 2 and 5, hint 5 gives cell 5 and any other
// hint gives cell 2.
DvdDisc::SectorPlace DvdDisc::PlaceOfSector(int titleSet, int pgcn, uint32_t sector, int hint) const
{
    SectorPlace place;
    const DvdTitleSetFacts* set = TitleSet(titleSet);
    if (!set) return place;
    const auto cells = set->cellSectors.find(pgcn);
    if (cells == set->cellSectors.end()) return place;
    int64_t position = 0;
    for (size_t c = 0; c < cells->second.size(); ++c) {
        const DvdTitleSetFacts::CellSectors& cell = cells->second[c];
        if (cell.otherAngle) continue;
        if (sector >= cell.first && sector <= cell.last && (place.cell == 0 || static_cast<int>(c) + 1 == hint)) {
            place.cell = static_cast<int>(c) + 1;
            place.position = position + (sector - cell.first);
        }
        position += int64_t{cell.last} - cell.first + 1;
    }
    return place;
}

int64_t DvdDisc::SectorAtPosition(int titleSet, int pgcn, int64_t position) const
{
    const DvdTitleSetFacts* set = TitleSet(titleSet);
    if (!set || position < 0) return -1;
    const auto cells = set->cellSectors.find(pgcn);
    if (cells == set->cellSectors.end()) return -1;
    for (const DvdTitleSetFacts::CellSectors& cell : cells->second) {
        // A cell with its ends reversed would have a length of zero or less and spoil the
        // subtraction below, so the search gives up.
        if (cell.last < cell.first) return -1;
        const int64_t length = int64_t{cell.last} - cell.first + 1;
        // With cells 100-109 and 200-209, position 12 is past the first cell's 10 sectors; the 2
        // left over give sector 202.
        if (position < length) return cell.first + position;
        position -= length;
    }
    return -1;
}

int DvdDisc::CellOf(int titleSet, int pgcn, uint16_t vobId, uint8_t cellId, int hint) const
{
    const DvdTitleSetFacts* set = TitleSet(titleSet);
    if (!set) return 0;
    const auto it = set->cellIds.find(pgcn);
    if (it == set->cellIds.end()) return 0;
    const uint32_t id = (static_cast<uint32_t>(vobId) << 8) | cellId;
    const std::vector<uint32_t>& ids = it->second;
    // A chain can play the same VOB and cell id more than once, so the hinted cell is tried first
    // and the search from the front serves as the fallback. VOB 2, cell 3 is looked up as 0x203.
    if (hint >= 1 && hint <= static_cast<int>(ids.size()) && ids[static_cast<size_t>(hint - 1)] == id) return hint;
    for (size_t c = 0; c < ids.size(); ++c) {
        if (ids[c] == id) return static_cast<int>(c) + 1;
    }
    return 0;
}

}  // namespace quarn
