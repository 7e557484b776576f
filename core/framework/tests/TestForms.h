/*
 * Defines small list and record windows whose constructors only fill in SQL, keys and controls,
 * leaving loading and posting to the framework base classes. The lists read TEST_CONTACT in number
 * order, and the record windows look up one row through the pKeyValue parameter. Variants derive
 * from TFTestList or TFTestDetail and add one feature each, such as a frame with its own query or
 * extra datasets. Base constructors run first, so the derived ones can already use QDetail and
 * panForm.
 */
#pragma once
// Small module windows over TEST_CONTACT for the form tests.

#include "core/framework/UMainDetData.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/URuoFrame.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"

#include <QVBoxLayout>

class TFTestList : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFTestList(QWidget* parent = nullptr) : TFMainLstData(parent)
    {
        QData->setSql(QStringList{QStringLiteral("select NUM_CT, NOM_CT, VILLE_CT, NUM_ACT_CT"),
                                  QStringLiteral("from TEST_CONTACT"), QStringLiteral("order by NUM_CT")});
        // The key field has to be among the selected columns; TFTestUnkeyedList below is the same
        // kind of list without this call.
        QData->setKeyFields(QStringLiteral("NUM_CT"));
    }
    int refreshes = 0;
    void RefreshData() override
    {
        // Counted before the base class reloads, so a refresh that throws is still counted.
        ++refreshes;
        TFMainLstData::RefreshData();
    }
};

// A list that names no key field, as most module lists.
class TFTestUnkeyedList : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFTestUnkeyedList(QWidget* parent = nullptr) : TFMainLstData(parent)
    {
        QData->setSql(QStringList{QStringLiteral("select NUM_CT, NOM_CT, VILLE_CT"),
                                  QStringLiteral("from TEST_CONTACT"), QStringLiteral("order by NUM_CT")});
    }
};

// Adds no behaviour: it is a distinct class with its own meta-object, for tests that need two
// kinds of list open over the same table.
class TFTestOtherList : public TFTestList {
    Q_OBJECT
public:
    using TFTestList::TFTestList;
};

// A frame with a query of its own, posted by the window's "Enregistrer".
class TFrmTestNotes : public TRUOFrame {
    Q_OBJECT
public:
    TFrmTestNotes(db::Database* database, QWidget* parent) : TRUOFrame(parent)
    {
        // The frame has its own transaction, so its query is not tied to the one behind the
        // window's record.
        trNotes = own(new db::Transaction(database, this));
        QNotes = own(new db::Query(database, trNotes, this));
        QNotes->setObjectName(QStringLiteral("QNotes"));
        // Bound to contact 1 whatever record the window shows, so a test needs that row for the
        // frame to have something to edit.
        QNotes->setSql(QStringLiteral("select NUM_CT, VILLE_CT from TEST_CONTACT where NUM_CT = 1"));
        auto* update = new db::UpdateSQL(this);
        // Only the town is written back. The row is found through OLD_NUM_CT, a parameter apart
        // from the new values.
        update->setModifySQL(QStringLiteral("update TEST_CONTACT set VILLE_CT = :VILLE_CT where NUM_CT = :OLD_NUM_CT"));
        QNotes->setUpdateObject(update);
    }
    db::Transaction* trNotes;
    db::Query* QNotes;
};

