#include "modules/dossiers/UFollowUpTypeImport.h"

#include "modules/dossiers/UFollowUpTypeImportTarget.h"

#include "core/framework/UAttribCode.h"
#include "core/framework/UAttribKinds.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace {

using Element = TFollowUpTypeFile::Element;

const QStringList kTypeCodes{"CODE_REG_SUIV", "CODE_NAT_SUIV", "CODE_DEP_SUIV"};
const QStringList kItemCodes{"CODE_REG_DON", "CODE_NAT_DON", "CODE_DEP_DON"};

void walk(const Element& element, const std::function<void(const Element&)>& visit)
{
    for (const Element& child : element.children) {
        visit(child);
        walk(child, visit);
    }
}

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
        if (!label || !m_ticked.value(position))
            return;
        const QString fileNumber = element.childText(QStringLiteral("NUM_MOD_DON"));
        const QString fileParent = element.childText(QStringLiteral("NUM_PARENT_MOD_DON"));
        const QString kind = element.childText(QStringLiteral("TYPE_MOD_DON"));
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
                value = QString::number(m_newNumbers.value(value));
            }
            columns << qMakePair(column, value);
        }
        columns << qMakePair(QStringLiteral("ACTIVITE_MOD_DON"), QString::number(m_target.chosenType()));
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

} // namespace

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
    Importer importer(ticked, identification, target);
    walk(root, [&importer](const Element& element) { importer.visit(element); });
    return importer.report;
}
