#pragma once
// Opens module windows by the name of their class: finds the class in the
// class registry, brings an already open window to the front instead when the
// request allows, names new windows so they can be found again (record windows
// by their key, new records by a name unique for the run and the connection).
// Record windows are reached through TRecordWindow, so the factory does not
// depend on the record base form; the tabs are TFormTabs'. TGlobalData's
// Create... operations forward here.

#include "core/framework/URecordKey.h"

#include <QList>
#include <QObject>
#include <QString>

class TFMainLstData;
class TFMainMDI;

class TFormFactory : public QObject {
    Q_OBJECT
public:
    static TFormFactory& instance();

    TFMainMDI* CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption, int mImgIndex,
                             bool mApplyStyle, bool DoRefreshData, bool AllowMultipleForm);
    // The one opener of record windows: finds the open window named by the
    // key (TRecordKey::windowName) or creates one, names it (a new record:
    // mName, "N" and NewFen) and, with DoSetData, hands it the whole key.
    // mModal shows the record as a dialog instead and returns nothing.
    TFMainMDI* CreateDetData(const QString& mClassName, const TRecordKey& mKey, TFMainLstData* mParentForm,
                             const QString& mName, const QString& mCaption, int mImgIndex, bool DoSetData = true,
                             bool mApplyStyle = true, bool mModal = false);
    // The same for a number key (-1 = new record) and for a text key, as
    // scripts and modules call them.
    TFMainMDI* CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField, TFMainLstData* mParentForm,
                             const QString& mName, const QString& mCaption, int mImgIndex, bool DoSetData,
                             bool mApplyStyle, int mKeyValue2, const QString& mKeyField2);
    TFMainMDI* CreateUAM002G(const QString& mClassName, const QString& mNum, const QString& mKeyField,
                             TFMainLstData* mParentForm, const QString& mName, const QString& mCaption, int mImgIndex,
                             bool mModal);
    int CreateModal(const QString& mClassName);
    // The web window (class TFAM015A): one reused window unless mNewWindow.
    // The window class offers the invokable methods Login(QString),
    // GoToFavorite(int) and GoToAddress(QString).
    TFMainMDI* CreateUAM015A(bool mNewWindow, const QString& mLocation, int mNumFav);
    // The documents window (class TFAM015B) on a PDF file, through its
    // invokable OpenFile(QString); several may be open.
    TFMainMDI* CreateUAM015B(const QString& Fichier);
    QString NewFen();
    void CloseAllMDIForm();

    // The tab of a window (TFormTabs): its image (the history copy changes it) and texts.
    void CreateTabForm(TFMainMDI* Sender, const QString& mCaption, int mImg);
    void SetTabImage(TFMainMDI* form, int mImg);
    int TabImage(TFMainMDI* form) const;
    int TabIndex(TFMainMDI* form) const;

    // The MDI windows from index 0 upwards (creation order).
    QList<TFMainMDI*> MDIChildren() const;
    // A caption of fewer than 18 characters whole, otherwise 17 and "...".
    static QString TabText(const QString& mCaption);

    int mNewFen = 0;

private:
    TFormFactory() = default;
    TFMainMDI* findOpen(const QString& mClassName, const QString* windowName) const;
    TFMainMDI* bringToFront(TFMainMDI* form) const;
    TFMainMDI* createWindow(const QString& mClassName);
    void showRecordModal(const QString& mClassName, const TRecordKey& mKey, TFMainLstData* mParentForm);
};
