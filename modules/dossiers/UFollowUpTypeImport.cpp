/*
 * Brings the ticked items of a parsed type file into an open settings window, reached through
 * TFollowUpTypeImportTarget. run() walks the element tree twice with the same Importer logic. The
 * first walk posts to a CheckingTarget, which only collects values the columns cannot hold, and
 * any problem ends the import with a TextError before the real target is changed. The second walk
 * posts type codes, items and choices to the real target and returns a Report of what was
 * imported, skipped or left empty. Items are handled in document order, and a child finds its new
 * parent only if that parent came first.
 */
#include "modules/dossiers/UFollowUpTypeImport.h"

#include "modules/dossiers/UFollowUpTypeImportTarget.h"

#include "core/framework/UAttribCode.h"
#include "core/framework/UAttribKinds.h"

#include "platform/text/text_error.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

using Element = TFollowUpTypeFile::Element;

const QStringList kTypeCodes{"CODE_REG_SUIV", "CODE_NAT_SUIV", "CODE_DEP_SUIV"};
const QStringList kItemCodes{"CODE_REG_DON", "CODE_NAT_DON", "CODE_DEP_DON"};

// Visits an element before its descendants, in document order. The root itself is not visited,
// only what lies below it.
void walk(const Element& element, const std::function<void(const Element&)>& visit)
{
    for (const Element& child : element.children) {
        visit(child);
        walk(child, visit);
    }
}

// Holds the state of one walk: the item count, the numbers given so far and the items refused. A
// second walk needs a new instance, or it would carry on from the first one's counts. The list of
// ticks is held by reference and must outlive it.
class Importer {
public:
    Importer(const QList<bool>& ticked, bool identification, TFollowUpTypeImportTarget& target)
        : m_ticked(ticked),
          m_identification(identification),
          m_target(target)
    {}

    void visit(const Element& element)
    {
        if (element.name == QStringLiteral("SUIVI") && m_identification)
            importCodes(element);
        else if (element.name == QStringLiteral("ATTRIBUT"))
            importItem(element);
    }

    TFollowUpTypeImport::Report report;

private:
    void importCodes(const Element& element)
    {
        for (const QString& column : kTypeCodes) {
            const QString value = element.childText(column);
            // An empty code is passed over, so it does not erase what the target already holds.
            if (value.isEmpty())
                continue;
            if (!TAttribCode::isValid(value)) {
                report.emptied << QStringLiteral("%1 du dossier : « %2 »").arg(column, value);
                continue;
            }
            m_target.setTypeCode(column, value);
        }
    }

    void importItem(const Element& element)
    {
        const int position = m_count++;
        const std::optional<QString> label = element.attribute(QStringLiteral("libelle"));
        // Beyond the end of the list, value() gives false, so an item without a tick of its own is
        // not imported. Unticked items are not added to m_skipped, so their ticked children still
        // come in, at the top level.
        if (!label || !m_ticked.value(position))
            return;
        const QString fileNumber = element.childText(QStringLiteral("NUM_MOD_DON"));
        const QString fileParent = element.childText(QStringLiteral("NUM_PARENT_MOD_DON"));
        const QString kind = element.childText(QStringLiteral("TYPE_MOD_DON"));
        // The child of a refused item is refused too and recorded in turn, which carries the
        // refusal down to grandchildren. The test for an empty parent is needed because a refused
        // item without a number puts an empty string in the set, and each top-level item would
        // then look like its child.
        if (m_skipped.contains(fileParent) && !fileParent.isEmpty()) {
            m_skipped.insert(fileNumber);
            report.skipped << QStringLiteral("%1 : élément d'un tableau non importé").arg(*label);
            return;
        }
        if (!TAttribKinds::find(kind)) {
            m_skipped.insert(fileNumber);
            report.skipped << QStringLiteral("%1 : type « %2 » inconnu").arg(*label, kind);
            return;
        }

        QList<QPair<QString, QString>> columns;
        for (const QString& column : TFollowUpTypeFile::itemColumns()) {
            // These three are not copied: the target gives the item its new number, the type
            // becomes the one chosen in the window, and calc_Lst is only a caption.
            if (column == QStringLiteral("NUM_MOD_DON") || column == QStringLiteral("ACTIVITE_MOD_DON")
                || column == QStringLiteral("calc_Lst"))
                continue;
            QString value = element.childText(column);
            if (value.isEmpty())
                continue;
            if (kItemCodes.contains(column) && !TAttribCode::isValid(value)) {
                report.emptied << QStringLiteral("%1 de %2 : « %3 »").arg(column, *label, value);
                continue;
            }
            if (column == QStringLiteral("NUM_PARENT_MOD_DON")) {
                // A parent left out of this import leaves its child at the top level.
                if (!m_newNumbers.contains(value))
                    continue;
                // Links to the number given in this run: if item 12 of the file was appended as
                // 340, a child naming parent 12 is posted with parent 340.
                value = QString::number(m_newNumbers.value(value));
            }
            columns << qMakePair(column, value);
        }
        columns << qMakePair(QStringLiteral("ACTIVITE_MOD_DON"), QString::number(m_target.chosenType()));
        // The target returns the number of the new item, which its children and the choices below
        // refer to. It must therefore be recorded before the walk reaches the next item.
        const int number = m_target.appendItem(columns);
        m_newNumbers.insert(fileNumber, number);
        ++report.imported;
        for (const Element& child : element.children)
            if (child.name == QStringLiteral("LISTECHOIX"))
                m_target.appendChoice(number, child.childText(QStringLiteral("LIB_MOD_DON_CH")),
                                      child.childText(QStringLiteral("ORDER_MOD_DON_CH")));
    }

