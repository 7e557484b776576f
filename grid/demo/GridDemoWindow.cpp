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
const char* const kNames[] = {"Le Goff", "Le Gall", "Tanguy", "Morvan", "Kerjean", "Guillou", "Riou", "Cadiou", "Le Bihan"};
}  // namespace

GridDemoWindow::GridDemoWindow(int rowCount, QWidget* parent)
    : QMainWindow(parent), table_(new db::MemTable(this)), source_(new db::DataSource(this)), grid_(new TBMDBGrid(this)) {
  setWindowTitle(QStringLiteral("Grille de données"));
  fillTable(rowCount);
  source_->setDataSet(table_);
  buildColumns();
  grid_->SetOptions(grid_->Options() + dgMultilineTitle + dgFooters + dgMultiSelect);
  grid_->SetFrozenCols(1);
  grid_->SetRowColored(2);
  grid_->SetDataSource(source_);
  grid_->OnTitleBtnClick = [](TCustomMDBGrid* grid, int, TDBGColumn* column) {
    const TSortMarker next = column->Title()->SortMarker() == smDown ? smUp : smDown;
    for (int i = 0; i < grid->Columns().Count(); ++i)
      grid->Columns()[i]->Title()->setSortMarker(smNone);
    column->Title()->setSortMarker(next);
  };
  setCentralWidget(grid_);
  resize(900, 520);
}

GridDemoWindow::~GridDemoWindow() = default;

void GridDemoWindow::fillTable(int rowCount) {
  table_->addField("NUM_ADR", db::FieldType::Integer);
  table_->addField("NOM_ADR", db::FieldType::String, 40);
  table_->addField("PRENOM_ADR", db::FieldType::String, 30);
  table_->addField("VILLE", db::FieldType::String, 30);
  table_->addField("CP", db::FieldType::String, 5);
  table_->addField("DATE_CREATION", db::FieldType::Date);
  table_->addField("COTISATION", db::FieldType::Decimal)->setPrecision(15, 2);
  table_->addField("ACTIF", db::FieldType::SmallInt);
  table_->open();
  table_->disableControls();
  const QDate start(2020, 1, 1);
  for (int i = 1; i <= rowCount; ++i) {
    table_->append();
    table_->fieldByName("NUM_ADR")->setValue(i);
    table_->fieldByName("NOM_ADR")->setValue(QString::fromLatin1(kNames[i % 9]));
    table_->fieldByName("PRENOM_ADR")->setValue(QStringLiteral("Prénom %1").arg(i));
    table_->fieldByName("VILLE")->setValue(QString::fromLatin1(kCities[i % 8]));
    table_->fieldByName("CP")->setValue(QString::number(29000 + (i * 37) % 7000));
    table_->fieldByName("DATE_CREATION")->setValue(start.addDays(i % 2000));
    table_->fieldByName("COTISATION")->setValue(QVariant::fromValue(db::Decimal::fromString(QString::number(20 + i % 80) + ".50")));
    table_->fieldByName("ACTIF")->setValue(i % 4 == 0 ? 0 : 1);
    table_->post();
  }
  table_->first();
  table_->enableControls();
}

void GridDemoWindow::buildColumns() {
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
    TDBGColumn* column = grid_->Columns().Add();
    column->setFieldName(QString::fromUtf8(spec.field));
    column->Title()->SetCaption(QString::fromUtf8(spec.caption));
    column->SetWidth(spec.width);
  }
  TDBGColumn* active = grid_->Columns()[7];
  active->Checkbox()->setActive(true);
  grid_->Columns()[6]->SetAlignment(Qt::AlignRight);
  grid_->Columns()[6]->Footer()->setAlignment(Qt::AlignRight);
  grid_->Columns()[1]->Footer()->setText(QStringLiteral("%1 contacts").arg(table_->recordCount()));
  grid_->Columns()[6]->Footer()->setText(QStringLiteral("Total"));
  grid_->Columns()[4]->Title()->setSortMarker(smDown);
}
