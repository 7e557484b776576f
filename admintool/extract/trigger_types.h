#pragma once
// Texts and flags of RDB$TRIGGER_TYPE codes: the table-trigger codes (one
// action, or several packed as two-bit slots), and the database triggers
// (ON CONNECT...) and DDL triggers (BEFORE CREATE TABLE...) of Firebird 3.

#include <QString>

namespace wyn {

struct TTriggerTypeFlags {
    bool BeforeInsert = false;
    bool AfterInsert = false;
    bool BeforeUpdate = false;
    bool AfterUpdate = false;
    bool BeforeDelete = false;
    bool AfterDelete = false;
    bool operator==(const TTriggerTypeFlags& other) const;
};

class TriggerTypes {
public:
    // Code families of Firebird 3 (bits 13 and 14 of the code).
    static bool isDatabaseTrigger(qint64 code);
    static bool isDdlTrigger(qint64 code);

    static QString GetTriggerTypeText(qint64 code);
    static void DecodeTriggerType(qint64 code, TTriggerTypeFlags& flags);

private:
    static QString tableTriggerText(qint64 code);
    static QString databaseTriggerText(qint64 code);
    static QString ddlTriggerText(qint64 code);
};

} // namespace wyn
