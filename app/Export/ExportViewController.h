#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KWTPlaceholderTokenDelegate;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QWidget;

// The accessory of the export folder panel: file type, resolution and colour space of bitmaps,
// and the file-name pattern with its token palette. Its view comes from the interface file
// "ExportViewController". It restores the stored settings when attached to a panel, keeps the
// controls in line with the type, and stores the settings only when the panel closes with OK.
// Main thread only: the export reads its answers into plain values when the panel closes.
class ExportViewController : public QObject, public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(ExportViewController)

    static inline const QString interfaceFileName = QStringLiteral("ExportViewController");
    static void registerInterfaceFile();
    // The resolutions offered, in dots per inch, and the one chosen when none is stored.
    static const QList<int>& resolutions();
    static constexpr int defaultResolution = 300;

    // Loads the interface file; the view has no panel yet.
    ExportViewController();
    ~ExportViewController() override;

    QWidget* view() const { return m_view; }
    // Remembers the panel, restores the stored settings and brings the controls in line.
    void setOpenPanel(QFileDialog* openPanel);
    QFileDialog* openPanel() const { return m_openPanel; }

    void exportPopupChanged() { updateAccessoryViewUI(); }
    void updateAccessoryViewUI();
    // Stores the pattern and the three selections.
    void openPanelDidClose();

    int exportFileType() const;
    // The extension of the chosen type; empty for a tag that is none.
    QString exportFileExtension() const;
    uint exportResolution() const;
    QString exportColorSpaceName() const;
    // The pattern as typed; empty without a pattern field.
    QString filenameWithExtensions() const;

    // The interface file's outlets.
    QWidget* viewOutlet() const { return m_view; }
    void setViewOutlet(QWidget* view);
    QWidget* exportFileTypePopup() const;
    void setExportFileTypePopup(QWidget* popup);
    QWidget* exportImageResolutionPopup() const;
    void setExportImageResolutionPopup(QWidget* popup);
    QWidget* exportImageResolutionTitle() const;
    void setExportImageResolutionTitle(QWidget* title);
    QWidget* exportImageColorSpacePopup() const;
    void setExportImageColorSpacePopup(QWidget* popup);
    QWidget* exportImageColorSpaceTitle() const;
    void setExportImageColorSpaceTitle(QWidget* title);
    QWidget* exportFilenameExtension() const;
    void setExportFilenameExtension(QWidget* field);

private:
    static int selectedTag(const QComboBox* popup);
    // Selects the item carrying the tag; false, leaving the selection, when none carries it.
    static bool selectItemWithTag(QComboBox* popup, int tag);

    QPointer<QWidget> m_view;
    QPointer<QComboBox> m_exportFileTypePopup;
    QPointer<QComboBox> m_exportImageResolutionPopup;
    QPointer<QLabel> m_exportImageResolutionTitle;
    QPointer<QComboBox> m_exportImageColorSpacePopup;
    QPointer<QLabel> m_exportImageColorSpaceTitle;
    QPointer<QLineEdit> m_exportFilenameExtension;
    QPointer<QFileDialog> m_openPanel;
};
