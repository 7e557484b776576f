#pragma once
// "AM035-B:Question N°...": one entry of the knowledge base (BCN_GEN), its
// question, answer, theme and keywords. Without FIC_BCN at level 2 the entry
// opens read-only, as the list disables its "add" button.

#include "core/framework/UMainDetData.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM035B : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM035B(QWidget* parent = nullptr);

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    // Read-only (held by another user or without the right): the edits too.
    void LockData(bool GrantCause) override;

    db::Query* QTheme;
    db::DataSource* DSTheme;
    ui::DBEdit* edNum;
    ui::DBMemo* edQuestion;
    ui::DBMemo* edReponse;
    ui::DBLookupComboBox* cbTheme;
    ui::DBEdit* edMotClef;

    struct TextLimit {
        const char* field;
        const char* label;
        int length;
    };
    static const TextLimit kTextLimits[3];
    static QString tooLongMessage(const QString& label, int length);

private:
    void QDetailBeforePost();
};
