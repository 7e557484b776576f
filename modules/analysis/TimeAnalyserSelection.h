#pragma once
// What the time analyser stores for the whole organisation: the period
// (STAT_DATE row 1), the five selections (STAT_TPS_REF by category; an empty
// category restricts nothing) and the saved models of selections. Everything
// goes through one transaction, committed only when the window applies its
// changes, runs the query assistant or works on a model, as the window's
// record lock keeps the organisation's other users out meanwhile.

#include "modules/analysis/TimeAnalyserTree.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace analysis {

class TimeAnalyserSelection {
public:
    enum Category { Advisers = 1, DossierItems = 2, ActionTypes = 3, Individuals = 4, ProgrammeItems = 5 };
    struct Model {
        int number = 0;
        QString label;
    };

    struct Choice {
        int number = 0;
        QString label;
    };

    explicit TimeAnalyserSelection(db::Database* database);
    ~TimeAnalyserSelection();

    db::Transaction& transaction() const { return *m_transaction; }

    QDate periodStart() const;
    QDate periodEnd() const;
    void setPeriod(const QDate& start, const QDate& end);

    // The category's numbers in ascending order.
    QList<int> numbers(int category) const;
    // The category holds exactly these numbers (a stored tree).
    void setNumbers(int category, const QList<int>& numbers);
    // False when the category already holds the number.
    bool add(int category, int number);
    void clear(int category);

    // What a selection grid offers, by label: the advisers shown in the
    // planning, the individuals with a name, the planning action types but
    // the absences (920005). Empty for the tree categories.
    QList<Choice> choices(int category) const;
    // The items of a tree category (dossiers 2, programmes 5) by label; the
    // catalogue's own root is none of them.
    QList<TimeAnalyserTree::Item> treeItems(int category) const;

    // The models by label.
    QList<Model> models() const;
    // The model of exactly that label (case counts), created when there is
    // none, takes the current selections in place of its rows; its number.
    int saveModel(const QString& label);
    // The selections become those of the model.
    void loadModel(int model);
    void renameModel(int model, const QString& label);
    void deleteModel(int model);

    void commit();

    // "CONS" 1, "SUIV" 2, "TYPE" 3, "INDIV" 4, "PRG" 5; empty / 0 for others.
    static QString categoryCode(int category);
    static int categoryOfCode(const QString& code);
    // The order a model's rows are copied in: TYPE, SUIV, PRG, INDIV, CONS.
    static const QList<int>& copyOrder();

private:
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;

    db::Database* m_database;
    std::unique_ptr<db::Transaction> m_transaction;
};

} // namespace analysis
