#pragma once
// Opens every window class the modules register the way Tamro_Core opens
// them: list and other MDI windows as from the menu, record windows from
// their list (on its first row, then on a new record), dialogs modally, shown
// and closed again. An opening fails when it raises, when the window shows an
// error or a warning through the message service, or when the window cannot
// be found once opened. With a folder, every window shown leaves its picture.

#include "core/framework/UModuleForms.h"
#include "shell/UFormClassList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TFMainLstData;
class TFMainMDI;

class SmokeRunner {
public:
    struct Opening {
        QString what; // the class, and for a record window which record
        QStringList problems; // none when the window opened cleanly
        QStringList notes; // messages that are not errors
        QString picture; // the file written, if any
    };
    struct Outcome {
        QString className;
        QList<Opening> openings;
        bool opened() const;
    };

    // The kind of each class (list, record window, dialog...) is read from classList.
    explicit SmokeRunner(TModuleForms forms, QList<TFormClassList::Entry> classList = TFormClassList::Fiches());

    void setPictureFolder(const QString& folder) { mPictureFolder = folder; }

    // Every given class the class registry holds, in the order given.
    QList<Outcome> runAll();
    Outcome run(const QString& className);

    static bool allOpened(const QList<Outcome>& outcomes);
    // One line per opening, then a count.
    static QStringList reportLines(const QList<Outcome>& outcomes);

private:
    Opening openFromMenu(const QString& className);
    Opening openModal(const QString& className);
    Opening makeObject(const QString& className);
    QList<Opening> openRecords(const QString& className);
    QList<Opening> openFollowUps(const QString& className);
    Opening openFromList(TFMainLstData* list, const QString& className, bool newRecord);
    TFMainLstData* openList(const QString& listClassName, Opening& opening);
    void takePicture(QWidget* window, const QString& fileName, Opening& opening) const;

    std::optional<TFormClassList::Base> baseOf(const QString& className) const;

    TModuleForms mForms;
    QList<TFormClassList::Entry> mClassList;
    QString mPictureFolder;
};
