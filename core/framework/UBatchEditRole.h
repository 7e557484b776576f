#pragma once
// What the main window asks of the batch-edit dialog of dossiers (class
// TFAM024M) before showing it: the follow-up type, the dossiers, the view
// and the condition they were chosen by.

#include <QString>
#include <QStringList>

class TBatchEditRole {
public:
    virtual ~TBatchEditRole() = default;

    virtual void SetParam(int mACT, const QStringList& list, const QString& view, const QString& mWhere) = 0;
};
