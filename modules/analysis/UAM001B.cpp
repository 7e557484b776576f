/*
 * Runs a two-page dialog that turns a database view and a selection of its columns into a report
 * template file. loadChoices lists the follow-ups with their view names, and chooseFollowUp
 * accepts one only if its view exists; m_current holds its index, or -1, and gates the second page
 * and finish. next reads the view's columns into m_available, and the add, remove and sort methods
 * then work on that list, m_used and m_sort. These lists are the model: refreshGrids redraws both
 * tables from them, so a table row is also a list index. finish collects the state, writes the
 * template and opens it.
 */
#include "modules/analysis/UAM001B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "modules/analysis/AxisSqlBuilder.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report_error.h"
#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds an empty grid for single-row selection. NoEditTriggers blocks text editing only; check
// boxes still react, because they depend on the flags of their item.
QTableWidget* fieldGrid(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// Restores the column order of the view after fields have moved: with orders 0 and 3 in the list,
// an appended field of order 1 ends up between them.
void sortByOrder(QList<TFAM001B::Field>& fields)
{
    std::stable_sort(fields.begin(), fields.end(),
                     [](const TFAM001B::Field& a, const TFAM001B::Field& b) { return a.order < b.order; });
}

} // namespace

TFAM001B::TFAM001B(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM001B"));
    setWindowTitle(CaptionText);
    setModal(true);
    resize(760, 480);
    const TFormKit kit(this);
    trWizard = kit.transaction(QStringLiteral("trWizard"));

    lbEtape = new QLabel(TypeStepText, this);
    lbEtape->setObjectName(QStringLiteral("lbEtape"));
    lbEtape->setTextFormat(Qt::RichText);
    lbEtape->setWordWrap(true);
    lbEtape->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lbEtape->setFixedWidth(190);
    lbEtape->setStyleSheet(QStringLiteral("background: #ffffff; padding: 6px"));

    pcWizard = new QStackedWidget(this);
    pcWizard->setObjectName(QStringLiteral("pcWizard"));
    tsType = new QWidget(pcWizard);
    tsType->setObjectName(QStringLiteral("tsType"));
    tsChamps = new QWidget(pcWizard);
    tsChamps->setObjectName(QStringLiteral("tsChamps"));
    // The order of insertion fixes the page numbers, 0 for the type and 1 for the fields, which
    // showPage, next and previous use as plain numbers.
    pcWizard->addWidget(tsType);
    pcWizard->addWidget(tsChamps);

    auto* typeLayout = new QVBoxLayout(tsType);
    auto* kindBox = new QGroupBox(QStringLiteral(" Type d'état à créer "), tsType);
    kindBox->setObjectName(QStringLiteral("gbType"));
    auto* kindLayout = new QVBoxLayout(kindBox);
    rbTableauBord = new QRadioButton(QStringLiteral("Tableau de bord"), kindBox);
    rbTableauBord->setObjectName(QStringLiteral("rbTableauBord"));
    rbParticulier = new QRadioButton(QStringLiteral("État particulier (état concernant un seul élément)"), kindBox);
    rbParticulier->setObjectName(QStringLiteral("rbParticulier"));
    rbParticulier->setChecked(true);
    kindLayout->addWidget(rbTableauBord);
    kindLayout->addWidget(rbParticulier);
    typeLayout->addWidget(kindBox);
    auto* followUpBox = new QGroupBox(QStringLiteral(" Suivi "), tsType);
    followUpBox->setObjectName(QStringLiteral("gbSuivi"));
    auto* followUpLayout = new QVBoxLayout(followUpBox);
    followUpLayout->addWidget(new QLabel(QStringLiteral("Suivis concerné :"), followUpBox));
    cbSuivi = new QComboBox(followUpBox);
    cbSuivi->setObjectName(QStringLiteral("cbSuivi"));
    followUpLayout->addWidget(cbSuivi);
    // Radio buttons with the same parent exclude one another, so this box keeps the status choice
    // independent of the report kind chosen above.
    gbStatus = new QGroupBox(followUpBox);
    gbStatus->setObjectName(QStringLiteral("gbStatus"));
    gbStatus->setFlat(true);
    auto* statusLayout = new QVBoxLayout(gbStatus);
    rbTous = new QRadioButton(QStringLiteral("Tous les status"), gbStatus);
    rbTous->setObjectName(QStringLiteral("rbTous"));
    rbTous->setChecked(true);
    rbEnCours = new QRadioButton(QStringLiteral("Suivis en cours"), gbStatus);
    rbEnCours->setObjectName(QStringLiteral("rbEnCours"));
    rbTermines = new QRadioButton(QStringLiteral("Suivis terminés"), gbStatus);
    rbTermines->setObjectName(QStringLiteral("rbTermines"));
    for (QRadioButton* button : {rbTous, rbEnCours, rbTermines})
        statusLayout->addWidget(button);
    followUpLayout->addWidget(gbStatus);
    typeLayout->addWidget(followUpBox);
    typeLayout->addStretch();

    auto* fieldsLayout = new QHBoxLayout(tsChamps);
    auto* availableColumn = new QVBoxLayout;
    availableColumn->addWidget(new QLabel(QStringLiteral("Champs disponibles"), tsChamps));
    sgDisponibles = fieldGrid(tsChamps, QStringLiteral("sgDisponibles"), {QStringLiteral("Champ")});
    availableColumn->addWidget(sgDisponibles);
    fieldsLayout->addLayout(availableColumn);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    // Adds each button to the column as it is created, so the order of the calls below is the
    // order from top to bottom.
    const auto moveButton = [&](const char* name, const QString& text) {
        auto* button = new QPushButton(text, tsChamps);
        button->setObjectName(QLatin1String(name));
        moves->addWidget(button);
        return button;
    };
    btAjouterTout = moveButton("btAjouterTout", QStringLiteral("&Ajouter tout >>"));
    btAjouter = moveButton("btAjouter", QStringLiteral("A&jouter >"));
    btRetirer = moveButton("btRetirer", QStringLiteral("< &Retirer"));
    btRetirerTout = moveButton("btRetirerTout", QStringLiteral("<< R&etirer tout"));
    moves->addStretch();
    fieldsLayout->addLayout(moves);
    auto* usedColumn = new QVBoxLayout;
    usedColumn->addWidget(new QLabel(QStringLiteral("Champs utilisés"), tsChamps));
    sgUtilises =
        fieldGrid(tsChamps, QStringLiteral("sgUtilises"), {QStringLiteral("Champ"), QStringLiteral("Trier sur...")});
    usedColumn->addWidget(sgUtilises);
    fieldsLayout->addLayout(usedColumn);

    btPrecedent = kit.button(this, QStringLiteral("btPrecedent"), QStringLiteral("&Précédent"), -1);
    btSuivant = kit.button(this, QStringLiteral("btSuivant"), QStringLiteral("&Suivant"), -1);
    btTerminer = kit.button(this, QStringLiteral("btTerminer"), QStringLiteral("&Terminer"), -1);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(lbEtape);
    body->addWidget(pcWizard, 1);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btPrecedent, btSuivant, btTerminer, btAnnuler})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // One connection covers both kinds: toggled fires when this button is switched on and also
    // when the other one switches it off.
    connect(rbTableauBord, &QRadioButton::toggled, this, [this] { kindChanged(); });
    // activated reports user choices only. chooseFollowUp can therefore reset the combo box itself
    // without being called again.
    connect(cbSuivi, &QComboBox::activated, this, [this](int index) { chooseFollowUp(index); });
    connect(btSuivant, &QPushButton::clicked, this, [this] { next(); });
    connect(btPrecedent, &QPushButton::clicked, this, [this] { previous(); });
    connect(btTerminer, &QPushButton::clicked, this, [this] { finish(); });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAjouterTout, &QPushButton::clicked, this, [this] { addAll(); });
    // currentRow is -1 when no row is current; add and remove ignore an index outside their list.
    connect(btAjouter, &QPushButton::clicked, this, [this] { add(sgDisponibles->currentRow()); });
    connect(btRetirer, &QPushButton::clicked, this, [this] { remove(sgUtilises->currentRow()); });
    connect(btRetirerTout, &QPushButton::clicked, this, [this] { removeAll(); });
    connect(sgDisponibles, &QTableWidget::cellDoubleClicked, this, [this](int row) { add(row); });
    // A double click removes a field only in the name column, because the second column holds the
    // sort check box.
    connect(sgUtilises, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 0)
            remove(row);
    });
    // itemChanged also fires while refreshGrids fills the table. Without the m_refreshing test,
    // redrawing would be taken for a user's tick and call setSort.
    connect(sgUtilises, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_refreshing && item->column() == 1)
            setSort(item->row(), item->checkState() == Qt::Checked);
    });

    resourcesFolder = Session::current().resourcesFolder;
    // The default chooser can be replaced from outside. Without a proposed path the dialog starts
    // in the resources folder with no file selected; cancelling gives an empty string, which
    // finish takes as "do not save". The default suffix completes a name typed without an
    // extension.
    chooseFile = [this](const QString& proposed) {
        QFileDialog dialog(this, CaptionText, proposed.isEmpty() ? resourcesFolder : proposed, FileFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("fr3"));
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    };
    // The main window is looked up when a template is opened, not when the dialog is built;
    // without one, nothing opens.
    openDesigner = [](const QString& path) {
        if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
            main->CreateUAM001A(path);
    };

    // rbParticulier was checked before the connections existed, so the status box must be adjusted
    // by hand here. loadChoices leaves m_current at -1, and showPage then sets the buttons and
    // disables the fields page accordingly.
    kindChanged();
    loadChoices();
    showPage(0);
}

