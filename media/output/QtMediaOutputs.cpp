/*
 * Registers factories that give a graph a widget-backed picture output and a Qt audio output.
 */
#include "media/output/QtMediaOutputs.h"

#include <QPointer>

#include "media/graph/MediaOutputs.h"
#include "media/output/DvdAudioRenderer.h"
#include "media/output/DvdVideoSurface.h"

namespace quarn {

namespace {

// A surface made on the owner it is given; the owner may destroy it first.
class SurfaceOutput final : public IVideoOutput {
public:
    // The QPointer turns null when the owner deletes its child surface, so this delete then does
    // nothing.
    ~SurfaceOutput() override { delete surface_.data(); }

    void SetOwner(QObject* ownerObject) override
    {
        // The old surface goes even when the new owner is null or no widget, so SetOwner(nullptr)
        // detaches the picture.
        delete surface_.data();
        auto* owner = qobject_cast<QWidget*>(ownerObject);
        if (!owner) return;
        surface_ = new DvdVideoSurface(owner);
        surface_->setGeometry(owner->rect());
        surface_->show();
    }
    void SetGeometry(int left, int top, int width, int height) override
    {
        if (surface_) surface_->setGeometry(left, top, width, height);
    }
    void Show(const QImage& picture, double displayAspect) override
    {
        if (surface_) surface_->SetPicture(picture, displayAspect);
    }
    QRect PictureArea() const override
    {
        // PictureRect is relative to the surface; adding the surface's position gives owner
        // coordinates.
        return surface_ ? surface_->PictureRect().translated(surface_->pos()) : QRect();
    }

private:
    QPointer<DvdVideoSurface> surface_;
};

}  // namespace

void UseQtMediaOutputs()
{
    SetMediaOutputs({[]() -> std::unique_ptr<IVideoOutput> { return std::make_unique<SurfaceOutput>(); },
                     []() -> std::unique_ptr<IAudioOutput> { return std::make_unique<DvdAudioRenderer>(); }});
}

}  // namespace quarn
