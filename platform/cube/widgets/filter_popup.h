#pragma once
// The members of one field as a check list, with a line that selects them
// all and a search box for long lists; OK leaves the unticked members out of
// the slice. Values filtered but absent from the data now stay filtered.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace cube {

class Slice;

class FilterPopup : public QDialog {
    Q_OBJECT
public:
    FilterPopup(Slice& slice, const QString& key, QWidget* parent = nullptr);

    QListWidget* members() const { return m_members; }
    QLineEdit* search() const { return m_search; }
    // The member line by its text; nullptr when none.
    QListWidgetItem* memberItem(const QString& text) const;

    void accept() override;

private:
    void applySearch(const QString& text);
    void selectAll(bool checked);
    void updateSelectAll();

    Slice& m_slice;
    QString m_key;
    int m_field = -1;
    QLineEdit* m_search = nullptr;
    QListWidget* m_members = nullptr;
    bool m_updating = false;
};

} // namespace cube
