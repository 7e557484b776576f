#include "modules/analysis/OutsideDataAccess.h"

#include "modules/analysis/UAM021E.h"
#include "platform/extdb/source.h"
#include "platform/ui/data_source_dialog.h"

#include <memory>

void OutsideDataAccess::install()
{
    TFAM021E::SourceAccess& access = TFAM021E::sourceAccess();
    access.choose = [](QWidget* parent, const QString& initialText) {
        return ui::DataSourceDialog::choose(parent, initialText);
    };
    access.tables = [](const QString& connection) { return extdb::Source(connection).tables(); };
    // Opened here, on the import's thread, which the source's connection then
    // belongs to; the reader keeps it open until the last row.
    access.rows = [](const QString& connection, const QString& table) -> TIntercomImport::Source {
        auto reader = std::make_shared<extdb::Reader>(extdb::Source(connection).read(table));
        return [reader]() -> std::optional<QStringList> {
            if (!reader->next())
                return std::nullopt;
            QStringList texts;
            for (int column = 0; column < 3; ++column)
                texts << reader->value(column).toString();
            return texts;
        };
    };
}
