/*
 * Checks which pictures the picture taker accepts and when its dialog enables OK. Pictures arrive
 * in three ways: as the input image, from a file and from a camera. A fake camera takes the place
 * of the shared camera source and answers at once, so tests can read the dialog right after asking
 * for a still. The file tests write small broken or valid images into a temporary folder.
 */
#include "Controls/PictureTaker.h"

#include "Controls/CameraCapture.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file is flushed and closed when it goes out of scope here, so the returned path can be read
// at once. It is valid as long as the folder object lives.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A camera that hands out one prepared picture, or fails with a message; nothing on the test
// machines is a camera.
class FakeCamera : public CameraCaptureSource
{
public:
    bool hasCamera() const override { return isPresent; }
    // Calls back before it returns. A null picture means failure and comes with a message, while a
    // real picture comes with an empty one.
    void captureStill(StillCallback callback) override
    {
        ++stills;
        callback(picture, picture.isNull() ? QStringLiteral("The camera is busy.") : QString());
    }
    bool isPresent = true;
    QImage picture;
    int stills = 0;
};

// Puts a fake camera in place of the system's for the test's duration.
class FakeCameraInPlace
{
public:
    // The camera member is initialised before this body runs, although it is declared further
    // down.
    FakeCameraInPlace() { CameraCaptureSource::setSharedSource(camera); }
    // Takes the fake out again, so it does not stay the shared source for later tests.
    ~FakeCameraInPlace() { CameraCaptureSource::setSharedSource(nullptr); }
    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
};

} // namespace

TEST(PictureTakerDialog, OffersTheCameraOnlyWhenCaptureIsAllowedAndACameraIsThere)
{
    // Has to exist before a dialog is made, so that the dialog finds the fake.
    FakeCameraInPlace fake;
    EXPECT_TRUE(PictureTakerDialog(nullptr, QImage(), PictureTaker::AllowsVideoCapture).offersCamera());
    EXPECT_FALSE(PictureTakerDialog(nullptr, QImage(), PictureTaker::AllowsEditing).offersCamera());
    fake.camera->isPresent = false;
    EXPECT_FALSE(PictureTakerDialog(nullptr, QImage(), PictureTaker::AllowsVideoCapture).offersCamera());
}

TEST(PictureTakerDialog, TakesAStillFromTheCameraAndKeepsThePictureWhenTakingFails)
{
    FakeCameraInPlace fake;
    PictureTakerDialog dialog(nullptr, QImage(), PictureTaker::AllowsVideoCapture | PictureTaker::AllowsEditing);
    ASSERT_TRUE(dialog.offersCamera());
    // The fake's picture is null until a test sets one, so this first attempt fails.
    dialog.takePicture();   // the camera has nothing to give
    EXPECT_EQ(fake.camera->stills, 1);
    EXPECT_EQ(dialog.message(), QStringLiteral("The camera is busy."));
    EXPECT_FALSE(dialog.isOkEnabled());

    QImage still(40, 30, QImage::Format_RGB32);
    still.fill(Qt::green);
    fake.camera->picture = still;
    dialog.takePicture();
    EXPECT_TRUE(dialog.isOkEnabled());
    EXPECT_TRUE(dialog.message().isEmpty());
    EXPECT_EQ(dialog.outputImage(), still);

    // A failure after a success must not cost the user the picture: the earlier still stays and OK
    // remains enabled.
    fake.camera->picture = {};
    dialog.takePicture();
    EXPECT_EQ(dialog.outputImage(), still);
    EXPECT_TRUE(dialog.isOkEnabled());
}

TEST(PictureTakerDialog, KeepsOkDisabledUntilAPictureDecodes)
{
    QTemporaryDir folder;
    PictureTakerDialog dialog(nullptr, QImage(), PictureTaker::AllowsEditing);
    EXPECT_FALSE(dialog.isOkEnabled());

    // The file begins with a PNG signature but has no image behind it. Looking like a PNG is
    // therefore not enough to enable OK.
    EXPECT_FALSE(dialog.loadImageFile(writeFile(folder, QStringLiteral("broken.png"), "\x89PNG\r\n\x1a\n not really")));
    EXPECT_FALSE(dialog.isOkEnabled());
    EXPECT_TRUE(dialog.outputImage().isNull());

    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString path = folder.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(path));
    EXPECT_TRUE(dialog.loadImageFile(path));
    EXPECT_TRUE(dialog.isOkEnabled());
    EXPECT_EQ(dialog.outputImage().size(), QSize(40, 20));
}

TEST(PictureTakerDialog, StartsWithTheInputImage)
{
    QImage input(10, 10, QImage::Format_RGB32);
    input.fill(Qt::red);
    // No options are given, so the input image alone is what enables OK.
    PictureTakerDialog dialog(nullptr, input, 0);
    EXPECT_TRUE(dialog.isOkEnabled());
    EXPECT_EQ(dialog.outputImage(), input);
}

TEST(PictureTaker, RefusesPicturesBeyondThePixelLimitBeforeDecoding)
{
    // A PNG header that claims 100000 × 100000 pixels and holds nothing more.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00802000000");
    png.append(QByteArray::fromHex("27309c9f")); // the header chunk's CRC
    png.append(QByteArray::fromHex("0000000049444154"
                                   "35af061e")); // an empty data chunk
    QTemporaryDir folder;
    QString error;
    // At four bytes a pixel, 100000 × 100000 would need 40 GB, so the size has to be checked from
    // the header.
    EXPECT_TRUE(PictureTaker::readImageFile(writeFile(folder, QStringLiteral("huge.png"), png), &error).isNull());
    // The text matters because an image that fails to decode is null as well; this tells the limit
    // apart from a damaged file.
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
}