QString TFAM001B::folderLabel(const FollowUpChoice& choice)
{
    // A table attribute's label holds " : tableau "; the cut applies to any
    // label with a colon, a type's too, as the proposal always made it.
    const int colon = int(choice.label.indexOf(QLatin1Char(':')));
    // For "Travaux : tableau Lots" the colon is at index 8, so left(7) gives "Travaux" without the
    // space. A colon at index 0 or 1 gives an empty label, which proposedFile turns down.
    return colon < 0 ? choice.label : choice.label.left(qMax(0, colon - 1));
}

QString TFAM001B::proposedFile(const QString& resourcesFolder, bool dashboard, const FollowUpChoice& choice)
{
    // With an empty folder, QDir would resolve the relative path against the current directory, so
    // nothing is proposed.
    if (resourcesFolder.isEmpty())
        return {};
    QString relative;
    if (dashboard) {
        relative = QStringLiteral("Tableaux de bord/Nouvel état.fr3");
    } else {
        const QString label = folderLabel(choice).trimmed();
        // The label names one folder under "Etats/Suivi/", never a way out of it.
        if (label.isEmpty() || label.contains(QLatin1Char('/')) || label.contains(QLatin1Char('\\'))
            || label.contains(QLatin1String("..")))
            return {};
        relative = QStringLiteral("Etats/Suivi/") + label + QStringLiteral("/Nouvel état.fr3");
    }
    const QString path = QDir(resourcesFolder).filePath(relative);
    // Only the folder has to exist; the file itself is neither tested nor created. With "/res/"
    // and the label "Travaux : tableau Lots", the proposal is "/res/Etats/Suivi/Travaux/Nouvel
    // état.fr3". An empty result still lets the user pick a file.
    return QFileInfo(path).dir().exists() ? path : QString();
}

