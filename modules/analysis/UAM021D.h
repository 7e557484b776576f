#pragma once
// "AM021-D:<intercommunality>": one intercommunality of REF_COM_INTER, its
// label, numbers and type (page "InterCommunalité"), and its member communes
// (page "Communes").

#include "core/framework/UMainDetData.h"

class QTabWidget;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class UpdateSQL;
} // namespace db

namespace ui {
class DBEdit;
class DBLookupComboBox;
} // namespace ui

class TFAM021D : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM021D(QWidget* parent = nullptr);

    void LockData(bool GrantCause) override;

    db::Query* QType;
    db::DataSource* DSType;
    db::Query* QCommunes;
    db::UpdateSQL* upCommunes;
    db::DataSource* DSCommunes;

    QTabWidget* pcInter;
    ui::DBEdit* edLibelle;
    ui::DBEdit* edNum;
    ui::DBEdit* edNumAdm;
    ui::DBLookupComboBox* cbType;
    TBMDBGrid* gridCommunes;

    static QString tooLongMessage(const QString& label, int length);

private:
    void pageChanging(int index);
    void QDetailBeforePost();

    int m_page = 0;
};
