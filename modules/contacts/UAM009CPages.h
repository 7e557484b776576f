#pragma once
// Builds the pages of the contact card and every control on them, each bound
// to its column of the record and named as the card's code, its tools and
// the frames of later pages find it. Behaviour stays with the card.

#include <QString>

#include <initializer_list>
#include <utility>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TAM009CReloadingLookup;
class TBMDBGrid;
class TFAM009C;
struct TAM009CAddressContact;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TAM009CPageBuilder {
public:
    explicit TAM009CPageBuilder(TFAM009C& card);
    void build();

    // The colours the three colour boxes offer, as colour codes (blue in the
    // high byte); "Défaut" stands for none.
    static void fillColours(QComboBox& box);

private:
    void buildPagers();
    void buildIndividual();
    void buildCompany();
    void buildGroup();
    void buildDetails();
    void buildIdentity(QWidget* page);
    void buildBank(QWidget* page);
    void buildSocial(QWidget* page);
    void buildMaintenance(QWidget* page);
    void buildIdentifiers(QWidget* page);
    void buildHistory();
    void buildAddressContact(QWidget* page, QFormLayout* into, const QString& suffix, TAM009CAddressContact& parts);

    QWidget* page(QTabWidget* pager, const QString& name, const QString& caption);
    QGroupBox* group(QWidget* parent, const QString& name, const QString& title);
    ui::DBEdit* edit(QWidget* parent, const QString& name, const QString& field, bool readOnly = false,
                     const QString& hint = QString());
    ui::DBLookupComboBox* lookup(QWidget* parent, const QString& name, const QString& field, db::Query* list,
                                 const QString& listField = QStringLiteral("LIBELLE_REF_SP"),
                                 const QString& keyField = QStringLiteral("NUM_REF_SP"));
    TAM009CReloadingLookup* reloadingLookup(QWidget* parent, const QString& name, const QString& field,
                                            db::Query* list);
    ui::DBMemo* memo(QWidget* parent, const QString& name, const QString& field);
    QComboBox* colourBox(QWidget* parent, const QString& name);
    QToolButton* toolButton(QWidget* parent, const QString& name, const QString& hint, int image);
    QPushButton* pushButton(QWidget* parent, const QString& name, const QString& text, int image);
    TBMDBGrid* grid(QWidget* parent, const QString& name, db::Query* data,
                    std::initializer_list<std::pair<const char*, const char*>> columns);
    db::DataSource* sourceOf(db::Query* list);

    TFAM009C& m_card;
};
