// The kit's controls and views in one window, a page per family, to look at them on a real
// display. Themes: every default theme (and a key no theme has) with a themed button, pop-up
// button and image cell in the normal, disabled, pressed and on states. Views: container boxes,
// placeholder views and colour backgrounds. Source list: a sidebar over a sample tree with groups,
// icons and badges, and a log of the notifications its delegate hears. Bars: anchored button bars,
// segmented cells, bordered views, rounded boxes, a URL field and resize grips. Inspector fields:
// the form inspector's fields and image well. Cover flow: the browser over sample cards with its
// scroller and accessory. `--page <name>` opens a page.
#include "BarsPage.h"
#include "CoverFlowPage.h"
#include "InspectorFieldsPage.h"
#include "InspectorPage.h"
#include "SourceListPage.h"
#include "Themes/TRVThemeManager.h"
#include "ThemedControls/TRVTButton.h"
#include "ThemedControls/TRVTImageCell.h"
#include "ThemedControls/TRVTPopUpButton.h"
#include "Widgets/Views/TRVBaseView.h"
#include "Widgets/Views/TRVColorBackgroundView.h"
#include "Widgets/Views/TRVContainerBox.h"

#include "Controls/ImageView.h"
#include "Drawing/SystemColor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTabWidget>

namespace {

QStringList themeKeys()
{
    return {TRVGlassThemeKey, TRVFlatDarkThemeKey, TRVHUDThemeKey, TRVGrayThemeKey, TRVLightGrayThemeKey,
            TRVWhiteThemeKey, QStringLiteral("NoSuchTheme")};
}
constexpr unsigned stateMasks[] = {0, 1, 4, 8};

// An arrow pointing up on a white disc: shows at a glance whether an image is upright.
QImage sampleImage()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 250, 250));
    painter.setPen(QColor(40, 40, 40));
    painter.drawEllipse(QRectF(1, 1, 30, 30));
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF({QPointF(16, 5), QPointF(26, 18), QPointF(20, 18), QPointF(20, 27), QPointF(12, 27),
                                QPointF(12, 18), QPointF(6, 18), QPointF(16, 5)}));
    painter.fillPath(arrow, QColor(200, 40, 40));
    return image;
}

// A strip painted as a bar of the theme: its gradient for the normal state, else its fill, so the
// themed cells show against what they are made for.
class ThemeBar : public QWidget
{
public:
    explicit ThemeBar(const QString& themeKey, QWidget* parent = nullptr)
        : QWidget(parent), m_themeKey(themeKey)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const std::shared_ptr<const TRVTheme> theme = TRVThemeManager::sharedThemeManager().themeForKey(m_themeKey);
        if (!theme) {
            painter.fillRect(rect(), palette().window());
            return;
        }
        if (theme->backgroundStyle() == Cell::BackgroundStyleDark)
            painter.fillRect(rect(), QColor(30, 30, 30));
        if (const TRVGradientPtr gradient = theme->gradientForStateMask(0))
            gradient->drawInRect(painter, rect(), theme->gradientAngleForStateMask(0));
        else if (const std::optional<PlatformColor> fill = theme->fillColorForStateMask(0))
            painter.fillRect(rect(), fill->color());
    }

private:
    QString m_themeKey;
};

void applyState(Cell& cell, unsigned mask)
{
    cell.setEnabled(!(mask & TRVTheme::StateMaskDisabled));
    cell.setHighlighted(mask & TRVTheme::StateMaskHighlighted);
    cell.setState((mask & TRVTheme::StateMaskOn) ? Cell::OnState : Cell::OffState);
}

Cell::BackgroundStyle styleFor(const QString& themeKey)
{
    const auto theme = TRVThemeManager::sharedThemeManager().themeForKey(themeKey);
    return theme ? theme->backgroundStyle() : Cell::BackgroundStyleLight;
}

QWidget* themedButton(const QString& themeKey, unsigned mask)
{
    auto* button = new TRVTButton;
    const auto cell = button->themedCell();
    // The themed cell's own masks (pressed: change grey and background), showing its state too.
    cell->setShowsStateBy(ButtonCell::ChangeBackgroundCellMask);
    cell->setTitle(QStringLiteral("Button"));
    cell->setBackgroundStyle(styleFor(themeKey));
    button->setThemeKey(themeKey);
    button->setBorderSideMask(1 | 2);
    applyState(*cell, mask);
    button->setEnabled(cell->isEnabled());
    button->setFixedSize(96, 26);
    return button;
}