void TFAM001B::loadChoices()
{
    // The list and the combo box are emptied and refilled together, because an index in one is
    // used directly in the other.
    m_choices.clear();
    cbSuivi->clear();
    m_current = -1;
    // Without a database the list stays empty and m_current stays -1, which keeps the wizard on
    // its first page.
    if (!trWizard->database())
        return;
    if (!trWizard->active())
        trWizard->start();
    // Both halves of the union must supply the same four columns, so the types fill the last one
    // with a typed null. The left joins keep entries that have no row in REF_SUIVI; their code
    // reads as an empty string. "order by 2" sorts the merged rows by label.
    db::Statement statement(trWizard->database(), trWizard);
    // The types with their codes, then the table attributes with their types' codes.
    statement.prepare(QStringLiteral(
        "select p.NUM_REF_SP, p.LIBELLE_REF_SP, s.CODE_DEP_SUIV, cast(null as varchar(50)) "
        "from REF_SP p left join REF_SUIVI s on s.NUM_ACT_SUIV = p.NUM_REF_SP where p.NUM_CAT_REF_SP = 900 "
        "union all "
        "select m.NUM_MOD_DON, p.LIBELLE_REF_SP || ' : tableau ' || m.LIB_MOD_DON, s.CODE_DEP_SUIV, m.CODE_DEP_DON "
        "from REF_MODELE_DON m join REF_SP p on p.NUM_REF_SP = m.ACTIVITE_MOD_DON "
        "left join REF_SUIVI s on s.NUM_ACT_SUIV = m.ACTIVITE_MOD_DON where m.TYPE_MOD_DON = 'Tableau' "
        "order by 2"));
    statement.execute();
    // Prepared once and executed again for each table attribute with a new parameter.
    db::Statement typeOf(trWizard->database(), trWizard);
    typeOf.prepare(QStringLiteral("select ACTIVITE_MOD_DON from REF_MODELE_DON where NUM_MOD_DON = :NUM"));
    while (statement.fetch()) {
        FollowUpChoice choice;
        choice.key = statement.value(0).toInt();
        choice.label = statement.value(1).toString();
        const QString typeCode = statement.value(2).toString().trimmed();
        // The key alone tells the two halves of the union apart: 900012 is named as a type, 57 as
        // a table attribute.
        if (choice.isType()) {
            choice.view = analysis::AxisSqlBuilder::typeViewName(typeCode, choice.key);
        } else {
            typeOf.setParam(QStringLiteral("NUM"), choice.key);
            typeOf.execute();
            // A missing row counts as type 0. The cursor is closed right after this read, so that
            // the next attribute can execute the statement again.
            const int type = typeOf.fetch() ? typeOf.value(0).toInt() : 0;
            typeOf.close();
            choice.view = analysis::AxisSqlBuilder::tableItemViewName(
                typeCode, type, {choice.key, statement.value(3).toString().trimmed(), {}});
        }
        // Entries are kept even when their view name is empty or the view is missing;
        // chooseFollowUp warns once such an entry is picked.
        m_choices.append(choice);
        cbSuivi->addItem(choice.label);
    }
    // Qt makes the first item added to an empty combo box the current one. Resetting it keeps the
    // display in step with m_current, where nothing is chosen yet.
    cbSuivi->setCurrentIndex(-1);
}

