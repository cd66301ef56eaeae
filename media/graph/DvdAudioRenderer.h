#pragma once

// Where the graph plays its sound: a QAudioSink on the default output device, fed on the GUI
// thread by queued calls from the audio thread, which has already waited for each block to be
// due on the graph's clock. Without an output device (a server, a CI machine) it plays nothing
// and the graph's audio thread is paced by the clock alone: a null sink.

#include <atomic>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QObject>

class QAudioSink;
class QIODevice;

namespace quarn {

class DvdAudioRenderer : public QObject {
public:
    DvdAudioRenderer();  // GUI thread
    ~DvdAudioRenderer() override;

    // Headless programs play no sound and never look for an output device.
    static void SetSilent(bool silent) { silent_ = silent; }

    // Any thread: plays count samples per channel of interleaved 16-bit sound.
    void Play(int channels, int sampleRate, const int16_t* samples, int count);
    // Any thread: drops what waits to be played (jumps, stop).
    void Flush();
    // Any thread: hundredths of a decibel, -10000 (silent) .. 0.
    void SetVolume(int32_t hundredthsDb);

    // The gain of a volume in hundredths of a decibel; -10000 and below is silence.
    static double LinearVolume(int32_t hundredthsDb);

private:
    void Write(int channels, int sampleRate, const QByteArray& data);  // GUI thread

    static inline std::atomic<bool> silent_{false};
    std::atomic<bool> noDevice_{false};  // looked for one and found none
    std::unique_ptr<QAudioSink> sink_;  // GUI thread
    QIODevice* output_ = nullptr;       // GUI thread
    int channels_ = 0, sampleRate_ = 0;
    std::atomic<double> volume_{1.0};
};

}  // namespace quarn
