/*
 * Shows a contact's relations as a tree: its companies with their members, or its own members, and
 * then its groups. GetTreeIndiv builds the whole tree for a root contact, or just the branch under
 * a clicked node, so the tree grows click by click. A node keeps its contact number at the head of
 * its text and its kind in a data role; the click handlers read both back. Two queries share one
 * transaction, because members are read while the list of companies is still being walked.
 */
#include "modules/contacts/UFrmLiaIndiv.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Holds the node's Image value next to the icon, as the kind cannot be read back from a picture.
constexpr int kImageRole = Qt::UserRole + 1;

// The shared menu pictures standing for the frame's node images.
int menuImage(TFrmLiaIndiv::Image image)
{
    switch (image) {
    case TFrmLiaIndiv::Individual: return 3;
    case TFrmLiaIndiv::Company: return 7;
    case TFrmLiaIndiv::Group: return 145;
    case TFrmLiaIndiv::Heading: return 16;
    }
    return -1;
}

// Maps the EST_SOC values: 1 is a company, 2 a group, and everything else counts as an individual.
// mTreeDblClick does the reverse, so the two must agree.
TFrmLiaIndiv::Image memberImage(int kind)
{
    return kind == 1 ? TFrmLiaIndiv::Company : kind == 2 ? TFrmLiaIndiv::Group : TFrmLiaIndiv::Individual;
}

void expandAll(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int child = 0; child < node->childCount(); ++child)
        expandAll(node->child(child));
}

QString text(const db::Query& query, const char* name)
{
    return query.fieldByName(QLatin1String(name))->asString();
}

} // namespace

TFrmLiaIndiv::TFrmLiaIndiv(QWidget* parent, db::Database* database) : TRUOFrame(parent)
{
    setObjectName(QStringLiteral("FrmLiaIndiv"));
    const TFormKit kit(this, components(), database ? database : TFormKit::runDatabase());
    trLiaIndiv = kit.transaction(QStringLiteral("trLiaIndiv"));
    QLia = kit.query(QStringLiteral("QLia"), trLiaIndiv);
    Qlia2 = kit.query(QStringLiteral("Qlia2"), trLiaIndiv);
    mTree = new QTreeWidget(this);
    mTree->setObjectName(QStringLiteral("mTree"));
    mTree->setHeaderHidden(true);
    mTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(mTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { mTreeClick(node); });
    connect(mTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { mTreeDblClick(node); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTree);
}

TFrmLiaIndiv::~TFrmLiaIndiv() = default;

// Reads the number back from a label: "123: NAME (role)" gives 123. Without a colon the whole text
// is converted, so a plain name, such as the root's, gives 0. Labels built by the other methods
// must therefore keep the number before the first colon.
int TFrmLiaIndiv::NumeroRUO(const QString& chaine)
{
    const int colon = chaine.indexOf(u':');
    return (colon < 0 ? chaine : chaine.left(colon)).trimmed().toInt();
}

int TFrmLiaIndiv::imageOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kImageRole).toInt() : -1;
}

QTreeWidgetItem* TFrmLiaIndiv::addNode(QTreeWidgetItem* parent, const QString& text, Image image)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(mTree);
    node->setText(0, text);
    node->setData(0, kImageRole, int(image));
    node->setIcon(0, ui::MenuImages::instance().icon(menuImage(image)));
    return node;
}

// Every statement passed here must use the parameters NUM and SEQ. The query's previous result is
// lost, so a caller must not reuse a query it is still walking.
void TFrmLiaIndiv::openQuery(db::Query& query, const QString& sql, const QVariant& number, const QVariant& sequence)
{
    query.close();
    query.setSql(sql);
    query.setParam(QStringLiteral("NUM"), number);
    query.setParam(QStringLiteral("SEQ"), sequence);
    query.open();
}

// Runs on Qlia2 because GetTreeIndiv calls it from inside its loop over QLia; using QLia here
// would destroy that loop's rows.
void TFrmLiaIndiv::addCompanyMembers(QTreeWidgetItem* heading, const QVariant& company, const QVariant& sequence)
{
    openQuery(*Qlia2,
              QStringLiteral("select * from V_LIA_INDIV_SOC where NUM_SOC_LIA = :NUM and SEQ_SOC_LIA = :SEQ "
                             "order by NOM_INDIV, PNOM_INDIV"),
              company, sequence);
    for (Qlia2->first(); !Qlia2->eof(); Qlia2->next())
        addNode(heading,
                text(*Qlia2, "NUM_INDIV_LIA") + QStringLiteral(": ") + text(*Qlia2, "NOM_INDIV") + u' '
                    + text(*Qlia2, "PNOM_INDIV") + QStringLiteral(" (") + text(*Qlia2, "LIBELLE_LIA") + u')',
                Qlia2->fieldByName(QStringLiteral("EST_SOC_LIA"))->asInteger() == 1 ? Company : Individual);
}

// Reopens QLia, so it may run only once the caller has finished with its rows. The heading is
// added even when the contact belongs to no group.
void TFrmLiaIndiv::addGroups(QTreeWidgetItem* parent, int number, int sequence)
{
    QTreeWidgetItem* heading = addNode(parent, QStringLiteral("Groupes"), Heading);
    openQuery(*QLia,
              QStringLiteral("select * from V_LIA_INDIV_GRP where NUM_INDIV_LIA = :NUM and SEQ_INDIV_LIA = :SEQ "
                             "order by NOM_GRP_LIA"),
              number, sequence);
    for (QLia->first(); !QLia->eof(); QLia->next())
        addNode(heading, text(*QLia, "NUM_GRP_LIA") + QStringLiteral(": ") + text(*QLia, "NOM_GRP_LIA"), Group);
}

