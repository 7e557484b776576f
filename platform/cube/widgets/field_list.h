#pragma once
// Every field of the cube by caption, a filtered one marked: dragged from
// here into a zone, dropped back here to leave its zone, double-clicked for
// its filter.

#include "platform/cube/widgets/field_drag.h"

#include <QListWidget>

namespace cube {

class FieldList : public QListWidget {
    Q_OBJECT
public:
    explicit FieldList(QWidget* parent = nullptr);

    // Keys and captions in order; the filtered keys are marked.
    void setFields(const std::vector<std::pair<QString, QString>>& fields, const QStringList& filtered);
    QString keyOf(int row) const;
    bool isMarkedFiltered(int row) const;
    static QString filteredMark() { return QStringLiteral(" (filtré)"); }

signals:
    void fieldDropped(const FieldDrag& field);
    void filterRequested(const QString& key);

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace cube
