/*
 * Builds output file names from a disc's label or path and claims them on disk. A label is cleaned
 * byte by byte into a usable name, cut to leave room for title, number and extension, then tried
 * with rising numbers until a file can be created exclusively. The empty file left behind is the
 * reservation: the caller writes into that path later, and ReleaseIfEmpty() takes it away again if
 * nothing was written. Paths and taken numbers are handed out only on success, so a failed call
 * leaves the caller's variables untouched.
 */
#include "conversion/OutputNaming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QCoreApplication>

#include "base/Edition.h"
#include "base/WhiteSpace.h"
#include "media/graph/DvdDisc.h"
#include "media/graph/VolumeLabel.h"
#include "conversion/EditionPolicy.h"

namespace quarn {

namespace {

constexpr std::size_t kNameMaxBytes = 255;        // NAME_MAX of the usual filesystems
// PATH_MAX counts the terminating null byte, which std::string's size() does not, hence one less.
constexpr std::size_t kPathMaxBytes = PATH_MAX - 1;

// Looks a text up at run time; the context "OutputNaming" must match the one in the
// QT_TRANSLATE_NOOP marks, or the translation is not found.
std::string Tr(const char* text)
{
    return QCoreApplication::translate("OutputNaming", text).toStdString();
}

const char* kTooLong = QT_TRANSLATE_NOOP("OutputNaming", "输出文件的路径太长，请选择一个路径较短的输出文件夹。\n");

std::string FolderWithSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// A name is taken by creating its file, empty and exclusively, so two conversions (in this
// process or another) never choose the same one: the one that creates it has it.
enum class Claim { Reserved, Taken, Failed };

// O_EXCL makes the test for an existing file and its creation one step, so there is no gap in
// which another process could take the name. The file is closed at once; only its presence
// matters. error is filled for Failed alone: Taken just means the caller should try the next name.
Claim Reserve(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return Claim::Reserved;
    }
    // Anything there, a dangling link included, is somebody's.
    if (errno == EEXIST || errno == EISDIR || errno == ELOOP) return Claim::Taken;
    error = std::strerror(errno);
    return Claim::Failed;
}

OutputPathResult CannotCreate(const std::string& path, const std::string& error)
{
    return {false, Tr(QT_TRANSLATE_NOOP("OutputNaming", "无法创建输出文件:\n\n")) + path + "\n\n" + error};
}

// Both limits are in bytes, not characters, so a Chinese name reaches them after about a third as
// many characters. folder must already end in its separator, as the two sizes are simply added.
OutputPathResult CheckLength(const std::string& folder, const std::string& fileName)
{
    if (fileName.size() > kNameMaxBytes || folder.size() + fileName.size() > kPathMaxBytes) {
        return {false, Tr(kTooLong) + folder + fileName};
    }
    return {};
}

// Length of a valid UTF-8 sequence starting at text[i], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned int minimum = 0;
    unsigned int codePoint = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) { length = 2; minimum = 0x80; codePoint = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; minimum = 0x800; codePoint = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; minimum = 0x10000; codePoint = lead & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is invalid; testing this first keeps the loop
    // below from reading past the end.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values beyond Unicode. The bytes C0 AF, for example,
    // decode to 0x2F, a "/" in two bytes; that is below the two-byte minimum of 0x80, so the
    // result is 0.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string PspFileName(const std::string& videoCodec, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, videoCodec == "libxvid" ? "M4V%d.MP4" : "MAQ%d.MP4", number);
    return name;
}

}  // namespace

std::string CleanDiscName(std::string_view label)
{
    const std::string name(TrimWhiteSpace(label.empty() ? std::string_view("unknow") : label));

    std::string clean;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The diaeresis is a valid two-byte character that the set of ASCII characters below
        // cannot hold, so it is matched by its bytes and becomes a single "_".
        if (name.compare(i, 2, "\xC2\xA8") == 0) {  // U+00A8 DIAERESIS
            clean += '_';
            i += 2;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(name, i);
        // Looking up only the first byte is enough: the lead byte of a longer sequence is 0x80 or
        // above and never equals one of these ASCII characters.
        if (length == 0 || c < 0x20 || c == 0x7F ||
            std::string_view("?\\/*:<>|").find(static_cast<char>(c)) != std::string_view::npos) {
            clean += '_';
            // An invalid byte is skipped alone, so reading resumes at the very next byte: "a", FF,
            // "b" becomes "a_b". A forbidden character is skipped whole.
            i += length == 0 ? 1 : length;
            continue;
        }
        clean.append(name, i, length);
        i += length;
    }
    return clean;
}

std::string DiscNameFromPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path p = fs::path(path).lexically_normal();
    // After normalising, "/media/Film/" ends in an empty file name, so the parent is
    // "/media/Film". The root "/" has no relative path and stays as it is.
    if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();  // a trailing "/"
    // With an error code this does not throw; a path that cannot be examined is neither file nor
    // directory and ends in the empty name below.
    const fs::file_status status = fs::status(p, error);
    if (fs::is_regular_file(status)) return p.stem().string();
    if (!fs::is_directory(status)) return {};
    std::string name = p.filename().string();
    // For "/media/Film/VIDEO_TS" the folder above names the disc: "Film".
    if (IsVideoTsName(name)) name = p.parent_path().filename().string();
    return name == "/" ? std::string() : name;
}

std::string DiscNameOf(const std::string& path)
{
    std::string label = ReadVolumeLabel(path);
    // A blank label falls back to the path's name. If that is empty too, as for a device,
    // CleanDiscName() turns it into "unknow".
    if (TrimWhiteSpace(label).empty()) label = DiscNameFromPath(path);
    return CleanDiscName(label);
}

