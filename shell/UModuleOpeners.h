#pragma once
// The openers of the record and list windows that many modules share: each
// asks the form factory for its window with the class, name, caption and
// image that window always has, then gives it what it needs through the
// window's role (core/framework/U...Role.h). An open window keeps its state:
// what a new window is given is not given again. TFMainRUO offers them to
// every module.

#include "core/framework/UMainMDI.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TFMainLstData;
class TMainWindowInterface;

class TModuleOpeners {
public:
    explicit TModuleOpeners(TMainWindowInterface& main) : m_main(main) {}

    // mTypIndiv: 0 individual, 1 company, 2 group.
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                             int mSEQ_INDIV);
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite);
    TFMainMDI* CreateUAM024E(const QString& mACT, int mActNum);
    TFMainMDI* CreateUAM024H(const QString& mACT);
    void CreateUAM024M(int mACT, const QStringList& list, const QString& view, const QString& mWhere);
    TFMainMDI* CreateUAM006B(int mNumCou, TFMainLstData* mParentForm, const QString& mCaption,
                             const QString& mTypeCourrier, int mNumCarnet);
    TFMainMDI* CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet);
    TFMainMDI* CreateUAM030A();
    TFMainMDI* CreateUAM001A(const QString& mReportName);
    int CreateUAM002E(const QString& mType);
    void CreateUAM022A();
    // Nothing while no home page is registered.
    TFMainMDI* ShowHomePage();
    TFMainMDI* homePage() const { return m_homePage; }

    static int contactTabImage(int mTypIndiv);
    static QString analyserBusyMessage(const QString& holder);

    static inline const QString AnalyserLock = QStringLiteral("FAM022A");

private:
    TMainWindowInterface& m_main;
    QPointer<TFMainMDI> m_homePage;
};
