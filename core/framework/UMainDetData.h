#pragma once
// The base of every record window: QDetail holds the record in the window's
// transaction trDetail. Naming the window takes the record lock under the
// window name (read-only when someone else holds it); SetData loads the record
// of a key as new (ruAppend) or existing (ruEdit), the key's values bound to
// QDetail's parameters by name (pKeyValue, or "p" and the key field); "Ok" and
// "Enregistrer" post every dataset of the window and of its frames and commit;
// closing rolls back, releases the lock and refreshes the list the window came
// from.

#include "core/framework/UMainMDI.h"
#include "core/framework/URecordWindow.h"

#include <QPointer>
#include <QVariant>

class QLabel;
class QMenu;
class QPushButton;
class TFMainLstData;

namespace db {
class DataSet;
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

class TFMainDetData : public TFMainMDI, public TRecordWindow {
    Q_OBJECT
public:
    explicit TFMainDetData(QWidget* parent = nullptr);
    ~TFMainDetData() override;

    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;
    // The one loading of a record, which the factory calls and modules
    // override (calling this one first). A module that overrides it and still
    // calls the form below adds "using TFMainDetData::SetData;".
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    // The same with the key in pieces, as scripts and older callers give it.
    void SetData(TRUODataMode mMode, const QVariant& mKeyValue, const QString& mKeyField, TFMainLstData* mParentForm,
                 int mKeyValue2, const QString& mKeyField2);
    // The key of the record shown (a new record's once it was saved).
    TRecordKey recordKey() const;
    virtual bool ChangePage();
    virtual void LockData(bool GrantCause);
    void HideData(bool GrantCause);

    // nullptr = the window's own components.
    void PostAllDataset(ui::ComponentList* mComponent = nullptr);
    void RefreshSlaveDataset(ui::ComponentList* mComponent = nullptr);
    void RefreshAllDataset(ui::ComponentList* mComponent = nullptr);
    void ApplyUpdates(db::DataSet& Dataset);
    void InfoArchive(int mNUMSEQ);
    // Attaches the French spell checking to the window's rich-text editors,
    // frames and their panels included; run when the window is first shown.
    void AssocSpell(ui::ComponentList& mComponent);
    // "Ok" (mStay false) closes, "Enregistrer" (mStay true) reloads and stays.
    virtual void SaveData(bool mStay);

    void btOkClick() { SaveData(false); }
    void btEnregDetClick() { SaveData(true); }
    void QDetailAfterInsert();

    TRUODataMode FEditMode = ruEdit;
    QVariant FKeyValue;
    QString FKeyField;
    QVariant FKeyValue2 = 0;
    QString FKeyField2;
    QPointer<TFMainLstData> FFormParent;

    QPushButton* btOk;
    QPushButton* btEnregDet;
    QPushButton* btEtats;
    QLabel* imgClos;
    QLabel* imgAlert;
    QLabel* lbInfoPanBot;
    db::Transaction* trDetail;
    db::Query* QDetail;
    db::UpdateSQL* upDetail;
    db::DataSource* dsDetail;
    QMenu* popEtats;

    static QString historyWarning();
    static QString noModifyRightText();
    static QString noViewRightText();
    static QString infoArchiveText();

    ReportKind reportKind() const override { return ReportKind::Record; }
    db::DataSet* reportDataSet() const override;
    QList<QMenu*> reportMenus() const override { return {popEtats}; }
    void saveBeforeReport() override { btEnregDetClick(); }

protected:
    void FormShow() override;
    void FormClose() override;
    // A new record's window keeps its temporary name after its first save:
    // the record's own lock (the name its opener gives windows of that
    // record, prefix and key) is taken then, and released on close, so that
    // another workstation opening the record by its key finds it held.
    // Read-only when someone else holds it already.
    void lockSavedRecord();
    QString savedRecordLock() const { return m_savedRecordLock; }

private:
    QString m_savedRecordLock;
    void buildButtons();
    void bindKey(const TRecordKey& mKey);
    void showHistoryCopy();
    void popEtatsPopup();
};
