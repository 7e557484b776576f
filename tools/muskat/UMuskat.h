#pragma once
// Muskat adds the analysis-domain files DOM_*.xml beside the program to every
// database of the installation (keys PathPerso0 to PathPerso10 of the server
// ini file): what is missing is inserted, nothing existing is changed. All
// files of one database are committed together after the last one.

#include <QString>
#include <QStringList>

class TMuskatDatabaseRunner;
class TMuskatMessageSink;

namespace analysis {
class AnalysisDomainMerger;
}

class TMuskatImporter {
public:
    static const QString kIniNotFoundMessage;
    static constexpr int kDatabaseCount = 11;

    TMuskatImporter(QString programFolder, TMuskatMessageSink& sink, TMuskatDatabaseRunner& runner);

    void Run();

    // Appli/System/Core/Tamro_server.ini under folder, each part matched
    // without regard to case; empty when there is none.
    static QString FindServerIni(const QString& folder);
    // The domain files of the folder, by name.
    static QStringList DomainFiles(const QString& folder);

private:
    void ImportIntoDatabase(const QString& databaseName, const QStringList& files, const QStringList& params);
    void ImportDomainFile(analysis::AnalysisDomainMerger& merger, const QString& fileName);

    QString mProgramFolder;
    TMuskatMessageSink& mSink;
    TMuskatDatabaseRunner& mRunner;
};