void TFrmLiaIndiv::GetTreeIndiv(int mIndiv, int mSeqIndiv, QTreeWidgetItem* NewRoot)
{
    if (NewRoot) {
        // takeChildren detaches the children and passes their ownership to the caller, hence the
        // deletion.
        qDeleteAll(NewRoot->takeChildren());
    } else {
        mTree->clear();
        // The root's identity changes with a whole new tree only. Unfolding a branch leaves it
        // alone, as expandedElsewhere and the double click rely on it.
        m_rootIndiv = mIndiv;
        m_rootSeqIndiv = mSeqIndiv;
    }
    if (trLiaIndiv->active())
        trLiaIndiv->commit();
    openQuery(*QLia,
              QStringLiteral("select * from GEN_INDIV where NUM_INDIV = :NUM and SEQ_INDIV = :SEQ "
                             "order by NOM_INDIV, PNOM_INDIV"),
              mIndiv, mSeqIndiv);
    // An unknown contact leaves the tree empty, or the clicked node without children.
    if (QLia->isEmpty())
        return;
    const int kind = QLia->fieldByName(QStringLiteral("EST_SOC_INDIV"))->asInteger();
    const QString name =
        kind == 0 ? text(*QLia, "NOM_INDIV") + u' ' + text(*QLia, "PNOM_INDIV") : text(*QLia, "NOM_INDIV");
    // A clicked node keeps its text and image, number included; a new root gets the bare name,
    // without a number.
    QTreeWidgetItem* root = NewRoot ? NewRoot : addNode(nullptr, name, memberImage(kind));
    if (kind == 0) {
        QTreeWidgetItem* companies = addNode(root, QStringLiteral("Sociétés"), Heading);
        openQuery(*QLia,
                  QStringLiteral("select * from V_LIA_INDIV_SOC where NUM_INDIV_LIA = :NUM and SEQ_INDIV_LIA = :SEQ "
                                 "order by RAISON_SOC"),
                  mIndiv, mSeqIndiv);
        for (QLia->first(); !QLia->eof(); QLia->next()) {
            QTreeWidgetItem* company =
                addNode(companies,
                        text(*QLia, "NUM_SOC_LIA") + QStringLiteral(": ") + text(*QLia, "RAISON_SOC")
                            + QStringLiteral(" (") + text(*QLia, "LIBELLE_LIA") + u')',
                        Company);
            // The company's full member list is read, so the contact itself can appear again below
            // its own company.
            addCompanyMembers(addNode(company, QStringLiteral("Membres"), Heading),
                              QLia->fieldByName(QStringLiteral("NUM_SOC_LIA"))->value(),
                              QLia->fieldByName(QStringLiteral("SEQ_SOC_LIA"))->value());
        }
    } else if (kind == 1) {
        addCompanyMembers(addNode(root, QStringLiteral("Membres"), Heading), mIndiv, mSeqIndiv);
    } else {
        QTreeWidgetItem* members = addNode(root, QStringLiteral("Membres"), Heading);
        openQuery(*QLia,
                  QStringLiteral("select * from V_LIA_INDIV_GRP where NUM_GRP_LIA = :NUM and SEQ_GRP_LIA = :SEQ "
                                 "order by NOM_INDIV, PNOM_INDIV"),
                  mIndiv, mSeqIndiv);
        for (QLia->first(); !QLia->eof(); QLia->next())
            addNode(members,
                    text(*QLia, "NUM_INDIV_LIA") + QStringLiteral(": ") + text(*QLia, "NOM_INDIV") + u' '
                        + text(*QLia, "PNOM_INDIV"),
                    memberImage(QLia->fieldByName(QStringLiteral("EST_SOC_LIA"))->asInteger()));
    }
    // Comes after the three branches, whose loops over QLia are finished by now.
    addGroups(root, mIndiv, mSeqIndiv);
    expandAll(root);
}

// Tells whether unfolding the node would repeat something already in the tree. The root is
// compared through m_rootIndiv because its label has no number: with root 12, clicking a node "12:
// NAME" gives true at the first node examined. For other numbers, a node with the same number must
// already have children; the clicked node is part of the walk as well.
bool TFrmLiaIndiv::expandedElsewhere(const QTreeWidgetItem* clicked) const
{
    const int number = NumeroRUO(clicked->text(0));
    const QTreeWidgetItem* first = mTree->topLevelItem(0);
    for (QTreeWidgetItemIterator each(mTree); *each; ++each) {
        const QTreeWidgetItem* node = *each;
        if (node == first || imageOf(node) == Heading)
            continue;
        if (number == m_rootIndiv)
            return true;
        if (NumeroRUO(node->text(0)) == number && node->childCount() > 0)
            return true;
    }
    return false;
}

void TFrmLiaIndiv::mTreeClick(QTreeWidgetItem* node)
{
    if (!node || imageOf(node) == Heading || node == mTree->topLevelItem(0))
        return;
    if (expandedElsewhere(node) || node->childCount() > 0)
        return;
    // Branches are read at sequence 0, whatever the sequence of the root.
    GetTreeIndiv(NumeroRUO(node->text(0)), 0, node);
}

void TFrmLiaIndiv::mTreeDblClick(QTreeWidgetItem* node)
{
    if (!node || imageOf(node) == Heading || node == mTree->topLevelItem(0))
        return;
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return;
    const int image = imageOf(node);
    const int kind = image == Company ? 1 : image == Group ? 2 : 0;
    // The label goes to the card whole, number included, and the sequence is the one the tree was
    // built with.
    main->CreateUAM009C(NumeroRUO(node->text(0)), kind, nullptr, node->text(0), m_rootSeqIndiv);
}
