#include "Controls/FontManager.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QSignalBlocker>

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
    // The panel lists families as the font database names them, which a font from a file need not use.
    QFont shown = font;
    shown.setFamily(QFontInfo(font).family());
    const QSignalBlocker blocker(m_fontPanel.data());
    m_fontPanel->setCurrentFont(shown);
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
    m_selectedFont = font;
    m_isMultiple = false;
    if (m_target)
        m_target->changeFont(*this);
}
