#pragma once
// What the mail opener asks of a mail record (class TFAM006B) the factory
// has just opened: its mail type and register, then the fields a new mail
// takes from them (type, today's date, register number).

#include <QString>

class TMailRecordRole {
public:
    virtual ~TMailRecordRole() = default;

    virtual void setTYPE_COURRIER(const QString& mTypeCourrier) = 0;
    virtual void setNUM_CARNET(int mNumCarnet) = 0;
    virtual void SetTypCou() = 0;
};
