#pragma once
// The report tree: pages, their bands in print order and their objects, with
// their names and kinds' icons. Its selection and the canvas's are one:
// choosing an object here selects it on its page, and the reverse.

#include <QTreeWidget>

namespace report {

class DesignDocument;

class ReportTree : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int nameRole = Qt::UserRole + 1;
    static constexpr int pageRole = Qt::UserRole + 2;
    static constexpr int bandRole = Qt::UserRole + 3; // -1 on a page and its own objects

    explicit ReportTree(DesignDocument& document, QWidget* parent = nullptr);

    void rebuild();
    QTreeWidgetItem* itemNamed(const QString& name) const;

signals:
    void pageChosen(int page);
    void bandChosen(int page, int band);

private:
    void showSelection();
    void selectionToDocument();
    QStringList structure() const;

    DesignDocument& m_document;
    bool m_syncing = false;
    QStringList m_structure; // what the tree shows, to leave it alone when only places change
};

} // namespace report
