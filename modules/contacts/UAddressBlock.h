#pragma once
// The clipboard address block: twelve lines of plain text headed
// "#Tamro-ADRESSE", by which an address is copied from one contact card and
// pasted into another, or from a main address into a secondary one and back.
// Builds the block from a record and writes a block back into one.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace db {
class DataSet;
}

class TAddressBlock {
public:
    static inline const QString Header = QStringLiteral("#Tamro-ADRESSE");
    static constexpr int LineCount = 12;

    // A block too short for the line a paste asks for.
    class ShortBlock : public std::runtime_error {
    public:
        explicit ShortBlock(int line);
    };

    // The contact's name as a block's first line: a company's name, otherwise
    // the title, the first name and the name, each title and first name set
    // followed by a blank.
    static QString nameLine(int kind, const QString& company, const QString& title, const QString& firstName,
                            const QString& name);
    // The name line of a contact record (GEN_INDIV columns); titleText is the
    // shown text of its title.
    static QString nameLine(const db::DataSet& contact, const QString& titleText);

    // The twelve lines of a main address (a GEN_INDIV record) and of a
    // secondary address (a V_GEN_INDIV_ADRESSE record).
    static QStringList mainLines(const db::DataSet& contact, const QString& titleText);
    static QStringList secondaryLines(const db::DataSet& address);

    // Each line followed by CR LF.
    static QString text(const QStringList& lines);
    // Split at each CR LF, keeping empty lines; the piece after the last
    // separator is dropped.
    static QStringList lines(const QString& text);
    static bool isBlock(const QStringList& lines) { return !lines.isEmpty() && lines.first() == Header; }

    // Writes a block into a main address, in edit mode: the postal code is
    // emptied and listEveryCommune called before lines 2 to 7 are set in
    // order, then lines 8 to 11 where they are not empty. A missing line
    // raises ShortBlock, leaving what was already set.
    static void pasteMain(const QStringList& lines, db::DataSet& contact,
                          const std::function<void()>& listEveryCommune);
    // The same into a secondary address: lines 7 down to 1.
    static void pasteSecondary(const QStringList& lines, db::DataSet& address,
                               const std::function<void()>& listEveryCommune);

private:
    static QString line(const QStringList& lines, int index);
    static void setText(db::DataSet& record, const char* fieldName, const QString& text);
};
