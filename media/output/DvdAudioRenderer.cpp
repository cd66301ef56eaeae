#include "media/output/DvdAudioRenderer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace quarn {

DvdAudioRenderer::DvdAudioRenderer() = default;

DvdAudioRenderer::~DvdAudioRenderer()
{
    if (sink_) sink_->stop();
}

void DvdAudioRenderer::SetVolume(int32_t hundredthsDb)
{
    volume_ = LinearVolume(hundredthsDb);
    QMetaObject::invokeMethod(this, [this] {
        if (sink_) sink_->setVolume(volume_);
    }, Qt::QueuedConnection);
}

void DvdAudioRenderer::Play(int channels, int sampleRate, const int16_t* samples, int count)
{
    if (noDevice_ || channels <= 0 || sampleRate <= 0 || count <= 0) return;
    QByteArray data(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(count) * channels * 2);
    QMetaObject::invokeMethod(this, [this, channels, sampleRate, data] { Write(channels, sampleRate, data); },
                              Qt::QueuedConnection);
}

void DvdAudioRenderer::Flush()
{
    if (noDevice_) return;
    QMetaObject::invokeMethod(this, [this] {
        if (sink_) {
            sink_->reset();
            output_ = sink_->start();
        }
    }, Qt::QueuedConnection);
}

void DvdAudioRenderer::Write(int channels, int sampleRate, const QByteArray& data)
{
    if (!sink_ || channels != channels_ || sampleRate != sampleRate_) {
        QAudioFormat format;
        format.setChannelCount(channels);
        format.setSampleRate(sampleRate);
        format.setSampleFormat(QAudioFormat::Int16);
        // Looked up only when there is sound to play, so a graph that never plays any never asks.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) noDevice_ = true;
        if (device.isNull() || !device.isFormatSupported(format)) return;
        if (sink_) sink_->stop();
        sink_ = std::make_unique<QAudioSink>(device, format);
        // A little more than the clock's lead, so blocks that are due play without gaps.
        sink_->setBufferSize(sampleRate * channels * 2 / 4);
        sink_->setVolume(volume_);
        output_ = sink_->start();
        channels_ = channels;
        sampleRate_ = sampleRate;
    }
    // Blocks arrive when due; what the device cannot take now would only play late.
    if (output_) output_->write(data);
}

}  // namespace quarn
