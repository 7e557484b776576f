#pragma once
// The properties the object inspector shows, each described once: its name,
// its category, its editor, and how it reads and writes the model. A property
// added here needs no widget code of its own.

#include "platform/report/report_band.h"
#include "platform/report/report_page.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace report {

enum class PropertyEditor { Text, Name, Length, Boolean, Enumeration, Font, Color, DataSet, DataField, ReadOnly };

template <typename Target>
struct PropertyDescription {
    QString name;
    QString category;
    PropertyEditor editor = PropertyEditor::Text;
    QStringList choices; // an enumeration's texts, in the order of its values
    std::function<bool(const Target&)> appliesTo; // empty: to every one
    std::function<QVariant(const Target&)> read;
    std::function<void(Target&, const QVariant&)> write; // empty: read-only
};

class PropertyDescriptions {
public:
    static const std::vector<PropertyDescription<ReportObject>>& objects();
    static const std::vector<PropertyDescription<ReportBand>>& bands();
    static const std::vector<PropertyDescription<ReportPage>>& pages();

    // Category captions, in the order they are shown.
    static QStringList categories();
};

} // namespace report
