#include "Controls/FontManager.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QSignalBlocker>

#include <utility>

namespace {

QFont panelFaceOfFamily(const QString& family, const QString& style)
{
    return QFontDatabase::font(family, style, 12);
}

// The style of the family that keeps a face of another family: the same style name, else the same
// weight and slant (the plainest such name: "Bold" rather than "Condensed Bold"), else the regular face.
QString panelStyleKeepingFace(const QString& family, const QString& previousFamily, const QString& previousStyle)
{
    const QStringList styles = QFontDatabase::styles(family);
    if (styles.isEmpty() || styles.contains(previousStyle))
        return styles.isEmpty() ? QString() : previousStyle;
    const auto weightAndSlant = [](const QFont& face) {
        return std::pair(int(face.weight()), face.style() != QFont::StyleNormal);
    };
    const auto plainest = [&styles, &family, &weightAndSlant](std::pair<int, bool> wanted) {
        QString found;
        for (const QString& style : styles)
            if (weightAndSlant(panelFaceOfFamily(family, style)) == wanted
                && (found.isEmpty() || style.size() < found.size()))
                found = style;
        return found;
    };
    const QString same = plainest(weightAndSlant(panelFaceOfFamily(previousFamily, previousStyle)));
    if (!same.isEmpty())
        return same;
    for (const char* regular : {"Regular", "Book", "Normal", "Roman"})
        if (styles.contains(QLatin1String(regular)))
            return QLatin1String(regular);
    const QString normal = plainest(std::pair(int(QFont::Normal), false));
    return normal.isEmpty() ? styles.first() : normal;
}

} // namespace

FontManager& FontManager::sharedFontManager()
{
    static FontManager* manager = new FontManager;
    return *manager;
}

void FontManager::setSelectedFontIsMultiple(const QFont& font, bool isMultiple)
{
    m_selectedFont = font;
    m_isMultiple = isMultiple;
    if (!m_fontPanel)
        return;
    const QSignalBlocker blocker(m_fontPanel.data());
    m_fontPanel->setCurrentFont(faceAsPanelListsIt(font));
}

QFont FontManager::faceAsPanelListsIt(const QFont& font)
{
    // The panel lists families and styles as the font database names the faces, which a font from
    // a file need not use; by weight and slant alone it would pick a style of its own.
    const QFontInfo face(font);
    QFont shown = font;
    shown.setFamily(face.family());
    shown.setStyleName(face.styleName());
    return shown;
}

QFont FontManager::convertFont(const QFont& font) const
{
    if (!m_fontPanel)
        return font;
    const QFont chosen = m_fontPanel->currentFont();
    QFont converted = font;
    converted.setFamily(chosen.family());
    converted.setWeight(chosen.weight());
    converted.setItalic(chosen.italic());
    if (chosen.pointSizeF() > 0)
        converted.setPointSizeF(chosen.pointSizeF());
    return converted;
}

QFontDialog* FontManager::fontPanel()
{
    if (!m_fontPanel) {
        m_fontPanel = new QFontDialog;
        m_fontPanel->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        m_fontPanel->setAttribute(Qt::WA_QuitOnClose, false);
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, &FontManager::panelChoseFont);
        setSelectedFontIsMultiple(m_selectedFont, m_isMultiple);
    }
    return m_fontPanel;
}

void FontManager::orderFrontFontPanel()
{
    QFontDialog* panel = fontPanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void FontManager::panelChoseFont(const QFont& font)
{
    // Another family keeps the face chosen so far where it has one; the panel alone would take its
    // first style.
    QFont chosen = font;
    const QFontInfo previous(m_selectedFont);
    if (m_fontPanel && font.family() != previous.family()) {
        const QString style = panelStyleKeepingFace(font.family(), previous.family(), previous.styleName());
        if (!style.isEmpty() && style != QFontInfo(font).styleName()) {
            QFont kept = font;
            kept.setStyleName(style);
            const QSignalBlocker blocker(m_fontPanel.data());
            m_fontPanel->setCurrentFont(kept);
            chosen = m_fontPanel->currentFont();
        }
    }
    m_selectedFont = chosen;
    m_isMultiple = false;
    if (m_target)
        m_target->changeFont(*this);
}
