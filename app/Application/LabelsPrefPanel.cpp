#include "Application/LabelsPrefPanel.h"

#include "Bundle/Bundle.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "Preferences/TRVNamedImage.h"

#include <QLabel>
#include <QVBoxLayout>

const KeyValueTable& LabelsPrefPanel::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<LabelsPrefPanel>(TRVPreferencePanel::classKeyValueTable()).build();
    return table;
}

void LabelsPrefPanel::registerInterfaceFile()
{
    TRVInterfaceFiles::registerBuilder(interfaceFileName, [](KeyValueCoding& owner) -> QObjectList {
        auto* view = new QWidget;
        view->resize(420, 160);
        auto* layout = new QVBoxLayout(view);
        auto* note = new QLabel(Bundle::mainBundle().localizedString(QStringLiteral("LabelsPrefPanelNote"),
                                                                      QStringLiteral("Preferences")));
        note->setWordWrap(true);
        layout->addWidget(note);
        owner.setValueForKey(QVariant::fromValue<QWidget*>(view), QStringLiteral("paneMainView"));
        return {view};
    });
}

QString LabelsPrefPanel::label() const
{
    return Bundle::mainBundle().localizedString(QStringLiteral("LabelsPrefPanelName"), QStringLiteral("Preferences"));
}

QImage LabelsPrefPanel::icon() const
{
    return TRVNamedImage::imageNamed(QStringLiteral("ToolbarLabels.pdf"));
}

QString LabelsPrefPanel::category() const
{
    return QStringLiteral("Stavelo");
}
