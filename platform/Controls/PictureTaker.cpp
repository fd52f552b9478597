#include "Controls/PictureTaker.h"

#include "Controls/CameraCapture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Megabytes a decoder may allocate for one picture.
constexpr int allocationLimitMegabytes = 256;
constexpr int previewSide = 200;

class DialogPictureTaker : public PictureTaker
{
public:
    void begin(QWidget* window, const QImage& inputImage, unsigned options, Callback callback) override
    {
        auto* dialog = new PictureTakerDialog(window, inputImage, options);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, callback](int result) {
            if (callback)
                callback(result == QDialog::Accepted ? 1 : 0,
                         result == QDialog::Accepted ? dialog->outputImage() : QImage());
        });
        dialog->open();
    }
};

std::shared_ptr<PictureTaker>& sharedTaker()
{
    static std::shared_ptr<PictureTaker> taker;
    return taker;
}

QImage centredSquare(const QImage& image)
{
    const int side = std::min(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

} // namespace

std::shared_ptr<PictureTaker> PictureTaker::sharedPictureTaker()
{
    if (!sharedTaker())
        sharedTaker() = std::make_shared<DialogPictureTaker>();
    return sharedTaker();
}

void PictureTaker::setSharedPictureTaker(std::shared_ptr<PictureTaker> pictureTaker)
{
    sharedTaker() = std::move(pictureTaker);
}

QImage PictureTaker::readImageFile(const QString& path, QString* errorMessage)
{
    const auto fail = [errorMessage](const QString& message) {
        if (errorMessage)
            *errorMessage = message;
        return QImage();
    };
    QImageReader::setAllocationLimit(allocationLimitMegabytes);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maximumPixels)
        return fail(QObject::tr("The picture is too large (%1 × %2 pixels).").arg(size.width()).arg(size.height()));
    QImage image = reader.read();
    if (image.isNull())
        return fail(QObject::tr("The file could not be read as a picture: %1").arg(reader.errorString()));
    return image;
}

PictureTakerDialog::PictureTakerDialog(QWidget* parent, const QImage& inputImage, unsigned options)
    : QDialog(parent)
    , m_image(inputImage)
{
    setWindowTitle(tr("Choose a Picture"));
    auto* layout = new QVBoxLayout(this);
    m_preview = new QLabel;
    m_preview->setFixedSize(previewSide, previewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    m_message = new QLabel;
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    auto* choose = new QPushButton(tr("Choose File…"));
    connect(choose, &QPushButton::clicked, this, &PictureTakerDialog::chooseFile);
    layout->addWidget(choose, 0, Qt::AlignLeft);
    if ((options & PictureTaker::AllowsVideoCapture) && CameraCaptureSource::sharedSource()->hasCamera()) {
        m_takePicture = new QPushButton(tr("Take Picture"));
        connect(m_takePicture, &QPushButton::clicked, this, &PictureTakerDialog::takePicture);
        layout->addWidget(m_takePicture, 0, Qt::AlignLeft);
    }
    if (options & PictureTaker::AllowsEditing) {
        m_squareCrop = new QCheckBox(tr("Crop to a square"));
        connect(m_squareCrop, &QCheckBox::toggled, this, &PictureTakerDialog::updatePreview);
        layout->addWidget(m_squareCrop);
    }
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    updatePreview();
}

QImage PictureTakerDialog::outputImage() const
{
    if (m_image.isNull() || !m_squareCrop || !m_squareCrop->isChecked())
        return m_image;
    return centredSquare(m_image);
}

bool PictureTakerDialog::isOkEnabled() const
{
    return m_buttons->button(QDialogButtonBox::Ok)->isEnabled();
}

bool PictureTakerDialog::loadImageFile(const QString& path)
{
    QString errorMessage;
    const QImage image = PictureTaker::readImageFile(path, &errorMessage);
    if (image.isNull()) {
        // A file that does not decode never becomes the picture.
        m_image = {};
        m_message->setText(errorMessage);
        updatePreview();
        return false;
    }
    m_image = image;
    m_message->clear();
    updatePreview();
    return true;
}

QString PictureTakerDialog::message() const
{
    return m_message->text();
}

void PictureTakerDialog::takePicture()
{
    if (!m_takePicture)
        return;
    m_takePicture->setEnabled(false);
    m_message->setText(tr("Taking a picture…"));
    const QPointer<PictureTakerDialog> guard(this);
    CameraCaptureSource::sharedSource()->captureStill([guard](const QImage& picture, const QString& errorMessage) {
        if (!guard)
            return;
        guard->m_takePicture->setEnabled(true);
        if (picture.isNull()) {
            guard->m_message->setText(errorMessage);
            return;
        }
        guard->m_image = picture;
        guard->m_message->clear();
        guard->updatePreview();
    });
}

void PictureTakerDialog::chooseFile()
{
    QStringList mimeTypes;
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        mimeTypes.append(QString::fromLatin1(type));
    QFileDialog fileDialog(this, tr("Choose a Picture"));
    fileDialog.setFileMode(QFileDialog::ExistingFile);
    fileDialog.setMimeTypeFilters(mimeTypes);
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return;
    loadImageFile(fileDialog.selectedFiles().constFirst());
}

void PictureTakerDialog::updatePreview()
{
    const QImage shown = outputImage();
    if (shown.isNull())
        m_preview->setPixmap({});
    else
        m_preview->setPixmap(QPixmap::fromImage(
            shown.scaled(previewSide - 4, previewSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!shown.isNull());
}
