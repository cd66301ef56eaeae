#pragma once

// What the DVD playback core knows of the disc and its own state, as the rest of the program
// reads it: a copy taken on the GUI thread.

#include <cstdint>
#include <string>

namespace quarn {

enum class DvdCoreState { None, Ready, Playing, Stepped, Paused, Scanning };

struct DvdStatus {
    DvdCoreState state = DvdCoreState::None;
    std::string dvdPath;           // the disc device, image or folder played
    int32_t domain = 0;            // DVD_DOMAIN, 0 before the first domain report
    std::string domainName;        // "FIRST PLAY", "TOP MENU", "VIDEO TITLESET MENU", "TITLE", "STOP"
    bool inMenu = false;
    bool stillOn = false;
    int32_t titleCount = 0, title = 0;
    int32_t chapterCount = 0, chapter = 0;
    uint32_t currentTime = 0, totalTime = 0;  // HMSF timecodes
    uint32_t videoWidth = 0, videoHeight = 0;
    uint32_t aspectX = 0, aspectY = 0;
    uint32_t frameRate = 0;
    int32_t audioChannels = 0, audioFrequency = 0, audioQuantization = 0;
    int32_t audioStreamCount = 0, audioStream = 0;
    int32_t subpictureStreamCount = 0, subpictureStream = 0;
    int32_t subpictureDisabled = 0;
    int32_t volume = -5000;
    int32_t muted = 0;
    // The last texts the Get...Description calls built.
    std::string videoDescription, audioDescription, subpictureDescription;
};

}  // namespace quarn
