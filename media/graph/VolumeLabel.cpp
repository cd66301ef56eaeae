/*
 * Takes one of two routes to the label, chosen by what the path is. A directory is matched by
 * device number to a block device that udev lists; anything else that exists is opened with
 * libdvdread. A failure on either route gives an empty string, so a caller cannot tell an
 * unreadable source from an unlabelled one.
 */
#include "media/graph/VolumeLabel.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

extern "C" {
#include <dvdread/dvd_reader.h>
}

namespace quarn {

namespace {

// udev writes unsafe bytes of a label as \xHH.
std::string DecodeUdevName(const std::string& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Testing i + 3 against the size keeps the whole escape inside the string: "My\x20Disc"
        // gives "My Disc", while a backslash without x and two hex digits is copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string FolderLabel(const std::string& folder, const std::string& byLabelDir)
{
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0) {
        return {};
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(byLabelDir, error)) {
        struct stat deviceStat {};
        // stat follows udev's symlinks to the device node, whose st_rdev equals the st_dev of
        // files on its mounted filesystem.
        if (::stat(entry.path().c_str(), &deviceStat) == 0 && S_ISBLK(deviceStat.st_mode) &&
            deviceStat.st_rdev == folderStat.st_dev) {
            return DecodeUdevName(entry.path().filename().string());
        }
    }
    return {};
}

void QuietLog(void*, dvd_logger_level_t, const char*, va_list) {}

std::string DiscLabel(const std::string& path)
{
    dvd_logger_cb logger{QuietLog};
    dvd_reader_t* dvd = DVDOpen2(nullptr, &logger, path.c_str());
    if (!dvd) {
        return {};
    }
    char label[128] = {};
    if (DVDUDFVolumeInfo(dvd, label, sizeof label, nullptr, 0) != 0 || label[0] == '\0') {
        // Clears what a failed UDF read may have left before the ISO 9660 attempt.
        std::memset(label, 0, sizeof label);
        if (DVDISOVolumeInfo(dvd, label, sizeof label, nullptr, 0) != 0) {
            label[0] = '\0';
        }
    }
    DVDClose(dvd);
    label[sizeof label - 1] = '\0';
    return label;
}

}  // namespace

std::string ReadVolumeLabel(const std::string& path, const std::string& byLabelDir)
{
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    if (type == std::filesystem::file_type::directory) {
        return FolderLabel(path, byLabelDir);
    }
    // libdvdread leaks when asked to open a path that is not there.
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none) {
        return {};
    }
    return DiscLabel(path);
}

}  // namespace quarn
