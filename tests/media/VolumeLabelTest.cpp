/*
 * Checks the label read from a disc image and from a folder, whose device number selects a node in
 * a directory of labels. The folder cases pass a directory of their own, so the machine's real
 * disks don't affect the result.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "media/graph/VolumeLabel.h"
#include "tests/support/TestDiscs.h"

namespace quarn {
namespace {

TEST(VolumeLabelTest, IsoImageGivesItsDiscLabel)
{
    EXPECT_EQ(ReadVolumeLabel(test::DiscRoot() + "/menu-ntsc.iso"), "MENU_NTSC");
}

TEST(VolumeLabelTest, MissingOrUnreadableSourcesGiveNoLabel)
{
    QTemporaryDir dir;
    const std::string plain = dir.path().toStdString() + "/plain.iso";
    FILE* f = std::fopen(plain.c_str(), "w");
    std::fputs("not a disc", f);
    std::fclose(f);
    EXPECT_EQ(ReadVolumeLabel(plain), "");
    EXPECT_EQ(ReadVolumeLabel(dir.path().toStdString() + "/missing"), "");
    // The folder exists but the label directory does not: still an empty label, not an error.
    EXPECT_EQ(ReadVolumeLabel(dir.path().toStdString(), dir.path().toStdString() + "/none"), "");
}

TEST(VolumeLabelTest, FolderTakesTheLabelOfTheFilesystemHoldingIt)
{
    QTemporaryDir dir;
    const std::string byLabel = dir.path().toStdString() + "/by-label";
    std::filesystem::create_directory(byLabel);
    struct stat folder {};
    ASSERT_EQ(::stat(dir.path().toUtf8().constData(), &folder), 0);

    // udev's list: a device node named by its label, unsafe bytes as \xHH.
    const std::string other = byLabel + "/OTHER";
    // The name holds the four characters \x20, which must come back as one space.
    const std::string ours = byLabel + "/MY\\x20MOVIE";
    // The decoy differs only in its minor number, so matching the major alone could give OTHER.
    // Making block nodes needs privileges, hence the skip.
    if (::mknod(other.c_str(), S_IFBLK | 0600, makedev(major(folder.st_dev), minor(folder.st_dev) + 1)) != 0 ||
        ::mknod(ours.c_str(), S_IFBLK | 0600, folder.st_dev) != 0) {
        GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
    }
    EXPECT_EQ(ReadVolumeLabel(dir.path().toStdString(), byLabel), "MY MOVIE");
}

}  // namespace
}  // namespace quarn
