/*
 * Fills an in-memory table with generated records and shows it in a fully configured grid. The
 * constructor sets the order: the table is filled first because a footer quotes its record count,
 * then columns and options are set, and only then is the grid given its data source. Table, source
 * and grid are Qt children of the window, which deletes them.
 */
#include "grid/demo/GridDemoWindow.h"

#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/decimal.h"
#include "platform/db/memtable.h"

#include <QDate>

namespace {
const char* const kCities[] = {"Rennes", "Vannes", "Brest", "Quimper", "Lorient", "Saint-Brieuc", "Dinan", "Redon"};
const char* const kNames[] = {"Le Goff", "Le Gall", "Tanguy", "Morvan",  "Kerjean",
                              "Guillou", "Riou",    "Cadiou", "Le Bihan"};
} // namespace

GridDemoWindow::GridDemoWindow(int rowCount, QWidget* parent)
    : QMainWindow(parent),
      m_table(new db::MemTable(this)),
      m_source(new db::DataSource(this)),
      m_grid(new TBMDBGrid(this))
{
    setWindowTitle(QStringLiteral("Grille de données"));
    fillTable(rowCount);
    m_source->setDataSet(m_table);
    buildColumns();
    m_grid->SetOptions(m_grid->Options() + dgMultilineTitle + dgFooters + dgMultiSelect);
    m_grid->SetFrozenCols(1);
    m_grid->SetRowColored(2);
    m_grid->SetDataSource(m_source);
    m_grid->OnTitleBtnClick = [](TCustomMDBGrid* grid, int, TDBGColumn* column) {
        // Worked out before the loop clears the markers, since the clicked column is cleared as
        // well. A column showing smDown turns to smUp; one showing smUp or nothing turns to
        // smDown.
        const TSortMarker next = column->Title()->SortMarker() == smDown ? smUp : smDown;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            grid->Columns()[i]->Title()->setSortMarker(smNone);
        column->Title()->setSortMarker(next);
    };
    setCentralWidget(m_grid);
    resize(900, 520);
}

GridDemoWindow::~GridDemoWindow() = default;

void GridDemoWindow::fillTable(int rowCount)
{
    m_table->addField("NUM_ADR", db::FieldType::Integer);
    m_table->addField("NOM_ADR", db::FieldType::String, 40);
    m_table->addField("PRENOM_ADR", db::FieldType::String, 30);
    m_table->addField("VILLE", db::FieldType::String, 30);
    m_table->addField("CP", db::FieldType::String, 5);
    m_table->addField("DATE_CREATION", db::FieldType::Date);
    m_table->addField("COTISATION", db::FieldType::Decimal)->setPrecision(15, 2);
    m_table->addField("ACTIF", db::FieldType::SmallInt);
    m_table->open();
    // Keeps attached views from following every appended row; enableControls comes after the
    // return to the first record.
    m_table->disableControls();
    const QDate start(2020, 1, 1);
    for (int i = 1; i <= rowCount; ++i) {
        m_table->append();
        m_table->fieldByName("NUM_ADR")->setValue(i);
        // The remainders must match the array lengths, 9 names and 8 cities. Row 1 takes index 1
        // in both, "Le Gall" and "Vannes".
        m_table->fieldByName("NOM_ADR")->setValue(QString::fromLatin1(kNames[i % 9]));
        m_table->fieldByName("PRENOM_ADR")->setValue(QStringLiteral("Prénom %1").arg(i));
        m_table->fieldByName("VILLE")->setValue(QString::fromLatin1(kCities[i % 8]));
        // Yields 29000 to 35999, five digits that fit the field; row 1 gets 29037.
        m_table->fieldByName("CP")->setValue(QString::number(29000 + (i * 37) % 7000));
        m_table->fieldByName("DATE_CREATION")->setValue(start.addDays(i % 2000));
        // Goes through a decimal string, so amounts are exact: row 1 gets 21.50, and the range is
        // 20.50 to 99.50.
        m_table->fieldByName("COTISATION")
            ->setValue(QVariant::fromValue(db::Decimal::fromString(QString::number(20 + i % 80) + ".50")));
        m_table->fieldByName("ACTIF")->setValue(i % 4 == 0 ? 0 : 1);
        m_table->post();
    }
    m_table->first();
    m_table->enableControls();
}

void GridDemoWindow::buildColumns()
{
    // The position in this table is the column index used further down, so moving an entry means
    // adjusting those indexes. Neighbours with the same text before '|' are meant to share an
    // upper title.
    struct Spec {
        const char* field;
        const char* caption;
        int width;
    } specs[] = {
        {"NUM_ADR", "N°", 60},
        {"NOM_ADR", "Identité|Nom", 120},
        {"PRENOM_ADR", "Identité|Prénom", 120},
        {"VILLE", "Adresse|Ville", 110},
        {"CP", "Adresse|Code postal", 80},
        {"DATE_CREATION", "Création", 90},
        {"COTISATION", "Cotisation", 90},
        {"ACTIF", "Actif", 50},
    };
    for (const Spec& spec : specs) {
        TDBGColumn* column = m_grid->Columns().Add();
        column->setFieldName(QString::fromUtf8(spec.field));
        column->Title()->SetCaption(QString::fromUtf8(spec.caption));
        column->SetWidth(spec.width);
    }
    TDBGColumn* active = m_grid->Columns()[7];
    active->Checkbox()->setActive(true);
    m_grid->Columns()[6]->SetAlignment(Qt::AlignRight);
    m_grid->Columns()[6]->Footer()->setAlignment(Qt::AlignRight);
    // The count is read once here, so the footer does not follow later changes to the table.
    m_grid->Columns()[1]->Footer()->setText(QStringLiteral("%1 contacts").arg(m_table->recordCount()));
    m_grid->Columns()[6]->Footer()->setText(QStringLiteral("Total"));
    // The postal code column starts with smDown, so the first click on its title shows smUp.
    m_grid->Columns()[4]->Title()->setSortMarker(smDown);
}
