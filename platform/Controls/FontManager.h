#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

class FontManager;
class QFontDialog;

// What the font manager's target answers: it takes a chosen font (changeFont, reading the choice
// through convertFont) and says which parts of the panel apply.
class FontManagerTarget
{
public:
    // The panel's modes, as a mask.
    enum FontPanelModes : int { FaceMode = 1, SizeMode = 2, CollectionMode = 4, StandardModes = 0xffff };

    virtual ~FontManagerTarget() = default;
    virtual void changeFont(FontManager& sender) = 0;
    virtual int validModesForFontPanel(const FontManager& sender) const
    {
        Q_UNUSED(sender)
        return StandardModes;
    }
};

// The application's one font manager: the selected font, the target a choice goes to, and the
// shared non-modal font panel (QFontDialog) in which the user chooses. Qt's font dialog has face
// and size but no collections, so the collection mode has nothing to switch.
class FontManager : public QObject
{
    Q_OBJECT

public:
    static FontManager& sharedFontManager();

    QFont selectedFont() const { return m_selectedFont; }
    bool isMultiple() const { return m_isMultiple; }
    // Shows the font in the panel; this reaches no target.
    void setSelectedFontIsMultiple(const QFont& font, bool isMultiple);

    FontManagerTarget* target() const { return m_target; }
    // The target must clear itself (setTarget(nullptr)) before it goes.
    void setTarget(FontManagerTarget* target) { m_target = target; }

    // The font with the family, face and size chosen in the panel.
    QFont convertFont(const QFont& font) const;

    // Made on first use; it belongs to no window.
    QFontDialog* fontPanel();
    void orderFrontFontPanel();

private:
    FontManager() = default;
    // The font named by the family and style under which the panel lists its face.
    static QFont faceAsPanelListsIt(const QFont& font);
    void panelChoseFont(const QFont& font);

    QFont m_selectedFont;
    bool m_isMultiple = false;
    FontManagerTarget* m_target = nullptr;
    QPointer<QFontDialog> m_fontPanel;
};
