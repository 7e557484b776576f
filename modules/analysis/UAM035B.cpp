/*
 * Edits one question of BCN_GEN: its theme, keywords, text and answer. The constructor supplies
 * the select and the statements that write changes back, then binds the editors to dsDetail.
 * SetData locks the form for users without the right to change it, and QDetailBeforePost checks
 * the text lengths before a record is written. The limits and their labels sit in one table that
 * both the check and its message use.
 */
#include "modules/analysis/UAM035B.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

// Column, label shown to the user and greatest length accepted. QDetailBeforePost goes through the
// rows in this order, so with several texts too long the first one here is reported.
const TFAM035B::TextLimit TFAM035B::kTextLimits[3] = {
    {"QUESTION_BCN", "Question", 500},
    {"REPONSE_BCN", "Réponse", 4096},
    {"MOT_CLEF_BCN", "Mots clefs", 255},
};

QString TFAM035B::tooLongMessage(const QString& label, int length)
{
    return QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères.").arg(label).arg(length);
}

TFAM035B::TFAM035B(QWidget* parent) : TFMainDetData(parent)
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from BCN_GEN"),
                                QStringLiteral("where NUM_BCN=:NUM_BCN")});
    QDetail->setKeyFields(QStringLiteral("NUM_BCN"));
    // A new question gets its number from INC_NUM_BCN when it is posted, so until then edNum has
    // none to show.
    QDetail->setGenerator(QStringLiteral("NUM_BCN"), QStringLiteral("INC_NUM_BCN"), db::GeneratorMode::OnPost);
    upDetail->setInsertSQL(QStringLiteral("insert into BCN_GEN (NUM_BCN, QUESTION_BCN, REPONSE_BCN, THEME_BCN, "
                                          "MOT_CLEF_BCN) values (:NUM_BCN, :QUESTION_BCN, :REPONSE_BCN, "
                                          ":THEME_BCN, :MOT_CLEF_BCN)"));
    // The key is absent from the set list, so saving cannot renumber a question; the row is found
    // by the key it was read with.
    upDetail->setModifySQL(QStringLiteral("update BCN_GEN set QUESTION_BCN = :QUESTION_BCN, REPONSE_BCN = "
                                          ":REPONSE_BCN, THEME_BCN = :THEME_BCN, MOT_CLEF_BCN = :MOT_CLEF_BCN "
                                          "where NUM_BCN = :OLD_NUM_BCN"));
    upDetail->setDeleteSQL(QStringLiteral("delete from BCN_GEN where NUM_BCN = :OLD_NUM_BCN"));
    // NUM_BCN is closed to input at the field itself after each opening, in addition to the
    // read-only editor.
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_BCN"))->setReadOnly(true);
        RefreshAllDataset();
    });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { QDetailBeforePost(); });

    QTheme = kit.query(QStringLiteral("QTheme"), trDetail);
    // Offers the REF_SP rows of category 930, in the order of ORDER_REF_SP and then by label where
    // that is equal.
    QTheme->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                               QStringLiteral("where NUM_CAT_REF_SP = 930"),
                               QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QTheme->setReadOnly(true);
    DSTheme = kit.dataSource(QStringLiteral("DSTheme"), QTheme);

    edNum = own(new ui::DBEdit(panForm));
    edNum->setObjectName(QStringLiteral("edNum"));
    edNum->setDataSource(dsDetail);
    edNum->setDataField(QStringLiteral("NUM_BCN"));
    edNum->setReadOnly(true);
    edQuestion = own(new ui::DBMemo(panForm));
    edQuestion->setObjectName(QStringLiteral("edQuestion"));
    edQuestion->setDataSource(dsDetail);
    edQuestion->setDataField(QStringLiteral("QUESTION_BCN"));
    edReponse = own(new ui::DBMemo(panForm));
    edReponse->setObjectName(QStringLiteral("edReponse"));
    edReponse->setDataSource(dsDetail);
    edReponse->setDataField(QStringLiteral("REPONSE_BCN"));
    // Shows LIBELLE_REF_SP but stores the matching NUM_REF_SP in THEME_BCN, so a theme can be
    // reworded without touching the questions.
    cbTheme = own(new ui::DBLookupComboBox(panForm));
    cbTheme->setObjectName(QStringLiteral("cbTheme"));
    cbTheme->setListSource(DSTheme);
    cbTheme->setKeyField(QStringLiteral("NUM_REF_SP"));
    cbTheme->setListField(QStringLiteral("LIBELLE_REF_SP"));
    cbTheme->setDataSource(dsDetail);
    cbTheme->setDataField(QStringLiteral("THEME_BCN"));
    edMotClef = own(new ui::DBEdit(panForm));
    edMotClef->setObjectName(QStringLiteral("edMotClef"));
    edMotClef->setDataSource(dsDetail);
    edMotClef->setDataField(QStringLiteral("MOT_CLEF_BCN"));

    auto* form = new QFormLayout(panForm);
    form->addRow(QStringLiteral("N° Question RUO"), edNum);
    form->addRow(QStringLiteral("Thème"), cbTheme);
    form->addRow(QStringLiteral("Mots clefs"), edMotClef);
    form->addRow(QStringLiteral("Question"), edQuestion);
    form->addRow(QStringLiteral("Réponse"), edReponse);
    edNum->setMaximumWidth(120);
    edQuestion->setFixedHeight(80);
    edReponse->setMinimumHeight(160);
    resize(640, 480);
}

// The right is tested after the base has loaded the record, so that the lock applies to the
// finished state. Missing form services count as no right, and the record can then only be read.
void TFAM035B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    // The right that disables the list's "add" also guards editing.
    TFormServices* s = TFormKit::services();
    if (!s || !s->AllowAccess(QStringLiteral("FIC_BCN"), 2))
        LockData(true);
}

// Closes the editors for either value of GrantCause; the parameter is just passed to the base.
// edNum is not listed because the constructor has already made it read only. The theme box is
// disabled as a whole, which also keeps its list from opening.
void TFAM035B::LockData(bool GrantCause)
{
    TFMainDetData::LockData(GrantCause);
    edQuestion->setReadOnly(true);
    edReponse->setReadOnly(true);
    edMotClef->setReadOnly(true);
    cbTheme->setEnabled(false);
}

// Throwing from beforePost stops the record from being written. Null fields are skipped, and a
// text of exactly the limit passes: 500 characters are accepted for the question, 501 are refused.
void TFAM035B::QDetailBeforePost()
{
    // The server would refuse the text in English; the user keeps it and is told the limit.
    for (const TextLimit& limit : kTextLimits) {
        db::Field* field = QDetail->fieldByName(QLatin1String(limit.field));
        // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // counts as two.
        if (!field->isNull() && field->asString().size() > limit.length)
            throw db::DatabaseError(tooLongMessage(QString::fromUtf8(limit.label), limit.length));
    }
}
