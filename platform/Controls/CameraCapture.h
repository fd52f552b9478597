#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

// A camera that takes still pictures for the picture taker. The shared source is the system's
// default camera through Qt Multimedia; tests and other front ends put their own in its place.
class CameraCaptureSource
{
public:
    // The picture taken, or a null image and the reason it could not be taken.
    using StillCallback = std::function<void(const QImage& picture, const QString& errorMessage)>;

    virtual ~CameraCaptureSource() = default;

    virtual bool hasCamera() const = 0;
    // Starts the camera, takes one picture and stops it again; the callback runs once, on the
    // main thread, possibly before this returns.
    virtual void captureStill(StillCallback callback) = 0;

    static std::shared_ptr<CameraCaptureSource> sharedSource();
    // Null brings the system's camera back.
    static void setSharedSource(std::shared_ptr<CameraCaptureSource> source);
};
