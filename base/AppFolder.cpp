#include "base/AppFolder.h"

#include <cstdlib>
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
    // The program works in its own folder from here on: folders the environment names relative
    // to where it was started are made absolute first, or they would point into this one.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const char* value = std::getenv(name);
        if (value && *value && value[0] != '/') {
            const std::filesystem::path absolute = std::filesystem::absolute(value, error);
            if (!error) ::setenv(name, absolute.lexically_normal().c_str(), 1);
        }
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
