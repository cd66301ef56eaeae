#include "base/AppFolder.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace quarn {

std::string appFolder;

bool InitAppFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) {
        return false;
    }
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    if (::chdir(folder.c_str()) != 0) {
        return false;
    }
    appFolder = folder;
    return true;
}

std::string DataFolder()
{
    return appFolder + "dvd setting";
}

}  // namespace quarn
