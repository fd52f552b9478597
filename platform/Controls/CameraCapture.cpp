/*
 * Takes single still pictures from the system's default camera, behind a shared source that can be
 * replaced. A request builds a CameraStill, which joins camera and image capture in one session,
 * starts the camera, asks for a picture once the capture is ready, and ends through finish on a
 * picture, an error or a timeout.
 */
#include "Controls/CameraCapture.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QTimer>

namespace {

// How long a camera may take to start and deliver a picture before the attempt is given up.
constexpr int cameraStillTimeoutMilliseconds = 10000;

// One picture from the default camera: the session lives until the picture or an error arrives.
class CameraStill : public QObject
{
public:
    explicit CameraStill(CameraCaptureSource::StillCallback callback)
        : m_callback(std::move(callback))
    {
        m_session.setCamera(&m_camera);
        m_session.setImageCapture(&m_capture);
        connect(&m_capture, &QImageCapture::readyForCaptureChanged, this, [this](bool isReady) {
            // Readiness can change more than once and start makes the same check, so m_hasAsked
            // keeps the request to one.
            if (isReady && !m_hasAsked) {
                m_hasAsked = true;
                m_capture.capture();
            }
        });
        connect(&m_capture, &QImageCapture::imageCaptured, this,
                [this](int, const QImage& picture) { finish(picture, {}); });
        connect(&m_capture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString& message) { finish({}, message); });
        connect(&m_camera, &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString& message) { finish({}, message); });
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this,
                [this] { finish({}, QObject::tr("The camera did not deliver a picture.")); });
    }

    void start()
    {
        m_timeout.start(cameraStillTimeoutMilliseconds);
        m_camera.start();
        if (m_capture.isReadyForCapture() && !m_hasAsked) {
            m_hasAsked = true;
            m_capture.capture();
        }
    }

private:
    void finish(const QImage& picture, const QString& errorMessage)
    {
        if (m_isDone)
            return;
        // Set before the camera stops, so that a further signal, even one raised by stopping,
        // cannot run the callback twice.
        m_isDone = true;
        m_timeout.stop();
        m_camera.stop();
        if (m_callback)
            m_callback(picture, errorMessage);
        // finish runs inside a signal from one of this object's own members, so deletion waits for
        // the event loop instead of destroying the sender mid-signal.
        deleteLater();
    }

    CameraCaptureSource::StillCallback m_callback;
    QCamera m_camera{QMediaDevices::defaultVideoInput()};
    QImageCapture m_capture;
    // Declared after the camera and the capture, so it is destroyed before the two objects it
    // refers to.
    QMediaCaptureSession m_session;
    QTimer m_timeout;
    bool m_hasAsked = false;
    bool m_isDone = false;
};

class SystemCameraSource : public CameraCaptureSource
{
public:
    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    void captureStill(StillCallback callback) override
    {
        // With no camera the callback runs before captureStill returns; otherwise the new
        // CameraStill owns itself until finish.
        if (!hasCamera()) {
            if (callback)
                callback({}, QObject::tr("There is no camera."));
            return;
        }
        (new CameraStill(std::move(callback)))->start();
    }
};

std::shared_ptr<CameraCaptureSource>& sharedCameraSource()
{
    static std::shared_ptr<CameraCaptureSource> source;
    return source;
}

} // namespace

std::shared_ptr<CameraCaptureSource> CameraCaptureSource::sharedSource()
{
    // Created on first use, and again after null was set.
    if (!sharedCameraSource())
        sharedCameraSource() = std::make_shared<SystemCameraSource>();
    return sharedCameraSource();
}

void CameraCaptureSource::setSharedSource(std::shared_ptr<CameraCaptureSource> source)
{
    sharedCameraSource() = std::move(source);
}
