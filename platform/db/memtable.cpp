#include "platform/db/memtable.h"

#include "platform/db/database_error.h"

namespace db {

MemTable::MemTable(QObject* parent) : DataSet(parent) {}

MemTable::~MemTable() = default;

bool MemTable::canModify() const
{
    return active() && !m_readOnly;
}

void MemTable::openCursor()
{
    if (fieldCount() == 0)
        raise(QStringLiteral("%1 : aucun champ n'est défini").arg(objectName()));
}

void MemTable::closeCursor() {}

void MemTable::emptyTable()
{
    if (!active())
        return;
    if (isEditing())
        cancel();
    disableControls();
    try {
        last();
        while (!isEmpty())
            remove();
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

void MemTable::copyFrom(DataSet& source)
{
    if (!source.active())
        raise(QStringLiteral("%1 : le jeu de données source est fermé").arg(objectName()));
    if (fieldCount() == 0) {
        if (active())
            raise(QStringLiteral("%1 : les champs ne s'ajoutent qu'à une table fermée").arg(objectName()));
        for (Field* field : source.fields()) {
            if (field->kind() == FieldKind::Lookup)
                continue;
            Field* copy = addField(field->fieldName(), field->dataType(), field->size());
            copy->setPrecision(field->precision(), field->scale());
            copy->setDisplayLabel(field->displayLabel());
            copy->setDisplayFormat(field->displayFormat());
            copy->setVisible(field->visible());
        }
    }
    open();
    source.fetchAll();
    const int savedReadIndex = source.readIndex();
    disableControls();
    try {
        for (int row = 0; row < source.recordCount(); ++row) {
            source.setReadIndex(row);
            append();
            for (Field* field : fields())
                if (field->kind() == FieldKind::Data)
                    if (Field* from = source.findField(field->fieldName()))
                        field->setValue(from->value());
            post();
        }
    } catch (...) {
        source.setReadIndex(savedReadIndex);
        enableControls();
        throw;
    }
    source.setReadIndex(savedReadIndex);
    enableControls();
    first();
}

} // namespace db
