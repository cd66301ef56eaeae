#pragma once

// What the DVD playback core reports to its owner (the main window, the command-line converter).
// Every report arrives on the GUI thread, from the core's event handling or host window.

#include <cstdint>

namespace quarn {

struct DefaultRecord {
    uint32_t values[4] = {0, 0, 0, 0};
};

class IDvdMpcCallback {
public:
    virtual void OnTimeChanged() {}
    virtual void OnOperationProhibited() {}
    virtual void OnVideoWindowClose() {}
    virtual DefaultRecord GetDefaultRecord() { return {}; }
    virtual void OnVideoRightClick() {}
    virtual void OnDomainChanged(uint32_t /*domain*/) {}
    virtual void OnTitleChanged(uint32_t /*title*/) {}
    virtual void OnChapterStarted(uint32_t /*chapter*/) {}
    virtual void OnSubpictureChanged() {}
    virtual void OnAudioChanged() {}
    virtual void OnAngleChanged() {}
    virtual void OnAnglesAvailable() {}
    virtual void OnValidOperationsChanged() {}
    virtual void OnPlaybackError() {}
    virtual void OnPlaybackWarning() {}
    virtual void OnRateChanged(uint32_t /*rate*/) {}
    virtual void OnButtonChanged() {}

protected:
    ~IDvdMpcCallback() = default;
};

}  // namespace quarn
