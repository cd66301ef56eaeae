#pragma once

// Where the graph shows its pictures and plays its sound, behind two small interfaces: the
// graph itself needs no widget and no sound device, so a program without windows (the
// command-line converter) links neither. A program with windows installs its outputs once at
// start (media/output's UseQtMediaOutputs); without them, pictures are shown nowhere and sound
// is not played, and the graph is paced by its clock alone.

#include <cstdint>
#include <memory>

#include <QImage>
#include <QRect>

class QObject;

namespace quarn {

// GUI thread only.
class IVideoOutput {
public:
    virtual ~IVideoOutput() = default;
    // Shows the pictures inside owner (a widget), filling it (nullptr: nowhere).
    virtual void SetOwner(QObject* owner) = 0;
    // Where in the owner the output lies.
    virtual void SetGeometry(int left, int top, int width, int height) = 0;
    // The latest picture, at its display aspect.
    virtual void Show(const QImage& picture, double displayAspect) = 0;
    // The rectangle the picture fills, in the owner's coordinates (empty while not shown).
    virtual QRect PictureArea() const = 0;
};

// Any thread.
class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // count samples per channel of interleaved 16-bit sound.
    virtual void Play(int channels, int sampleRate, const int16_t* samples, int count) = 0;
    // Drops what waits to be played (jumps, stop).
    virtual void Flush() = 0;
    // Hundredths of a decibel, -10000 (silent) .. 0.
    virtual void SetVolume(int32_t hundredthsDb) = 0;
};

struct MediaOutputs {
    std::unique_ptr<IVideoOutput> (*video)() = nullptr;  // called on the GUI thread
    std::unique_ptr<IAudioOutput> (*audio)() = nullptr;
};

// The outputs each new graph gets; set once at start, before the first graph.
void SetMediaOutputs(MediaOutputs outputs);
MediaOutputs CurrentMediaOutputs();

// The gain of a volume in hundredths of a decibel; -10000 and below is silence.
double LinearVolume(int32_t hundredthsDb);

}  // namespace quarn
