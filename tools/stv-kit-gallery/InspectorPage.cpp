#include "InspectorPage.h"

#include "Inspector/Fields/TRVTextViewInspectorCheckboxField.h"
#include "Inspector/Fields/TRVTextViewInspectorColorField.h"
#include "Inspector/Fields/TRVTextViewInspectorImageField.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspector.h"

#include "Controls/PopUpButton.h"
#include "KeyedArchiver/PlatformColor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QImage sampleImage()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 48);
    sky.setColorAt(0, QColor(90, 150, 230));
    sky.setColorAt(1, QColor(220, 235, 250));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 140, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(20, 64), 45, 28);
    return image;
}

} // namespace

QWidget* inspectorPage()
{
    using Label = TRVTextViewInspectorFieldLabel;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* controls = new QHBoxLayout;
    auto* editable = new QCheckBox(QStringLiteral("Editable"));
    editable->setChecked(true);
    controls->addWidget(editable);
    auto* modes = new QButtonGroup(page);
    const QStringList modeNames{QStringLiteral("Fields"), QStringLiteral("No selection"),
                                QStringLiteral("Multiple selection")};
    for (int mode = 0; mode < modeNames.size(); ++mode) {
        auto* button = new QRadioButton(modeNames[mode]);
        button->setChecked(mode == 0);
        modes->addButton(button, mode);
        controls->addWidget(button);
    }
    controls->addStretch(1);
    column->addLayout(controls);

    auto* inspector = new TRVTextViewInspector;
    inspector->setFixedSize(360, 420);
    column->addWidget(inspector);
    auto* text = new QLabel;
    text->setFont(QFont(QStringLiteral("monospace")));
    column->addWidget(text);
    column->addStretch(1);

    auto name = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("name"), QStringLiteral("Full name"), Label::fieldLabelWithString(QStringLiteral("Name")));
    name->setValue(QStringLiteral("Ada Lovelace"));
    auto notes = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("notes"), QStringLiteral("Notes"), Label::fieldLabelWithString(QStringLiteral("Notes")));
    auto printed = TRVTextViewInspectorCheckboxField::fieldWithIdentifierAndLabel(
        QStringLiteral("printed"), Label::fieldLabelWithString(QStringLiteral("Printed")));
    printed->setValue(true);
    auto* kinds = new PopUpButton;
    kinds->setContent(QVariantList{QStringLiteral("EAN-13"), QStringLiteral("Code 128"), QStringLiteral("QR Code")});
    kinds->setSelectedIndex(1);
    kinds->resize(kinds->sizeHint());
    auto kind = TRVTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel(
        QStringLiteral("kind"), kinds, Label::fieldLabelWithString(QStringLiteral("Kind")));
    auto colour = TRVTextViewInspectorColorField::fieldWithIdentifierAndLabel(
        QStringLiteral("colour"), Label::fieldLabelWithString(QStringLiteral("Colour")));
    colour->setValue(QVariant::fromValue(PlatformColor::rgb(0.2, 0.35, 0.85)));
    auto picture = TRVTextViewInspectorImageField::fieldWithIdentifierAndLabel(
        QStringLiteral("picture"), Label::fieldLabelWithString(QStringLiteral("Picture")));
    picture->setValue(sampleImage());

    inspector->setEditableState(true);
    inspector->addFieldsArray({name, notes, printed, kind, colour, picture});

    const auto showText = [inspector, text] {
        QString shown = inspector->stringRepresentation();
        shown.replace(QChar(0xFFFC), QStringLiteral("[view]"));
        text->setText(shown);
    };
    showText();
    QObject::connect(editable, &QCheckBox::toggled, inspector, [inspector, showText](bool on) {
        inspector->setEditableState(on);
        showText();
    });
    QObject::connect(modes, &QButtonGroup::idClicked, inspector, [inspector, showText](int mode) {
        inspector->setDisplaymode(mode);
        showText();
    });
    // The page keeps its fields for as long as it lives.
    auto fields = std::make_shared<QList<TRVTextViewInspectorFieldPtr>>(
        QList<TRVTextViewInspectorFieldPtr>{name, notes, printed, kind, colour, picture});
    QObject::connect(page, &QObject::destroyed, [fields] { fields->clear(); });
    return page;
}
