#pragma once

#include "Preferences/TRVPreferencePanel.h"

// The label-sheet pane of the preference window. Its sheet definitions come with the label
// printing; until then it shows its place in the window and registers no defaults.
class LabelsPrefPanel : public TRVPreferencePanel
{
public:
    STV_KEY_VALUE_CODING(LabelsPrefPanel)

    static inline const QString interfaceFileName = QStringLiteral("LabelsPrefPanel");

    // Registers the pane's interface file.
    static void registerInterfaceFile();

    QString label() const override;
    QImage icon() const override;
    QString category() const override;
};