bool TFAM001B::viewExists(const QString& view)
{
    // Besides turning down an empty name, this test matters to fillFields and firstNumber: they
    // join the name into their SQL text, where a parameter cannot stand for a relation.
    if (view.isEmpty() || !analysis::AxisSqlBuilder::isSafeViewName(view) || !trWizard->database())
        return false;
    // The callers rely on this start: fillFields and firstNumber use the same transaction after
    // this check without starting it themselves.
    if (!trWizard->active())
        trWizard->start();
    db::Statement statement(trWizard->database(), trWizard);
    // A non-null RDB$VIEW_BLR separates views from tables, and the system flag leaves out the
    // server's own relations. The name is compared as stored, so its case counts.
    statement.prepare(QStringLiteral("Select RDB$RELATION_NAME from RDB$RELATIONS\n"
                                     "where RDB$VIEW_BLR is not NULL and RDB$SYSTEM_FLAG = 0\n"
                                     "and RDB$RELATION_NAME = :pView"));
    statement.setParam(QStringLiteral("pView"), view);
    statement.execute();
    return statement.fetch();
}

void TFAM001B::chooseFollowUp(int index)
{
    // The earlier choice is dropped before the test. With entry 2 current, picking entry 5 whose
    // view is missing shows the warning and leaves nothing chosen, rather than returning to 2.
    m_current = -1;
    if (index >= 0 && index < m_choices.size()) {
        if (viewExists(m_choices[index].view)) {
            m_current = index;
        } else {
            ui::messages().warning(MissingViewText);
        }
    }
    // Brings the combo box back in line after a refusal, or after a call with an index that did
    // not come from it.
    if (cbSuivi->currentIndex() != m_current)
        cbSuivi->setCurrentIndex(m_current);
    // Shows the same page again to refresh what is enabled; if the fields page was open and no
    // follow-up remains, showPage falls back to the first page.
    showPage(pcWizard->currentIndex());
}

void TFAM001B::kindChanged()
{
    // Only the visibility changes. The selected status is kept while hidden, and wizardChoices
    // reports it for either kind.
    gbStatus->setVisible(rbTableauBord->isChecked());
}

