/*
 * Supplies the default wording of the messages and the lookups that serve it in the language now
 * applied. Constructing a table turns the two constant arrays into rows, each keeping its English
 * default beside its current text, and a hash records where each key's row sits in the list.
 * Single lookups go through the hash, while passes over the whole table walk the list in order.
 * Changes touch the current texts alone, so the defaults can be restored at any time. lc() reads
 * the one shared instance, so a language must be applied to that instance for lc() to show it.
 */
#include "admintool/common/message_table.h"

namespace wyn {

namespace {

// Both members point at string literals, so the arrays below own nothing and need no work at
// start-up. A row's text becomes a QString only when a MessageTable is constructed.
struct DefaultRow {
    // Must begin with a three-character prefix, because wordsOfKey cuts off three characters
    // without looking at them. It is read as Latin-1, the same conversion lc() applies to its
    // argument, so both sides yield equal strings.
    const char* key;
    // Null where the default is the key's words: the key without "lc_", with a
    // blank before each capital that follows a lower-case letter or a digit.
    const char* englishDefault;
};

// The order here is the order in which keys() reports and updateLangConsts() asks the language;
// lookups do not depend on it. A null default suits a key whose own words are the wanted text:
// "lc_AddEvent" gives "Add Event". The text must be spelled out where the derived one would
// differ: "lc_Cancel" would give "Cancel", not "Cancelled.", and "lc_FieldType" would gain a
// blank. Placeholders are a contract with the code that formats the text, so a change to their
// number, type or order must be matched by the callers, and a literal percent sign in a pattern is
// written %%.
constexpr DefaultRow kTable[] = {
    {"lc_Action", "Action:"},
    {"lc_Active", nullptr},
    {"lc_AddEvent", nullptr},
    {"lc_Advise", "Advise:"},
    {"lc_AliasWarn", "Enter Alias property first."},
    {"lc_Alloc", "Allocated pages: %d"},
    {"lc_Array", nullptr},
    {"lc_BackoutCount", "Removals of a version of a record: %d"},
    {"lc_BadFilter", "Wrong filter"},
    {"lc_BLOBSize", "BLOB Size: %d B"},
    {"lc_BLOBTitle", "BLOB Editor - [%s]"},
    {"lc_BufNum", "Number of buffers: %d"},
    {"lc_Cancel", "Cancelled."},
    {"lc_CannotApply", "This operation cannot be applied on this object."},
    {"lc_CannotDesc", "Cannot edit description for this object."},
    {"lc_CannotExport", "Cannot export this statement."},
    {"lc_CannotImport", "Cannot import to this table."},
    {"lc_CannotUseFile", "Specified filename cannot be used for creating new database."},
    {"lc_CfgBaseFile", "Base File: %s"},
    {"lc_CfgInfo", "Configuration Info"},
    {"lc_CfgLockFile", "Lock File: %s"},
    {"lc_CfgMsgFile", "Message File: %s"},
    {"lc_CfgSecurityFile", "Security Database: %s"},
    {"lc_ClearLog", "Clear log?"},
    {"lc_Client", "Client: %s %s (%s)"},
    {"lc_Close", nullptr},
    {"lc_CM", "Connection Manager"},
    {"lc_Collate", nullptr},
    {"lc_Collation", nullptr},
    {"lc_Column", nullptr},
    {"lc_Commit", nullptr},
    {"lc_CommitError", "Commit Error at record %d: %s"},
    {"lc_CommitRet", "Commit Retaining"},
    {"lc_CompressCommit", "%d (%d) records processed - commiting changes - %d %% done"},
    {"lc_CompressFinish", "Compressing finished - %1.1f %%: %1.2f s"},
    {"lc_CompressProc", "%d (%d) records processed - %d %% done"},
    {"lc_CompressProg", "%d (%d) records processed - ratio: %1.1f %% - %d %% done"},
    {"lc_CompressQuery", "Compress all BLOBs?"},
    {"lc_ComputedBy", nullptr},
    {"lc_Confirmation", nullptr},
    {"lc_ConnectedUsers", "Connected users (%d)"},
    {"lc_Constraints", nullptr},
    {"lc_Count", "Count: %d"},
    {"lc_CreateRole", nullptr},
    {"lc_CurMem", "Current memory: %d KB"},
    {"lc_Data", nullptr},
    {"lc_Database", nullptr},
    {"lc_DatabaseFile", "Database file:"},
    {"lc_Databases", nullptr},
    {"lc_DataErrors", "Data errors: (%d)"},
    {"lc_DataFile", nullptr},
    {"lc_DataFiles", nullptr},
    {"lc_DataSaved", "Data has been saved to %s."},
    {"lc_DB", "Database:"},
    {"lc_DBCons", "Number of connections: %d"},
    {"lc_DBDBs", "Number of databases: %d"},
    {"lc_DBInfo", "Database Information"},
    {"lc_DBStat", "Database Statistics..."},
    {"lc_DDLExec", "DDL executed."},
    {"lc_DecompressFinish", "Decompressing finished: %1.2f s"},
    {"lc_DecompressQuery", "Decompress all BLOBs?"},
    {"lc_Default", nullptr},
    {"lc_DefCharset", "Default charset: %s"},
    {"lc_DefSQLDialect", "SQL dialect: %d"},
    {"lc_DeleteCount", "Database deletes: %d"},
    {"lc_Deleted", "%d row(s) deleted."},
    {"lc_DeleteQuery", "Delete selected item?"},
    {"lc_DeleteRoleQuery", "Delete selected role?"},
    {"lc_DeleteRule", nullptr},
    {"lc_DeleteUserQuery", "Delete selected user?"},
    {"lc_Dependant", "Dependent"},
    {"lc_Dependants", "Dependents"},
    {"lc_Dependencies", "Precedents"},
    {"lc_Dependency", "Precedent"},
    {"lc_Desc", "Descending"},
    {"lc_Description", nullptr},
    {"lc_Domain", nullptr},
    {"lc_Domains", nullptr},
    {"lc_Done", nullptr},
    {"lc_DoneStat", "Done: %d statements, %d errors, %1.2f s"},
    {"lc_DoneStat2", "Done: %d errors, %1.2f s"},
    {"lc_DownloadQuery", "Do you want to download it now?"},
    {"lc_DupWarn", "This name is already used."},
    {"lc_Edit", nullptr},
    {"lc_Editdesc", "Edit Description"},
    {"lc_EditStatus", "Line: %d:  Col: %d  Char: %d  Lines: %d  Selected: %d"},
    {"lc_ElapsedTime", "Elapsed time: %s"},
    {"lc_Empty", "<empty>"},
    {"lc_EmptyTable", "Do you want delete ALL records from table?"},
    {"lc_EnterRolename", "Enter new role name:"},
    {"lc_Error", nullptr},
    {"lc_ErrorAtLine", "Error at line %d: %s"},
    {"lc_EventerError", "IB Eventer Error: %d"},
    {"lc_EventName", "Event name:"},
    {"lc_EventTrig", "Event %s triggered (%d)"},
    {"lc_EventWatcher", nullptr},
    {"lc_Exception", nullptr},
    {"lc_Exceptions", nullptr},
    {"lc_ExecStmt", "Executing statement #%d"},
    {"lc_ExecTime", "Exec time: %1.2f s"},
    {"lc_ExportData", "Exporting data to %s..."},
    {"lc_Exported", "Export finished: %d records processed"},
    {"lc_ExportFinish", "Export finished: %d records processed (%s)"},
    {"lc_ExportProg", "Exporting data...please wait...%d records processed"},
    {"lc_ExportQuery", "Only data produced by one (first) statement will be exported. Continue?"},
    {"lc_ExpungeCount", "Removals of a record and all of its ancestors: %d"},
    {"lc_Extracting", "Extracting..."},
    {"lc_FetchCount", "Fetch Count: %d"},
    {"lc_Fetched", "Fetching: %d"},
    {"lc_Fetching", "Fetching..."},
    {"lc_Field", nullptr},
    {"lc_Fields", nullptr},
    {"lc_FieldType", "FieldType"},
    {"lc_ForcedWrites", "Forced writes: %s"},
    {"lc_Foreign", nullptr},
    {"lc_ForField", "Foreign Field"},
    {"lc_ForTable", "Foreign Table"},
    {"lc_Function", nullptr},
    {"lc_Generator", nullptr},
    {"lc_Generators", nullptr},
    {"lc_GenSet", "Generator set."},
    {"lc_GetRecordCount", nullptr},
    {"lc_Grant", nullptr},
    {"lc_Grants", nullptr},
    {"lc_GrantWarn", "Cannot set this privileges for this object."},
    {"lc_HostSite", "HostSite"},
    {"lc_Charset", nullptr},
    {"lc_Check", nullptr},
    {"lc_ID", nullptr},
    {"lc_Imple", "Implementation: %s"},
    {"lc_Imported1", "Import finished"},
    {"lc_ImportError", "Record %d field %d: %s"},
    {"lc_ImportFinish", "%d records imported (%d updated, %d appended)"},
    {"lc_ImportProg", "Import in progress...please wait...%d records processed"},
    {"lc_ImportQuery", "Do you want to start import?"},
    {"lc_ImportResult", "%d records imported"},
    {"lc_ImportWait", "Import in progress...please wait"},
    {"lc_Index", nullptr},
    {"lc_Indices", nullptr},
    {"lc_Information", nullptr},
    {"lc_InsertCount", "Database inserts: %d"},
    {"lc_Inserted", "%d row(s) inserted."},
    {"lc_Items", "items"},
    {"lc_Len", "Length"},
    {"lc_Length", nullptr},
    {"lc_Limbo", nullptr},
    {"lc_Local", nullptr},
    {"lc_LocalSite", "Site: %s (Local)"},
    {"lc_LowerBound", nullptr},
    {"lc_MemoryUsage", "Memory Usage [B] (Installed memory: %d MB):"},
    {"lc_Message", nullptr},
    {"lc_Mode", "Mode: %s"},
    {"lc_Modified", nullptr},
    {"lc_MultiDB", "MultiDatabase"},
    {"lc_New", nullptr},
    {"lc_NewCode", "New code"},
    {"lc_NewVersionAvail", "New version %s is available."},
    {"lc_NoConn", "<no connection>"},
    {"lc_NoNewVersion", "No new version available."},
    {"lc_NoPendTran", "No pending transactions found."},
    {"lc_NoShortcut", "No shortcut available for this object."},
    {"lc_NotCompatible1", "Selected database seems to be version 5.x or lower."},
    {"lc_NotCompatible2", "Wyn Query is compatible only with Interbase 6.x and higher databases."},
    {"lc_Note", nullptr},
    {"lc_NotNull", nullptr},
    {"lc_Number", nullptr},
    {"lc_ODS", "ODS Version: %d.%d"},
    {"lc_OnField", nullptr},
    {"lc_OpCompleted", "Operation completed"},
    {"lc_OtherStuff", "Other stuff"},
    {"lc_PageSize", "Page size: %d B"},
    {"lc_Params", "Parameters"},
    {"lc_ParsePrep", "Parsing and preparing..."},
    {"lc_PerfMon", "Performance Monitor"},
    {"lc_PivotError", "Pivot table export conditions are not properly defined."},
    {"lc_PostError", "Post Error at record %d: %s"},
    {"lc_Primary", nullptr},
    {"lc_PrimaryKeys", "Primary Keys: %s"},
    {"lc_Procedure", nullptr},
    {"lc_Procedures", nullptr},
    {"lc_Procexec", "Procedure executed."},
    {"lc_PurgeCount", "Removals of fully mature records: %d"},
    {"lc_ReadIdxCount", "Reads done via index: %d"},
    {"lc_ReadOnly", "Read only: %s"},
    {"lc_ReadSegCount", "Sequential table scans: %d"},
    {"lc_RecCount", "Record Count: %1.0n"},
    {"lc_RecordError", "Error at record %d: %s"},
    {"lc_RecordView", "Record View - [%d]"},
    {"lc_RecPendTran", "%d pending transaction found. Recovering..."},
    {"lc_RecProc", "%d records processed"},
    {"lc_RegDone", "Events registered succesfully"},
    {"lc_RegEvents", "Registering Events..."},
    {"lc_RelationName", "Relation name"},
    {"lc_RemoteDBPath", "RemoteDatabasePath"},
    {"lc_RemoteSite", "RemoteSite"},
    {"lc_RemoveAliasQuery", "Remove this alias?"},
    {"lc_Role", nullptr},
    {"lc_Roles", nullptr},
    {"lc_Rollback", nullptr},
    {"lc_RollbackRet", "Rollback Retaining"},
    {"lc_RowStat", "%d row(s) fetched (%d row(s) listed)."},
    {"lc_RunInSilent", "Running in silent mode..."},
    {"lc_Running", "Running..."},
    {"lc_SaveChanges", "Save changes to database?"},
    {"lc_SaveChangesCommon", "Save changes?"},
    {"lc_Scale", nullptr},
    {"lc_SearchIn", "Search in [%s]:"},
    {"lc_SegLen", "Segment Length"},
    {"lc_Sequence", nullptr},
    {"lc_Server", "Server name:"},
    {"lc_ServerImpl", "Server Implementation: %s"},
    {"lc_ServerLog", "Server Log..."},
    {"lc_ServerTitle", "Select Interbase/Firebird server"},
    {"lc_ServerVersion", "Server Version: %s"},
    {"lc_ServerVersionInfo", nullptr},
    {"lc_ServiceVersion", "Service Version: %d"},
    {"lc_Shadow", nullptr},
    {"lc_Shadows", nullptr},
    {"lc_Site", "Site: %s"},
    {"lc_Size", "Allocated size: %1.0n B (%1.0n MB)"},
    {"lc_SortedBy", "Sorted by: %s"},
    {"lc_Source", nullptr},
    {"lc_SQLDialect", "(SQL Dialect %d)"},
    {"lc_SQLEditor", "SQL Editor #%d"},
    {"lc_SQLHistory", "SQL History"},
    {"lc_StartAtPage", "Start at page"},
    {"lc_State", "State:"},
    {"lc_StmtNr", "Statement #%d:"},
    {"lc_Storage", nullptr},
    {"lc_Sweeping", "Sweeping database..."},
    {"lc_SweepInterval", "Sweep interval: %d"},
    {"lc_SysDomains", "System Domains"},
    {"lc_SysGenerators", "System Generators"},
    {"lc_SysTables", "System Tables"},
    {"lc_SysTriggers", "System Triggers"},
    {"lc_SysUDFs", "System UDFs"},
    {"lc_Table", nullptr},
    {"lc_TableData", nullptr},
    {"lc_Tables", nullptr},
    {"lc_Target", nullptr},
    {"lc_Text", "Text:"},
    {"lc_TextNotFound", "Text not found."},
    {"lc_Time", "Elapsed time: %1.2f s"},
    {"lc_TimeStat", "Exec time: %1.2f s / Fetch time: %1.2f s"},
    {"lc_Title", nullptr},
    {"lc_TranCom", "Transation commited."},
    {"lc_TranComRetTime", "Transaction commited retaining. Elapsed time: %1.2f s"},
    {"lc_TranComTime", "Transaction commited. Elapsed time: %1.2f s"},
    {"lc_TranExpl", "(if you say \"No\", transaction stays active.)"},
    {"lc_TranQuery1", "Commit transaction in SQL Editor #%d?"},
    {"lc_TranQuery2", "Commit transaction?"},
    {"lc_TranQuery3", "Commit transaction in %s?"},
    {"lc_TranRecovery", "Transaction Recovery:"},
    {"lc_TranRol", "Transation rolled back."},
    {"lc_TranRolRetTime", "Transaction rolled retaining back. Elapsed time: %1.2f s"},
    {"lc_TranRolTime", "Transaction rolled back. Elapsed time: %1.2f s"},
    {"lc_TranStart", "Transation started."},
    {"lc_Trigger", nullptr},
    {"lc_Triggers", nullptr},
    {"lc_Type", nullptr},
    {"lc_UDF", nullptr},
    {"lc_UDFs", nullptr},
    {"lc_Unique", nullptr},
    {"lc_UnknownState", "Unknown"},
    {"lc_UnregDone", "Events unregistered succesfully"},
    {"lc_UnregEvents", "Unregistering Events..."},
    {"lc_UpdateAliasQuery", "Update this alias?"},
    {"lc_UpdateCount", "Database updates: %d"},
    {"lc_Updated", "%d row(s) updated."},
    {"lc_UpdatedOrInserted", "%d row(s) updated or inserted."},
    {"lc_UpdateRule", nullptr},
    {"lc_UpperBound", nullptr},
    {"lc_Username", "Username: %s"},
    {"lc_Users", nullptr},
    {"lc_Validation", nullptr},
    {"lc_ValidationFinished", "Validation finished."},
    {"lc_ValidTasks", "Validation Tasks:"},
    {"lc_Value", "Value: %d"},
    {"lc_Value1", "Value"},
    {"lc_View", nullptr},
    {"lc_Views", nullptr},
    {"lc_Warning", nullptr},
    {"lc_Working", "Working..."},
    {"lc_WrongPwd", "Password does not match."},
};

// Conditions of this platform that the table above has no text for.
constexpr DefaultRow kPlatformRows[] = {
    {"lc_ProtocolUnavailable", "The %s protocol is not available on this system. Use TCP/IP or a local connection."},
    {"lc_RowNotApplied", "Row not found or not unique: the change was not applied."},
    {"lc_RowChangedElsewhere", "The row was changed by another user since it was read: the change was not applied."},
    {"lc_DataEditsLost", "The connection to the database was lost: the changes not yet committed were not written."},
    {"lc_CommitInterrupted",
     "The connection was lost during the commit: the changes may or may not have been "
     "written; check the data after reconnecting."},
    {"lc_ConnectionLost", "The connection to the database was lost. WYN is disconnected; connect again to go on."},
    {"lc_StopAborted", "The server did not answer the Stop: the connection was closed."},
    {"lc_Checks", "Checks"},
    {"lc_OtherObjects", "Other objects"},
};

// Copies the key character by character, putting a blank where a new word starts.
// "lc_ServerVersionInfo" gives "Server Version Info", while "lc_UDFs" stays "UDFs", because no
// capital in it follows a lower-case letter or a digit. This is also why a default such as "SQL
// History" cannot be derived: the H follows a capital.
QString wordsOfKey(const QString& key)
{
    // Drops "lc_". A key of three characters or fewer leaves an empty name, and the result is then
    // empty too.
    const QString name = key.mid(3);
    QString words;
    for (int index = 0; index < name.size(); ++index) {
        const QChar character = name.at(index);
        // The index test keeps a blank from being put before the first letter and makes the look
        // back at index - 1 valid.
        if (index > 0 && character.isUpper()) {
            const QChar previous = name.at(index - 1);
            if (previous.isLower() || previous.isDigit())
                words.append(u' ');
        }
        // Letters are copied unchanged, so capitals survive: "lc_OnField" gives "On Field", not
        // "On field".
        words.append(character);
    }
    return words;
}

} // namespace

// The table is built by the first call, and the language guarantees a single construction even
// when several threads arrive at once. That guarantee covers the construction only; later reads
// and changes through the reference take no lock here.
MessageTable& MessageTable::instance()
{
    static MessageTable table;
    return table;
}

// Adds the general rows first and the platform rows after them, which fixes the order of keys(). A
// new table starts with its current texts equal to the English defaults. A table constructed apart
// from instance() has its own rows, and lc() does not see them.
MessageTable::MessageTable()
{
    auto addRow = [this](const DefaultRow& row) {
        const QString key = QString::fromLatin1(row.key);
        // Only a null pointer selects the derived words; an empty literal would be kept as an
        // empty default. The literal is read as UTF-8, so a default may go beyond ASCII.
        const QString english = row.englishDefault ? QString::fromUtf8(row.englishDefault) : wordsOfKey(key);
        // Taken before the append, the size is the position the new row is about to get: 0 for
        // "lc_Action", 1 for "lc_Active". Rows are never removed or reordered afterwards, so the
        // stored position stays valid. Keys must be unique: with a duplicate, the index would keep
        // the later row while keys() listed both.
        m_index.insert(key, int(m_rows.size()));
        // The default goes in twice: the first copy is what reset() returns to, the second is the
        // current text that a language replaces.
        m_rows.append({key, english, english});
    };
    for (const DefaultRow& row : kTable)
        addRow(row);
    for (const DefaultRow& row : kPlatformRows)
        addRow(row);
}

QStringList MessageTable::keys() const
{
    QStringList names;
    for (const Row& row : m_rows)
        names.append(row.key);
    return names;
}

// Tells a known key from an unknown one, which the result of text() does not show directly.
bool MessageTable::contains(const QString& key) const
{
    return m_index.contains(key);
}

// The string returned is not tied to the row: a caller that keeps it goes on showing the old
// wording after a language change and has to ask again.
QString MessageTable::text(const QString& key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? key : m_rows.at(*found).text;
}

// No row has an empty default, so an empty result means that the key is unknown. Unlike text(),
// the answer is the same before and after a language is applied.
QString MessageTable::englishDefault(const QString& key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? QString() : m_rows.at(*found).englishDefault;
}

// Changes the current text alone; an unknown key is ignored and adds no row. The text is stored as
// given, so a replacement for a pattern such as "Count: %d" must still fit the arguments its
// callers pass, since formatting raises an error on a missing or mistyped one.
void MessageTable::setText(const QString& key, const QString& text)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd())
        m_rows[*found].text = text;
}

// Undoes single changes made with setText() as well as an applied language. Keys and positions
// stay as they are, so the index needs no rebuilding.
void MessageTable::reset()
{
    for (Row& row : m_rows)
        row.text = row.englishDefault;
}

// Because the current text is the fallback, the result depends on what was applied before. If one
// language turned "Close" into "Fermer" and the next has no lc_Close, "Fermer" remains; calling
// reset() first gives "Close" instead.
void MessageTable::updateLangConsts(const LanguageSource& language)
{
    for (Row& row : m_rows)
        row.text = language.translate(row.key, row.text);
}

// The lookup happens at each call, so code that calls lc() whenever it shows a text follows a
// language change without further work.
QString lc(const char* key)
{
    return MessageTable::instance().text(QString::fromLatin1(key));
}

} // namespace wyn