class TFTestDetail : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFTestDetail(QWidget* parent = nullptr) : TFMainDetData(parent)
    {
        // Selects every column, although the statements below write only some of them.
        QDetail->setSql(QStringLiteral("select * from TEST_CONTACT where NUM_CT = :pKeyValue"));
        // A new record takes its NUM_CT from the INC_NUM_CT sequence, which FormTestDatabase
        // creates; without it an insert would have no primary key.
        QDetail->setGenerator(QStringLiteral("NUM_CT"), QStringLiteral("INC_NUM_CT"));
        // NUM_ACT_CT and "MixedCase" are left out, so both are null in a newly inserted row.
        upDetail->setInsertSQL(QStringLiteral("insert into TEST_CONTACT (NUM_CT, NOM_CT, VILLE_CT, ACTIF_CT) "
                                              "values (:NUM_CT, :NOM_CT, :VILLE_CT, :ACTIF_CT)"));
        upDetail->setModifySQL(QStringLiteral("update TEST_CONTACT set NOM_CT = :NOM_CT, VILLE_CT = :VILLE_CT, "
                                              "ACTIF_CT = :ACTIF_CT where NUM_CT = :OLD_NUM_CT"));
        auto* layout = new QVBoxLayout(panForm);
        edNom = own(new ui::DBEdit(panForm));
        edNom->setObjectName(QStringLiteral("edNom"));
        // Both controls share dsDetail, so they show and edit the same current row of QDetail.
        edNom->setDataSource(dsDetail);
        edNom->setDataField(QStringLiteral("NOM_CT"));
        cbActif = own(new ui::DBCheckBox(QStringLiteral("Actif"), panForm));
        cbActif->setObjectName(QStringLiteral("cbActif"));
        cbActif->setDataSource(dsDetail);
        cbActif->setDataField(QStringLiteral("ACTIF_CT"));
        layout->addWidget(edNom);
        layout->addWidget(cbActif);
    }
    ui::DBEdit* edNom;
    ui::DBCheckBox* cbActif;
};

// A record with a second key: the history copies of contacts.
class TFTestHistory : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFTestHistory(QWidget* parent = nullptr) : TFMainDetData(parent)
    {
        // TEST_CONTACT has no history columns, so the query makes them up: the date is constant
        // and the sequence echoes its parameter. With pSeq 3 the row carries 2010-05-12 and 3,
        // which shows that the second key reached the query.
        QDetail->setSql(
            QStringLiteral("select NUM_CT, NOM_CT, cast('2010-05-12' as date) as DAT_MOD_INDIV, "
                           "cast(:pSeq as integer) as SEQ_INDIV from TEST_CONTACT where NUM_CT = :pKeyValue"));
    }
};

// A record window with a frame and datasets tagged 125 and 126.
class TFTestWithFrame : public TFTestDetail {
    Q_OBJECT
public:
    explicit TFTestWithFrame(QWidget* parent = nullptr) : TFTestDetail(parent)
    {
        // The frame and the queries below take their database from QDetail, so they use whichever
        // one the base class set up.
        frame = own(new TFrmTestNotes(QDetail->database(), panForm));
        // One transaction serves the three queries below, apart from those of the record and the
        // frame.
        trOwn = own(new db::Transaction(QDetail->database(), this));
        QOnDemand = own(new db::Query(QDetail->database(), trOwn, this));
        QOnDemand->setSql(QStringLiteral("select NUM_CT from TEST_CONTACT"));
        ui::ComponentList::setTag(QOnDemand, 125);
        QPartial = own(new db::Query(QDetail->database(), trOwn, this));
        QPartial->setSql(QStringLiteral("select NUM_CT from TEST_CONTACT"));
        ui::ComponentList::setTag(QPartial, 126);
        // Same SQL as the two tagged queries but no tag, so any difference in how the three are
        // treated comes from the tag alone.
        QWhole = own(new db::Query(QDetail->database(), trOwn, this));
        QWhole->setSql(QStringLiteral("select NUM_CT from TEST_CONTACT"));
    }
    TFrmTestNotes* frame;
    db::Transaction* trOwn;
    db::Query* QOnDemand;
    db::Query* QPartial;
    db::Query* QWhole;
};

// A record window with a rich-text editor in a frame.
#include "platform/ui/db_rich_edit.h"

// Puts the editor one level down, owned by the frame and not by the window, so code that looks
// only at the window's own components will not meet it.
class TFTestRichText : public TFTestDetail {
    Q_OBJECT
public:
    explicit TFTestRichText(QWidget* parent = nullptr) : TFTestDetail(parent)
    {
        notes = own(new TFrmTestNotes(QDetail->database(), panForm));
        edObs = notes->own(new ui::DBRichEdit(notes));
    }
    TFrmTestNotes* notes;
    ui::DBRichEdit* edObs;
};