void TFAM001B::showPage(int page)
{
    const bool fieldsEnabled = m_current >= 0;
    // The fields page needs an accepted follow-up; a request for it without one ends on page 0.
    if (page == 1 && !fieldsEnabled)
        page = 0;
    const bool entering = pcWizard->currentIndex() != page || page == 1;
    pcWizard->setCurrentIndex(page);
    tsChamps->setEnabled(fieldsEnabled);
    if (page == 0) {
        lbEtape->setText(TypeStepText);
        btPrecedent->setEnabled(false);
        // Stays enabled even when nothing is chosen, since next checks that itself and does
        // nothing.
        btSuivant->setEnabled(true);
        btTerminer->setEnabled(false);
    } else {
        lbEtape->setText(FieldsStepText);
        btPrecedent->setEnabled(true);
        btSuivant->setEnabled(false);
        // A template needs at least one field, so this depends on m_used; refreshGrids repeats the
        // test after each move.
        btTerminer->setEnabled(!m_used.isEmpty());
    }
    Q_UNUSED(entering);
}

void TFAM001B::next()
{
    if (pcWizard->currentIndex() != 0 || m_current < 0)
        return;
    // The fields are read anew on each pass, so going back and then forward again discards the
    // earlier selection and sort order. Filling comes first so that showPage sees the new lists.
    fillFields();
    showPage(1);
    btTerminer->setEnabled(false);
}

void TFAM001B::previous()
{
    if (pcWizard->currentIndex() == 1)
        showPage(0);
}

void TFAM001B::fillFields()
{
    m_available.clear();
    m_used.clear();
    m_sort.clear();
    // value returns a default entry for an index out of range. Its view name is empty, so
    // viewExists refuses it and both grids are shown empty.
    const QString view = m_choices.value(m_current).view;
    if (!viewExists(view)) {
        refreshGrids();
        return;
    }
    db::Statement statement(trWizard->database(), trWizard);
    // The statement is prepared but not executed: the column descriptions are enough, and no row
    // is read.
    statement.prepare(QStringLiteral("SELECT *\nFROM ") + view);
    // The column index becomes the field's order, which sortByOrder later uses to put moved fields
    // back in place.
    for (int column = 0; column < statement.columnCount(); ++column)
        m_available.append({statement.column(column).displayName(), column, false});
    refreshGrids();
}

void TFAM001B::refreshGrids()
{
    // Setting items raises itemChanged, so the flag must cover the whole rebuild.
    m_refreshing = true;
    sgDisponibles->setRowCount(int(m_available.size()));
    for (int row = 0; row < m_available.size(); ++row)
        sgDisponibles->setItem(row, 0, new QTableWidgetItem(m_available[row].name));
    sgUtilises->setRowCount(int(m_used.size()));
    for (int row = 0; row < m_used.size(); ++row) {
        sgUtilises->setItem(row, 0, new QTableWidgetItem(m_used[row].name));
        auto* tick = new QTableWidgetItem;
        // Without the selectable and editable flags, this cell only offers its check box.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(m_used[row].sort ? Qt::Checked : Qt::Unchecked);
        sgUtilises->setItem(row, 1, tick);
    }
    m_refreshing = false;
    // On the first page the button must stay disabled whatever m_used holds, so it is updated only
    // while the fields are shown.
    if (pcWizard->currentIndex() == 1)
        btTerminer->setEnabled(!m_used.isEmpty());
}

void TFAM001B::add(int availableRow)
{
    if (availableRow < 0 || availableRow >= m_available.size())
        return;
    // takeAt moves the field, so it is in exactly one of the two lists at a time.
    m_used.append(m_available.takeAt(availableRow));
    sortByOrder(m_used);
    refreshGrids();
}

void TFAM001B::addAll()
{
    m_used.append(m_available);
    m_available.clear();
    sortByOrder(m_used);
    refreshGrids();
}

void TFAM001B::remove(int usedRow)
{
    if (usedRow < 0 || usedRow >= m_used.size())
        return;
    Field field = m_used.takeAt(usedRow);
    // m_sort holds the names of the used fields whose sort flag is set. Clearing both here keeps
    // them in agreement, and a field added again later starts unsorted.
    if (field.sort)
        m_sort.removeOne(field.name);
    field.sort = false;
    m_available.append(field);
    sortByOrder(m_available);
    refreshGrids();
}