QWidget* themedPopUp(const QString& themeKey, unsigned mask)
{
    auto* popUp = new TRVTPopUpButton;
    const auto cell = popUp->themedCell();
    cell->addItemWithTitle(QStringLiteral("Pop-up"));
    cell->addItemWithTitle(QStringLiteral("Second"));
    cell->selectItemAtIndex(0);
    cell->setBackgroundStyle(styleFor(themeKey));
    popUp->setThemeKey(themeKey);
    popUp->setBorderSideMask(1 | 2);
    applyState(*cell, mask);
    popUp->setEnabled(cell->isEnabled());
    popUp->setFixedSize(110, 26);
    return popUp;
}

QWidget* themedImage(const QString& themeKey, unsigned mask)
{
    auto* view = new ImageView;
    auto cell = std::make_shared<TRVTImageCell>();
    cell->setImage(sampleImage());
    cell->setThemeKey(themeKey);
    cell->setBackgroundStyle(styleFor(themeKey));
    applyState(*cell, mask);
    view->setCell(cell);
    view->setFixedSize(40, 26);
    return view;
}

QWidget* themesPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setSpacing(0);
    const QStringList stateNames {QStringLiteral("normal (0)"), QStringLiteral("disabled (1)"),
                                  QStringLiteral("pressed (4)"), QStringLiteral("on (8)")};
    for (int column = 0; column < 4; ++column) {
        auto* label = new QLabel(stateNames[column]);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, column + 1);
    }
    int row = 1;
    for (const QString& key : themeKeys()) {
        grid->addWidget(new QLabel(key + QStringLiteral("  ")), row, 0);
        for (int column = 0; column < 4; ++column) {
            auto* bar = new ThemeBar(key);
            auto* cells = new QHBoxLayout(bar);
            cells->setContentsMargins(6, 6, 6, 6);
            cells->setSpacing(6);
            cells->addWidget(themedButton(key, stateMasks[column]));
            cells->addWidget(themedPopUp(key, stateMasks[column]));
            cells->addWidget(themedImage(key, stateMasks[column]));
            grid->addWidget(bar, row, column + 1);
        }
        ++row;
    }
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* captioned(const QString& caption, QWidget* view)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(caption));
    view->setFixedSize(220, 140);
    layout->addWidget(view);
    return box;
}

QWidget* viewsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* framed = new TRVContainerBox;
    grid->addWidget(captioned(QStringLiteral("Container box: all lines"), framed), 0, 0);

    auto* lines = new TRVContainerBox;
    lines->setHasGradient(true);
    lines->setHasLeftLine(false);
    lines->setTopLineWidth(4);
    lines->setBottomLineWidth(2);
    lines->setBorderColor(PlatformColor::rgb(0.2, 0.3, 0.8));
    grid->addWidget(captioned(QStringLiteral("Gradient, no left line, top 4, bottom 2"), lines), 0, 1);

    grid->addWidget(captioned(QStringLiteral("Base view"), new TRVBaseView), 0, 2);

    auto* withIcon = new TRVBaseView(sampleImage(), QStringLiteral("A longer text that wraps onto two lines"));
    grid->addWidget(captioned(QStringLiteral("Base view with icon"), withIcon), 1, 0);

    auto* withChild = new TRVBaseView;
    auto* child = new QLabel(QStringLiteral("a subview"), withChild);
    child->move(10, 10);
    grid->addWidget(captioned(QStringLiteral("Base view with a subview"), withChild), 1, 1);

    auto* plain = new TRVColorBackgroundView;
    grid->addWidget(captioned(QStringLiteral("Colour background"), plain), 1, 2);

    auto* blended = new TRVColorBackgroundView;
    blended->setBackgroundColor(PlatformColor::rgb(0.2, 0.4, 0.7));
    blended->setBlended(true);
    grid->addWidget(captioned(QStringLiteral("Colour background, blended"), blended), 2, 0);
    grid->setRowStretch(3, 1);
    return page;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stv-kit-gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("The page to open: themes, views, sourcelist, bars, inspectorfields, inspector or coverflow."),
                                        QStringLiteral("name"), QStringLiteral("themes"));
    parser.addOption(pageOption);
    parser.process(application);

    QTabWidget window;
    window.setWindowTitle(QStringLiteral("Kit gallery"));
    const QList<std::pair<QString, QWidget*>> pages {{QStringLiteral("themes"), themesPage()},
                                                     {QStringLiteral("views"), viewsPage()},
                                                     {QStringLiteral("sourcelist"), sourceListPage()},
                                                     {QStringLiteral("bars"), barsPage()},
                                                     {QStringLiteral("inspectorfields"), inspectorFieldsPage()},
                                                     {QStringLiteral("inspector"), inspectorPage()},
                                                     {QStringLiteral("coverflow"), coverFlowPage()}};
    for (const auto& [name, page] : pages) {
        auto* scroll = new QScrollArea;
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        window.addTab(scroll, name);
        if (name == parser.value(pageOption))
            window.setCurrentWidget(scroll);
    }
    window.resize(1400, 820);
    window.show();
    return application.exec();
}
