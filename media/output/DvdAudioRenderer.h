#pragma once

// Where the graph plays its sound in a program with windows: a QAudioSink on the default output
// device, fed on the GUI thread by queued calls from the audio thread, which has already waited
// for each block to be due on the graph's clock. Without an output device (a server, a CI
// machine) it plays nothing and the graph's audio thread is paced by the clock alone.

#include <atomic>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QObject>

#include "media/graph/MediaOutputs.h"

class QAudioSink;
class QIODevice;

namespace quarn {

class DvdAudioRenderer : public QObject, public IAudioOutput {
public:
    DvdAudioRenderer();  // GUI thread
    ~DvdAudioRenderer() override;

    void Play(int channels, int sampleRate, const int16_t* samples, int count) override;
    void Flush() override;
    void SetVolume(int32_t hundredthsDb) override;

private:
    void Write(int channels, int sampleRate, const QByteArray& data);  // GUI thread

    std::atomic<bool> noDevice_{false};  // looked for one and found none
    std::unique_ptr<QAudioSink> sink_;  // GUI thread
    QIODevice* output_ = nullptr;       // GUI thread
    int channels_ = 0, sampleRate_ = 0;
    std::atomic<double> volume_{1.0};
};

}  // namespace quarn
