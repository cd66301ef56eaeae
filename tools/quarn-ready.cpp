// Prints what this build is ready to do: its edition, the default output settings and the
// encoder argument vector they give for a DVD title, in each aspect mode.

#include <cstdio>
#include <string>

#include "app/Edition.h"
#include "conversion/EncoderArguments.h"
#include "profiles/OutputSettings.h"

int main()
{
    using namespace quarn;
    const EditionRow& edition = CurrentEdition();
    std::printf("Edition %d: %s\n", editionIndex, std::string(edition.productName).c_str());
    std::printf("  profile file \"dvd setting%s\", icon %d, skin %d, idle picture %d\n",
                std::string(edition.profileFileName).c_str(), edition.iconId,
                edition.skinBitmapId, edition.idleBitmapId);

    ApplyEditionDefaults(OutputSettings, editionIndex);
    std::printf("Default output settings:\n  %s\n  %s\n", OutputSettings.videoDescription.c_str(),
                OutputSettings.audioDescription.c_str());

    const char* modeNames[] = {"stretch", "pad", "crop"};
    const SourcePicture sources[] = {{720, 480, 4, 3}, {720, 576, 16, 9}};
    for (const SourcePicture& source : sources) {
        for (int mode = kAspectStretch; mode <= kAspectCrop; ++mode) {
            OutputSettings.outputPath = "output." + OutputSettings.format;
            BuildEncoderArguments(encoderArguments, OutputSettings, source, mode);
            std::printf("Encoder arguments for a %dx%d %d:%d title, %s:\n ", source.width,
                        source.height, source.aspectX, source.aspectY, modeNames[mode]);
            for (const std::string& element : encoderArguments.Elements()) {
                std::printf(" %s", element.c_str());
            }
            std::printf("\n");
        }
    }
    return 0;
}
