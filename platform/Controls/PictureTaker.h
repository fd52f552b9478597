#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// Lets the user pick a picture in a sheet on a window, then answers through a callback: the
// return code 1 with the picture when the user confirmed, 0 when they cancelled. The shared taker
// is a window-modal dialog (PictureTakerDialog); tests and other front ends put their own in its
// place. Video capture, when allowed, takes a still from the shared camera source; effects have no
// counterpart here: their option is accepted and ignored.
class PictureTaker
{
public:
    enum Option : unsigned { AllowsVideoCapture = 1, ShowsEffects = 2, AllowsEditing = 4 };
    using Callback = std::function<void(int returnCode, const QImage& outputImage)>;

    virtual ~PictureTaker() = default;

    // Shows the picker on the window with the input image (null for none) and returns at once;
    // the callback runs once, when the user is done.
    virtual void begin(QWidget* window, const QImage& inputImage, unsigned options, Callback callback) = 0;

    static std::shared_ptr<PictureTaker> sharedPictureTaker();
    // Null brings the dialog back.
    static void setSharedPictureTaker(std::shared_ptr<PictureTaker> pictureTaker);

    // Reads an image file chosen by the user. Files are outside data: the decoder works under an
    // allocation limit and pictures beyond maximumPixels are refused, with a message, before they
    // are decoded.
    static constexpr qint64 maximumPixels = qint64(64) * 1024 * 1024;
    static QImage readImageFile(const QString& path, QString* errorMessage);
};

// The shared picture taker's sheet: a preview, a button to choose an image file, a button to take
// a picture when video capture is allowed and a camera is there, and, when editing is allowed, a
// square crop. OK stays disabled until there is a picture.
class PictureTakerDialog : public QDialog
{
    Q_OBJECT

public:
    PictureTakerDialog(QWidget* parent, const QImage& inputImage, unsigned options);

    // The picture as the user confirmed it: cropped to a square when they asked for it.
    QImage outputImage() const;
    // Loads the file into the preview; false, with the reason shown, when it does not decode.
    bool loadImageFile(const QString& path);
    bool isOkEnabled() const;
    // Whether the sheet offers the camera, and taking a still with it; a failure leaves the
    // picture as it was and shows the reason.
    bool offersCamera() const { return m_takePicture != nullptr; }
    void takePicture();
    QString message() const;

private:
    void chooseFile();
    void updatePreview();

    QImage m_image;
    QLabel* m_preview = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_squareCrop = nullptr;
    QPushButton* m_takePicture = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