void TFAM001B::removeAll()
{
    // Applies the same sort clean-up as remove to each field, but sorts and redraws once at the
    // end instead of per field.
    for (Field& field : m_used) {
        if (field.sort)
            m_sort.removeOne(field.name);
        field.sort = false;
        m_available.append(field);
    }
    m_used.clear();
    sortByOrder(m_available);
    refreshGrids();
}

void TFAM001B::setSort(int usedRow, bool sort)
{
    // A call that changes nothing stops here; otherwise setting a ticked field again would enter
    // its name twice in m_sort.
    if (usedRow < 0 || usedRow >= m_used.size() || m_used[usedRow].sort == sort)
        return;
    m_used[usedRow].sort = sort;
    if (sort)
        m_sort.append(m_used[usedRow].name);
    else
        m_sort.removeOne(m_used[usedRow].name);
    refreshGrids();
}

analysis::ReportWizardChoices TFAM001B::wizardChoices() const
{
    analysis::ReportWizardChoices result;
    result.kind = rbTableauBord->isChecked() ? analysis::ReportWizardChoices::Kind::Dashboard
                                             : analysis::ReportWizardChoices::Kind::SingleRecord;
    result.status = rbEnCours->isChecked() ? analysis::ReportWizardChoices::Status::Running
        : rbTermines->isChecked()          ? analysis::ReportWizardChoices::Status::Finished
                                           : analysis::ReportWizardChoices::Status::All;
    const FollowUpChoice choice = m_choices.value(m_current);
    // The index test is needed because the default entry has key 0, which would pass for a table
    // attribute when nothing is chosen.
    result.tableAttribute = m_current >= 0 && !choice.isType();
    result.view = choice.view;
    for (const Field& field : m_used)
        result.usedFields << field.name;
    // This is also true while no fields have been loaded, so it has meaning only together with
    // usedFields. Those follow the column order of the view, whereas sortFields keeps the ticking
    // order.
    result.everyFieldUsed = m_available.isEmpty();
    result.sortFields = m_sort;
    return result;
}

QString TFAM001B::firstNumber(const QString& view)
{
    db::Statement statement(trWizard->database(), trWizard);
    // The view name is joined into the text, so the caller must have passed it through viewExists,
    // as finish does. Without an order clause the server decides which row comes first. An empty
    // view or a null number gives "0".
    statement.prepare(QStringLiteral("SELECT FIRST 1 NUM_SUIV FROM ") + view);
    statement.execute();
    return statement.fetch() && !statement.isNull(0) ? QString::number(statement.value(0).toLongLong())
                                                     : QStringLiteral("0");
}

bool TFAM001B::finish()
{
    // Guards the direct access to m_choices below as well as the need for at least one field.
    if (m_current < 0 || m_used.isEmpty())
        return false;
    const QString proposed = proposedFile(resourcesFolder, rbTableauBord->isChecked(), m_choices[m_current]);
    // An unset chooseFile has the same effect as a cancelled dialog: nothing is written and the
    // wizard stays open.
    const QString path = chooseFile ? chooseFile(proposed) : QString();
    if (path.isEmpty())
        return false;
    try {
        analysis::ReportWizardChoices choices = wizardChoices();
        // The view may have been dropped since it was chosen, so it is tested again before
        // firstNumber and the generator use its name. Throwing sends this case through the same
        // message and return as the other errors.
        if (!viewExists(choices.view))
            throw report::ReportError(MissingViewText);
        if (choices.kind == analysis::ReportWizardChoices::Kind::SingleRecord)
            choices.firstNumber = firstNumber(choices.view);
        // The template is generated in full before writeFile is called, so an error in generation
        // leaves an existing file untouched. After a failure the dialog stays open with its
        // selections, ready for another try.
        report::Fr3Writer().writeFile(analysis::ReportWizardGenerator::generate(choices), path);
    } catch (const std::exception& error) {
        ui::messages().error(QString::fromUtf8(error.what()));
        return false;
    }
    // Runs only once the file is written, and outside the try block, so an exception from the
    // designer is not reported as a failed save.
    if (openDesigner)
        openDesigner(path);
    accept();
    return true;
}
