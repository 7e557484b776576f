#pragma once
// A fresh copy of the shipped schema with the demo data for each test, and
// small helpers to set up and read back sales rows beside the model.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

#include <memory>

class SalesDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
        database = testdb::EmbeddedTestDatabase::connect(path);
    }
    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database, sql, params);
    }
    void setParam(const QString& id, const QString& text)
    {
        run(QStringLiteral("update or insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values (?, ?) matching (ID_PARAM)"),
            {id, text});
    }
    // An invoice of the demo invoice type (1) with its lines (quantity, unit
    // price, VAT rate or empty) and discounts (percentage or empty, amount).
    int invoice(const QList<QVariantList>& lines, const QList<QVariantList>& discounts = {})
    {
        const int number =
            value(QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, DATE_CRE_COM, DATE_MOD_COM) values "
                                 "(1, current_timestamp, current_timestamp) returning NUM_COM"))
                .toInt();
        int order = 0;
        for (const QVariantList& line : lines)
            run(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NB_ART, M_UNIT_HT_ART, "
                               "M_TOTAL_HT_ART, TVA_ART) values (?, ?, ?, ?, ?, ?)"),
                {number, ++order, line.at(0), line.at(1), line.at(0).toDouble() * line.at(1).toDouble(),
                 line.value(2)});
        order = 0;
        for (const QVariantList& discount : discounts)
            run(QStringLiteral("insert into FAC_COM_REMISE (NUM_COM_REM, ORDER_REM, LIB_REM, POURCENT_REM, "
                               "MONTANT_HT_REM) values (?, ?, 'Remise', ?, ?)"),
                {number, ++order, discount.at(0), discount.value(1)});
        return number;
    }

    QString path;
    std::unique_ptr<db::Database> database;
};
