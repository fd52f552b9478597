// Shows the kit's table grid over a sample of product rows: click, shift-click and drag to
// select, drag a column header's right edge to resize, double-click or type to edit a cell.
// The status line shows the selection after every change.
#include "TableGrid/TRVTableGrid.h"

#include "NotificationCenter/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <vector>

namespace {

// Keeps the sample rows in memory and answers the grid's questions about them. Edits are written
// back into the same rows, so a later read returns the edited text.
class SampleDataSource : public TRVTableGridDataSource
{
public:
    SampleDataSource()
    {
        const char* names[] = {"Apples", "Pears", "Plums", "Cherries", "Lemons", "Limes", "Figs", "Dates",
                               "Grapes", "Melons", "Kiwis", "Mangos", "Papayas", "Quinces", "Oranges"};
        int code = 4012345;
        for (const char* name : names) {
            // The first row gets "4012345" + "00017", twelve digits, and the quantity 4012345 % 97
            // = 37, 37 * 3 + 10 = 121. Quantities therefore stay between 10 and 298.
            m_rows.push_back({QString::fromLatin1(name), QString::number(code) + QStringLiteral("00017"),
                              QString::number((code % 97) * 3 + 10), QStringLiteral("EAN-13")});
            code += 1111;
        }
    }

    // Row headers are the one optional method declined. An enumerator added to Method would be
    // reported as supported here, so exclude it too unless it is implemented.
    bool respondsToMethod(Method method) const override
    {
        return method != Method::HeaderStringForRow;
    }
    qsizetype numberOfRowsInTableGrid(TRVTableGrid*) override { return qsizetype(m_rows.size()); }
    qsizetype numberOfColumnsInTableGrid(TRVTableGrid*) override { return 4; }
    QVariant tableGridObjectValueForColumnRow(TRVTableGrid*, qsizetype column, qsizetype row) override
    {
        // There is no range check: column and row must lie below the counts reported above.
        return m_rows[size_t(row)][size_t(column)];
    }
    QColor tableGridBackgroundColorForColumnRow(TRVTableGrid*, qsizetype column, qsizetype row) override
    {
        // Tints the Symbology column on even rows, counting from 0; the other cells get an invalid
        // QColor, which carries no colour.
        return column == 3 && row % 2 == 0 ? QColor(255, 250, 205) : QColor();
    }
    void tableGridSetObjectValueForColumnRow(TRVTableGrid*, const QVariant& value, qsizetype column, qsizetype row) override
    {
        // Cells hold text, so an edited value is stored in its string form, quantities included.
        m_rows[size_t(row)][size_t(column)] = value.toString();
    }
    float tableGridSetWidthForColumn(TRVTableGrid*, qsizetype column) override
    {
        return column == 1 ? 130.0f : 90.0f;
    }
    QString tableGridHeaderStringForColumn(TRVTableGrid*, qsizetype column) override
    {
        static const char* titles[] = {"Name", "Content", "Quantity", "Symbology"};
        return QString::fromLatin1(titles[column]);
    }

private:
    // The fields are in the order of the header titles. The array size, the column count of 4 and
    // the titles must change together.
    std::vector<std::array<QString, 4>> m_rows;
};

// Gives the first and last index, not the full list: a selection of 2 and 5 reads "2–5", just as 2
// to 5 does. The empty case comes first because begin() must not be dereferenced there.
QString describe(const TRVIndexSet& indexes)
{
    if (indexes.empty())
        return QStringLiteral("none");
    return indexes.size() == 1 ? QString::number(*indexes.begin())
                               : QStringLiteral("%1–%2").arg(*indexes.begin()).arg(*indexes.rbegin());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Declared before the window, so it is destroyed after the grid that holds its address.
    SampleDataSource dataSource;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Table grid"));
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TRVTableGrid;
    auto* status = new QLabel;
    layout->addWidget(grid);
    layout->addWidget(status);
    grid->setDataSource(&dataSource);
    grid->setAllowsEditing(true);
    grid->reloadData();

    // The observer stays in a local until main returns and is destroyed before the window deletes
    // the grid and label its callback captured. The label is blank until the first notification,
    // since nothing fills it beforehand.
    const NotificationObserver observer = NotificationCenter::defaultCenter().addObserver(
        TRVTableGridDidChangeSelectionNotification, grid, [grid, status](const Notification&) {
            status->setText(QStringLiteral("Columns %1, rows %2")
                                .arg(describe(*grid->selectedColumnIndexes()), describe(*grid->selectedRowIndexes())));
        });
    window.resize(520, 360);
    window.show();
    grid->setFocus();
    return application.exec();
}