std::string BaseName(const std::string& discName, int title)
{
    char number[16];
    std::snprintf(number, sizeof number, "_Title%02d", title);
    // A disc named after a long folder leaves room in the file's name for the title, a "_N"
    // of a taken name and the extension; it is cut between characters.
    constexpr std::size_t kDiscNameMaxBytes = kNameMaxBytes - 40;
    // Adds whole characters while they fit into 255 - 40 = 215 bytes. With three-byte characters
    // 71 fit (213 bytes), as the 72nd would reach 216. An invalid byte counts as length 1, so the
    // loop always moves on.
    std::size_t keep = 0;
    while (keep < discName.size()) {
        const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(discName, keep));
        if (keep + length > kDiscNameMaxBytes) break;
        keep += length;
    }
    return discName.substr(0, keep) + number;
}

OutputPathResult ReserveOutputPath(const std::string& outputFolder, const std::string& baseName,
                                   std::string_view extension, std::string& path)
{
    const std::string folder = FolderWithSeparator(outputFolder);
    const std::string ext(extension);
    std::string fileName = baseName + "." + ext;
    // For "Film_Title01" and "mp4" the tries are Film_Title01.mp4, Film_Title01_2.mp4,
    // Film_Title01_3.mp4 and so on. The length is checked in each round because the number makes
    // the name longer.
    for (int n = 2;; ++n) {
        if (OutputPathResult check = CheckLength(folder, fileName); !check.ok) {
            return check;
        }
        std::string error;
        const Claim claim = Reserve(folder + fileName, error);
        if (claim == Claim::Reserved) break;
        if (claim == Claim::Failed) return CannotCreate(folder + fileName, error);
        fileName = baseName + "_" + std::to_string(n) + "." + ext;
    }
    path = folder + fileName;
    return {};
}

// A PSP movie never overwrites an earlier one, nor its thumbnail: the first number whose movie
// and thumbnail are both free is taken (both reserved). At the counter's end nothing wraps round.
OutputPathResult ReservePspPath(const std::string& outputFolder, const std::string& videoCodec, int first,
                                std::string& path, int& taken)
{
    const std::string folder = FolderWithSeparator(outputFolder);
    // Checked once with the counter's largest value, whose name is at least as long as that of any
    // number from zero up. The thumbnail needs no check of its own, since ".THM" is as long as
    // ".MP4".
    if (OutputPathResult check = CheckLength(folder, PspFileName(videoCodec, INT_MAX)); !check.ok) {
        return check;
    }
    int number = first;
    for (;;) {
        const std::string movie = folder + PspFileName(videoCodec, number);
        std::string error;
        const Claim claim = Reserve(movie, error);
        if (claim == Claim::Failed) return CannotCreate(movie, error);
        if (claim == Claim::Reserved) {
            // Both names are kept or neither. If MAQ5.MP4 is free but MAQ5.THM exists, the movie
            // file just created is removed again and number 6 is tried; otherwise an empty movie
            // would stay behind for each number passed over.
            const Claim thumbnail = Reserve(PspThumbnailPath(movie), error);
            if (thumbnail == Claim::Reserved) break;
            ::unlink(movie.c_str());
            if (thumbnail == Claim::Failed) return CannotCreate(PspThumbnailPath(movie), error);
        }
        // Tested before the increment, because overflowing a signed int is undefined.
        if (number == INT_MAX) {
            return {false, QCoreApplication::translate("OutputNaming", "PSP 文件编号已用到最大值 %1, 无法再为新的 PSP 电影命名。\n\n"
                                                                       "请在输出设置中把 PSP 文件编号改小。")
                               .arg(INT_MAX)
                               .toStdString()};
        }
        ++number;
    }
    taken = number;
    path = folder + PspFileName(videoCodec, number);
    return {};
}

std::string PspThumbnailPath(const std::string& movie)
{
    std::string thumbnail = movie;
    const size_t dot = thumbnail.rfind('.');
    const size_t slash = thumbnail.rfind('/');
    // Only a dot after the last slash starts an extension: "/a.b/film" becomes "/a.b/film.THM",
    // not "/a.THM".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) thumbnail.resize(dot);
    return thumbnail + ".THM";
}

void ReleaseIfEmpty(const std::string& path)
{
    // lstat() does not follow links, so a symbolic link is not a regular file here and stays,
    // whatever it points to. An empty path, as for a plan without thumbnail, is skipped.
    struct stat s {};
    if (!path.empty() && ::lstat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && s.st_size == 0) {
        ::unlink(path.c_str());
    }
}

std::string OutputFileNamePreview(const OutputSettingsRecord& s, int edition, int pspFileNumber,
                                  const std::string& baseName)
{
    // Nothing on disk is looked at, so the name finally reserved may carry a "_2" or a higher PSP
    // number than the one shown.
    if (WritesPspMovie(edition, s.format)) return PspFileName(s.videoCodec, pspFileNumber);
    if (s.format == "asf") return baseName + ".wmv";
    return baseName + "." + s.format;
}

std::string OutputCaption(int edition)
{
    // Indexed by edition number, so the order of the captions matters. An entry too many does not
    // compile, but a missing one would leave a null pointer at the end.
    static constexpr std::array<const char*, kEditionCount> kCaptions = {
        QT_TRANSLATE_NOOP("OutputNaming", "输出(mpeg-4 avi 视频)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(苹果 iPod 视频)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(苹果 iPhone 视频)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(索尼 PSP PS3 视频)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(手机 3gp 视频)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(微软 zune 视频)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(windows media video)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(pocket pc 视频)"),
        QT_TRANSLATE_NOOP("OutputNaming", "输出(youtube flv)"),
    };
    if (edition < 0 || edition >= kEditionCount) {
        return {};
    }
    return Tr(kCaptions[static_cast<std::size_t>(edition)]);
}

}  // namespace quarn