    const QList<bool>& m_ticked;
    const bool m_identification;
    TFollowUpTypeImportTarget& m_target;
    int m_count = 0;
    QHash<QString, int> m_newNumbers; // correspNumDon: the file's number, the new one
    QSet<QString> m_skipped;
};

// Stands in for the settings window during a first pass that writes nothing:
// it finds the values their columns cannot hold, so that a file the database
// would refuse half-way is refused before its first row.
class CheckingTarget : public TFollowUpTypeImportTarget {
public:
    explicit CheckingTarget(int type) : m_type(type) {}

    int chosenType() const override { return m_type; }
    // The import checks the codes against the code rule, which keeps them within their columns.
    void setTypeCode(const QString&, const QString&) override {}

    // Hands out numbers 1, 2, 3 in place of real ones, so parent links and choices work in the
    // checking walk as they do in the real one. The pending label is stored under that number
    // because appendChoice() receives only the number.
    int appendItem(const QList<QPair<QString, QString>>& columns) override
    {
        const int number = ++m_count;
        m_labels.insert(number, m_pendingLabel);
        // The label that must be present here is the LIB_MOD_DON element. The importer tests the
        // libelle attribute, which can be there without it.
        const bool labelled = std::any_of(columns.begin(), columns.end(), [](const QPair<QString, QString>& column) {
            return column.first == QStringLiteral("LIB_MOD_DON");
        });
        if (!labelled)
            problems << QStringLiteral("%1 : LIB_MOD_DON manquant").arg(m_pendingLabel);
        for (const auto& [column, value] : columns) {
            if (kWholeNumberColumns.contains(column))
                checkWholeNumber(m_pendingLabel, column, value, column == QStringLiteral("VISIBLE_DON"));
            else if (kTextColumns.contains(column))
                checkLength(m_pendingLabel, column, value);
        }
        return number;
    }

    void appendChoice(int item, const QString& label, const QString& order) override
    {
        const QString itemLabel = m_labels.value(item);
        if (label.isEmpty()) {
            problems << QStringLiteral("%1 : choix sans libellé").arg(itemLabel);
            return;
        }
        checkLength(itemLabel, QStringLiteral("LIB_MOD_DON_CH"), label);
        // The database compares choices without their trailing blanks.
        QString key = label;
        // "Oui" and "Oui " give the same key and count as a duplicate within one item; the same
        // label under two items is allowed.
        while (key.endsWith(u' '))
            key.chop(1);
        if (m_choices[item].contains(key))
            problems << QStringLiteral("%1 : choix « %2 » en double").arg(itemLabel, label);
        m_choices[item].insert(key);
        if (!order.isEmpty())
            checkWholeNumber(itemLabel, QStringLiteral("ORDER_MOD_DON_CH"), order, false);
    }

