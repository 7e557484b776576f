// The attribute values of a follow-up on the demonstration database: what
// the "Données" page shows for each kind, the check of typed values, and the
// write of every shown item back to ATTR_<type>.

#include "modules/dossiers/UFollowUpAttrValues.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::firstValue;

// Items of the demonstration type "Installation" (900001).
constexpr int kType = 900001;
constexpr int kDateItem = 1, kFloatItem = 2, kTextItem = 3, kYesNoItem = 4, kAdviserItem = 5, kContactItem = 6,
              kFarmItem = 7, kProductionItem = 8, kFormItem = 9, kIntegerItem = 10, kHiddenItem = 17;

class FollowUpAttrValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
        transaction = std::make_unique<db::Transaction>(database.get());
        values = std::make_unique<TFollowUpAttrValues>(*database, *transaction);
    }

    QVariant stored(int numSuiv, int item)
    {
        return firstValue(*database, QStringLiteral("select C_%1 from ATTR_900001 where NUM_SUIV = ?").arg(item),
                          {numSuiv});
    }

    // A new follow-up of the type, committed, without its attribute row.
    int newFollowUp()
    {
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
                                       "NUM_ACT_SUIV, NUM_INDIV_SUIV) values (50, current_date, 2, 900001, 4)"));
        return 50;
    }

    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Transaction> transaction;
    std::unique_ptr<TFollowUpAttrValues> values;
};

