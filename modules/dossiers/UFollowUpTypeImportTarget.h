#pragma once
// Where an imported follow-up type file goes: the type chosen in the type
// settings window and its item, choice and settings rows, written in that
// window's transaction. The settings window implements it.

#include <QList>
#include <QPair>
#include <QString>

class TFollowUpTypeImportTarget {
public:
    virtual ~TFollowUpTypeImportTarget() = default;

    virtual int chosenType() const = 0;
    // One code column of the type's settings row (CODE_REG_SUIV, CODE_NAT_SUIV, CODE_DEP_SUIV).
    virtual void setTypeCode(const QString& column, const QString& value) = 0;
    // Posts a new item with these columns and returns its number.
    virtual int appendItem(const QList<QPair<QString, QString>>& columns) = 0;
    virtual void appendChoice(int item, const QString& label, const QString& order) = 0;
};