    // The label of the file's element being posted, for the messages.
    void setPendingLabel(const QString& label) { m_pendingLabel = label; }

    QStringList problems;

private:
    static inline const QStringList kWholeNumberColumns{"ORDER_MOD_DON", "VISIBLE_DON", "NUM_PARENT_MOD_DON",
                                                        "NUM_CAT_REF_MOD_DON"};
    static inline const QStringList kTextColumns{"LIB_MOD_DON", "UNITE_MOD_DON", "ONGLET_MOD_DON"};
    static constexpr int kTextCharacters = 50;

    void checkWholeNumber(const QString& owner, const QString& column, const QString& value, bool small)
    {
        bool isNumber = false;
        // VISIBLE_DON must fit 16 bits, so 40000 is refused there but accepted in ORDER_MOD_DON,
        // which is checked as 32 bits. Text that is not a number fails either way.
        small ? void(value.toShort(&isNumber)) : void(value.toInt(&isNumber));
        if (!isNumber)
            problems << QStringLiteral("%1 : %2 « %3 » n'est pas un nombre entier").arg(owner, column, value);
    }

    void checkLength(const QString& owner, const QString& column, const QString& value)
    {
        // Counts code points rather than QChars, so a character made of a surrogate pair counts
        // once. Fifty pass, fifty-one do not.
        if (value.toUcs4().size() > kTextCharacters)
            problems << QStringLiteral("%1 : %2 dépasse %3 caractères").arg(owner, column).arg(kTextCharacters);
    }

    int m_type;
    int m_count = 0;
    QString m_pendingLabel;
    QHash<int, QString> m_labels;
    QHash<int, QSet<QString>> m_choices;
};

} // namespace

// Empty when nothing was skipped or emptied. The two sections are parted by a blank line only when
// both are present, and the number of imported items is not mentioned.
QString TFollowUpTypeImport::Report::summary() const
{
    QStringList lines;
    if (!skipped.isEmpty())
        lines << QString::fromUtf8("Eléments non importés :") << skipped;
    if (!emptied.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QString::fromUtf8("Codes invalides, laissés vides :") << emptied;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QStringList TFollowUpTypeImport::tickList(const TFollowUpTypeFile::Element& root)
{
    QStringList labels;
    walk(root, [&labels](const Element& element) {
        if (element.name == QStringLiteral("ATTRIBUT"))
            if (const auto label = element.attribute(QStringLiteral("libelle")))
                labels << *label;
    });
    return labels;
}

TFollowUpTypeImport::Report TFollowUpTypeImport::run(const TFollowUpTypeFile::Element& root, const QList<bool>& ticked,
                                                     bool identification, TFollowUpTypeImportTarget& target)
{
    // Only the chosen type is asked of the real target during this first walk.
    CheckingTarget checking(target.chosenType());
    Importer check(ticked, identification, checking);
    walk(root, [&](const Element& element) {
        // Set before the visit, so an item posted by it is reported under its own label. Choices
        // carry a libelle as well, but they are posted during their item's visit, before the walk
        // reaches them.
        if (const auto label = element.attribute(QStringLiteral("libelle")))
            checking.setPendingLabel(*label);
        check.visit(element);
    });
    if (!checking.problems.isEmpty()) {
        // A box of reasons the user can still read.
        constexpr int kShownProblems = 20;
        QStringList shown = checking.problems.mid(0, kShownProblems);
        // With 25 problems, the first 20 are listed, followed by "... et 5 autres".
        if (checking.problems.size() > kShownProblems)
            shown << QStringLiteral("... et %1 autres").arg(checking.problems.size() - kShownProblems);
        throw text::TextError(QStringLiteral("Ce fichier n'est pas importé, rien n'a été modifié :\r\n")
                              + shown.join(QStringLiteral("\r\n")));
    }

    // A fresh Importer starts again from position 0 with no numbers known. The checking walk's
    // report is dropped, since this one builds the same entries anew.
    Importer importer(ticked, identification, target);
    walk(root, [&importer](const Element& element) { importer.visit(element); });
    return importer.report;
}
