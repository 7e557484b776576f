#pragma once
// The second data module: the parameter, option, rights and module services
// as the rest of the program calls them (for the current user, forwarding to
// TGlobalFunction), the one-value query, and the binding of a settings form's
// controls to the parameters by their object names.

#include <QObject>
#include <QString>
#include <QVariantMap>

class QWidget;
class TFMainLstData;
class TFMainMDI;
class TGlobalFunction;

namespace db {
class Transaction;
}

namespace ui {
class AppStyle;
}

class TGlobalData : public QObject {
    Q_OBJECT
public:
    // Works through the given module, or the program's GlobalFunction.
    explicit TGlobalData(TGlobalFunction* globalFunction = nullptr, QObject* parent = nullptr);
    ~TGlobalData() override;

    QString GetParam(const QString& IDParam);
    int GetParamInt(const QString& IDParam, int Default);
    void SetParam(const QString& IDParam, const QString& ValueParam, const QString& ObsParam = {});
    bool GetOption(const QString& mFieldName);
    void SetOption(const QString& mFieldName, bool mValue);
    QString GetOptionSTR(const QString& mFieldName);
    void SetOptionSTR(const QString& mFieldName, const QString& mValue);

    // The first column of the first row as an integer; 0 for no row or NULL.
    // Runs in mTransaction when given (left as it is), otherwise in a
    // transaction of its own. Values go in as bound parameters (:NAME).
    int GetSQLIntResult(const QString& mSQL, db::Transaction* mTransaction = nullptr);
    int GetSQLIntResult(const QString& mSQL, const QVariantMap& params, db::Transaction* mTransaction = nullptr);

    // Line edits, OUI/NON combo boxes and date edits whose object name is a
    // parameter key show its value and its comment as tool tip.
    void LoadParams(QWidget* mParentForm);
    // Writes those controls back to their existing parameters (never creates one).
    void SaveParams(QWidget* mParentForm);

    // For the logged-in user (Session).
    bool AllowAccess(const QString& mFunction, int mNiveau);
    bool AllowModule(const QString& mModule);

    // The form factory, as menus, modules, scripts and plug-ins call it; the
    // record openers hand the factory their key as one TRecordKey.
    TFMainMDI* CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption, int mImgIndex,
                             bool mApplyStyle, bool DoRefreshData, bool AllowMultipleForm);
    TFMainMDI* CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField, TFMainLstData* mParentForm,
                             const QString& mName, const QString& mCaption, int mImgIndex, bool DoSetData,
                             bool mApplyStyle, int mKeyValue2, const QString& mKeyField2);
    TFMainMDI* CreateUAM002G(const QString& mClassName, const QString& mNum, const QString& mKeyField,
                             TFMainLstData* mParentForm, const QString& mName, const QString& mCaption, int mImgIndex,
                             bool mModal);
    int CreateModal(const QString& mClassName);
    void CloseAllMDIForm();

    static QString FloatToLetter(double N, int digits);
    static QString CurrencyToLetter(double N);

    // Parameters that hold a password: their line edits are always masked.
    static bool isSecretParam(const QString& IDParam);

    // The application's look, which every form and frame follows.
    ui::AppStyle* AppStyle;

private:
    TGlobalFunction* functions() const;

    TGlobalFunction* mGlobalFunction;
};

// The instance the main block creates second; null before and after.
extern TGlobalData* GlobalData;
