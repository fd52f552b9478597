#pragma once

#include <QColor>
#include <QList>

#include <optional>

// The seven colours of the entry labels, one table for the whole program. Label 0 means no
// label; 1 to 7 are red, orange, yellow, green, blue, purple and grey; every other value, the
// mixed-selection marker -1 included, shows as no label.
class TRVColorLabelColors
{
public:
    static TRVColorLabelColors& sharedKWTColorLabelColors();

    // Eight colours: index 0 is the clear colour, which is never handed out.
    const QList<QColor>& colorList() const { return m_colorList; }

    // The colour of labels 1 to 7 (a copy the caller may change); none for any other index.
    static std::optional<QColor> getLabelColorAtindex(qint64 index);
    static std::optional<QColor> getLabelColorForLabelType(qint32 labelType);
    // The text colour that reads best on the label: white on -1, green, blue and purple.
    static QColor letteringColorForLabelType(qint32 labelType);

private:
    TRVColorLabelColors();

    QList<QColor> m_colorList;
};
