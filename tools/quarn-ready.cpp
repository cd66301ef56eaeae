// Prints what this build is ready to do: its edition, the default output settings and the
// encoder options they give for a DVD title, in each aspect mode.

#include <cstdio>
#include <string>
#include <vector>

#include "base/AppFolder.h"
#include "base/Edition.h"
#include "conversion/OutputPlan.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"

namespace {

// Collects rows in memory in place of a list on screen, so that main can walk them after
// FillProfileList returns. Selection calls do nothing, and SelectedRow answers -1 whatever was
// selected.
struct PrintList : quarn::IListControl {
    void Clear() override { rows.clear(); }
    void AddRow(const std::string& text) override { rows.push_back(text); }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    void Select(int) override {}
    int SelectedRow() const override { return -1; }
    void SetEnabled(bool) override {}
    std::vector<std::string> rows;
};

}  // namespace

int main()
{
    using namespace quarn;
    const EditionRow& edition = CurrentEdition();
    std::printf("Edition %d: %s\n", editionIndex, std::string(edition.productName).c_str());
    std::printf("  icon %d, skin %d, idle picture %d\n", edition.iconId, edition.skinBitmapId,
                edition.idleBitmapId);

    InitAppFolder();
    // Set before LoadCatalogue runs; the heading printed below names Data.xml from this same
    // string.
    profileFolder = DataFolder();
    LoadCatalogue();
    PrintList profiles;
    FillProfileList(editionIndex, profiles, nullptr);
    std::printf("Profiles in \"%s/Data.xml\":\n", profileFolder.c_str());
    for (const std::string& name : profiles.rows) {
        std::printf("  %s\n", name.c_str());
    }

    OutputSettingsRecord settings;
    ApplyEditionDefaults(settings, editionIndex);
    std::printf("Default output settings:\n  %s\n  %s\n", settings.videoDescription.c_str(),
                settings.audioDescription.c_str());

    // Indexed by the mode value itself, so the order here must follow the kAspect constants, and
    // the loop from kAspectStretch to kAspectCrop must stay within 0 to 2.
    const char* modeNames[] = {"stretch", "pad", "crop"};
    // One 4:3 picture with 480 lines and one 16:9 picture with 576 lines, so both DVD heights and
    // both shapes pass through every mode.
    const SourcePicture sources[] = {{720, 480, 4, 3}, {720, 576, 16, 9}};
    for (const SourcePicture& source : sources) {
        for (int mode = kAspectStretch; mode <= kAspectCrop; ++mode) {
            // The format doubles as the file extension: a format of "avi" gives "output.avi".
            const EncoderOptions options = EncoderOptionsFor(settings, source, mode, "output." + settings.format);
            std::printf("Encoder options for a %dx%d %d:%d title, %s:\n ", source.width, source.height,
                        source.aspectX, source.aspectY, modeNames[mode]);
            for (const std::string& element : FormatEncoderOptions(options)) std::printf(" %s", element.c_str());
            std::printf("\n");
        }
    }
    return 0;
}