TEST_F(FollowUpAttrValuesTest, EveryKindIsCheckedAndWrittenFromItsText)
{
    struct Case {
        int item;
        const char* typed;
        const char* warning; // empty: accepted
        QVariant written;
    } cases[] = {
        {kFloatItem, "3,5", "", 3.5},
        {kFloatItem, "12.25", "", 12.25},
        {kFloatItem, "3,5,1", "Votre donnée n'est pas de type Flottant !", {}},
        {kDateItem, "25/12/2014", "", QDate(2014, 12, 25)},
        {kDateItem, "25/12/2014 10:30", "", QDate(2014, 12, 25)},
        {kDateItem, "31/02/2014", "Votre donnée n'est pas de type Date !", {}},
        {kDateItem, "2014-12-25", "Votre donnée n'est pas de type Date !", {}},
        {kTextItem, "l'an", "", QStringLiteral("l'an")},
        {kYesNoItem, "Non", "", 0},
        {kYesNoItem, "non", "", 0},
        {kYesNoItem, "", "", 0},
        {kYesNoItem, "Oui", "", 1},
        {kYesNoItem, "oui", "", 1},
        {kYesNoItem, "OUI", "Votre donnée n'est pas de type Oui/Non !", {}},
        {kIntegerItem, "12a", "Votre donnée n'est pas de type Entier !", {}},
        {kIntegerItem, "-12", "", -12},
        {kIntegerItem, "", "", {}},
        {kTextItem, "", "", {}},
        {kFloatItem, "", "", {}},
        {kDateItem, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        values->LoadAttr(kType, 1);
        const QString kind = values->item(c.item)->TYPE_MOD_DON;
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(TFollowUpAttrValues::CheckAttrValue(typed, kind).toStdString(), c.warning);
        if (*c.warning)
            continue;
        TFollowUpAttrValues::Row edited = *values->row(c.item);
        edited.Valeur = typed;
        values->updateRow(edited);
        values->SaveAttr(kType, 1);
        transaction->commit();
        const QVariant value = stored(1, c.item);
        if (c.written.isNull()) {
            EXPECT_TRUE(value.isNull()) << qPrintable(value.toString());
        } else if (c.written.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(value.toDouble(), c.written.toDouble());
        } else if (c.written.typeId() == QMetaType::QDate) {
            EXPECT_EQ(value.toDate(), c.written.toDate());
        } else {
            EXPECT_EQ(value.toString().trimmed(), c.written.toString());
        }
    }
}

TEST_F(FollowUpAttrValuesTest, StoredValuesShowAsTheirLabelsInFrenchFormats)
{
    values->LoadAttr(kType, 1);
    const QString contactName =
        firstValue(*database, QStringLiteral("select NOM_ADR from V_GEN_ADRESSE where NUM_ADR = 7"))
            .toString()
            .trimmed();
    struct Case {
        int item;
        QString shown;
        QVariant key;
    } cases[] = {
        {kDateItem, QStringLiteral("01/04/2025"), {}},
        {kFloatItem, QStringLiteral("48,5"), {}},
        {kTextItem, QStringLiteral("Lait"), {}},
        {kYesNoItem, QStringLiteral("Oui"), {}},
        {kAdviserItem, QStringLiteral("LE BRETON Yann"), 3},
        {kContactItem, contactName, 7},
        {kFarmItem, QStringLiteral("GAEC de Kerléo"), 1},
        {kProductionItem, QStringLiteral("Lait de vache"), 4101001},
        {kFormItem, QStringLiteral("GAEC"), 201002},
        {kIntegerItem, QStringLiteral("2"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const TFollowUpAttrValues::Row* row = values->row(c.item);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Valeur, c.shown);
        EXPECT_EQ(row->ValRef.isNull(), c.key.isNull());
        if (!c.key.isNull())
            EXPECT_EQ(row->ValRef.toInt(), c.key.toInt());
    }
    EXPECT_FALSE(contactName.isEmpty());
    // The hidden item is neither shown nor written, and keeps its value.
    EXPECT_EQ(values->row(kHiddenItem), nullptr);
    values->SaveAttr(kType, 1);
    EXPECT_EQ(values->lastWriteCount(), 10);
    transaction->commit();
    EXPECT_EQ(stored(1, kHiddenItem).toString().trimmed(), QStringLiteral("A-1998-114"));
    // Saving what was loaded changes no value.
    EXPECT_EQ(stored(1, kAdviserItem).toInt(), 3);
    EXPECT_DOUBLE_EQ(stored(1, kFloatItem).toDouble(), 48.5);
    EXPECT_EQ(stored(1, kDateItem).toDate(), QDate(2025, 4, 1));
}

TEST_F(FollowUpAttrValuesTest, GroupTabsComeInOrderWithEveryItemLast)
{
    values->LoadAttr(kType, 1);
    EXPECT_EQ(
        values->tabs(),
        (QStringList{QStringLiteral("Financement"), QStringLiteral("Projet"), QStringLiteral("Toutes les données")}));
    auto numbers = [](const std::vector<TFollowUpAttrValues::Row>& rows) {
        std::vector<int> result;
        for (const auto& row : rows)
            result.push_back(row.NUM_MOD_DON);
        return result;
    };
    EXPECT_EQ(numbers(values->FilterAttr(QStringLiteral("Projet"))), (std::vector<int>{1, 2, 3, 6, 7, 8}));
    EXPECT_EQ(numbers(values->FilterAttr(QStringLiteral("Financement"))), (std::vector<int>{4, 5, 9}));
    // A group is matched exactly, and an item without a group shows only under every item.
    EXPECT_TRUE(values->FilterAttr(QStringLiteral("projet")).empty());
    EXPECT_EQ(numbers(values->FilterAttr(TFollowUpAttrValues::allTabCaption())),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(FollowUpAttrValuesTest, ChoicesFollowTheKind)
{
    values->LoadAttr(kType, 1);
    EXPECT_EQ(values->choices(kYesNoItem), (QStringList{QStringLiteral("Oui"), QStringLiteral("Non")}));
    EXPECT_EQ(values->choices(kTextItem),
              (QStringList{QString(), QStringLiteral("Lait"), QStringLiteral("Maraîchage"),
                           QStringLiteral("Grandes cultures")}));
    // A text item without choices and the other kinds offer no list.
    EXPECT_TRUE(values->choices(kHiddenItem).isEmpty());
    EXPECT_TRUE(values->choices(kIntegerItem).isEmpty());
}

TEST_F(FollowUpAttrValuesTest, AFollowUpWhosePageWasNeverShownWritesOnlyItsRow)
{
    const int numSuiv = newFollowUp();
    values->SaveAttr(kType, numSuiv);
    EXPECT_EQ(values->lastWriteCount(), 0);
    transaction->commit();
    EXPECT_EQ(firstValue(*database, QStringLiteral("select count(*) from ATTR_900001 where NUM_SUIV = 50")).toInt(), 1);
    EXPECT_TRUE(stored(numSuiv, kContactItem).isNull());
}

TEST_F(FollowUpAttrValuesTest, TheAttributeRowGoesWithTheWindowsRollback)
{
    const int numSuiv = newFollowUp();
    values->LoadAttr(kType, numSuiv);
    transaction->rollback();
    EXPECT_EQ(firstValue(*database, QStringLiteral("select count(*) from ATTR_900001 where NUM_SUIV = 50")).toInt(), 0);
}

TEST_F(FollowUpAttrValuesTest, UnsetStaleAndClearedLookupKeys)
{
    const int numSuiv = newFollowUp();
    testdb::execute(*database,
                    QStringLiteral("insert into ATTR_900001 (NUM_SUIV, C_5, C_7, C_8) values (50, 999, 0, 1)"));
    values->LoadAttr(kType, numSuiv);
    // An individual never set shows empty with the key 0; stale keys show their raw number.
    EXPECT_EQ(values->row(kContactItem)->Valeur, QString());
    EXPECT_EQ(values->row(kContactItem)->ValRef.toInt(), 0);
    EXPECT_EQ(values->row(kAdviserItem)->Valeur, QStringLiteral("999"));
    EXPECT_EQ(values->row(kFarmItem)->Valeur, QStringLiteral("0"));
    // The production item had key 1, which no production row has.
    EXPECT_EQ(values->row(kProductionItem)->Valeur, QStringLiteral("1"));
    TFollowUpAttrValues::Row cleared = *values->row(kProductionItem);
    cleared.Valeur.clear();
    cleared.ValRef = QVariant();
    values->updateRow(cleared);
    values->SaveAttr(kType, numSuiv);
    transaction->commit();
    EXPECT_EQ(stored(numSuiv, kContactItem).toInt(), 0);
    EXPECT_FALSE(stored(numSuiv, kContactItem).isNull());
    EXPECT_EQ(stored(numSuiv, kAdviserItem).toInt(), 999);
    EXPECT_EQ(stored(numSuiv, kFarmItem).toInt(), 0);
    EXPECT_TRUE(stored(numSuiv, kProductionItem).isNull());
    // A stale individual key is kept too, with nothing shown.
    testdb::execute(*database, QStringLiteral("update ATTR_900001 set C_6 = 99999 where NUM_SUIV = 50"));
    values->LoadAttr(kType, numSuiv);
    EXPECT_EQ(values->row(kContactItem)->Valeur, QString());
    values->SaveAttr(kType, numSuiv);
    transaction->commit();
    EXPECT_EQ(stored(numSuiv, kContactItem).toInt(), 99999);
}

} // namespace
