/*
 * Edits one field's filter as a checklist and writes it to the slice only on acceptance. The
 * filter is a list of excluded values, so a checked row is a member that stays. Row 0 is the entry
 * for all members and the members follow from row 1, which is why the loops start there. Changing
 * a check from code also raises itemChanged, so m_updating is set around such changes to keep the
 * handler from answering them.
 */
#include "platform/cube/widgets/filter_popup.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace cube {

namespace {

constexpr int kCodeRole = Qt::UserRole;
// Member codes start at 0, so -1 cannot be taken for one.
constexpr int kSelectAll = -1;

} // namespace

FilterPopup::FilterPopup(Slice& slice, const QString& key, QWidget* parent)
    : QDialog(parent),
      m_slice(slice),
      m_key(key),
      m_field(slice.data().fieldIndex(key))
{
    CubeData& data = slice.data();
    setWindowTitle(m_field >= 0 ? data.field(m_field).caption : key);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Rechercher"));
    m_search->setClearButtonEnabled(true);
    m_members = new QListWidget(this);
    auto* all = new QListWidgetItem(QStringLiteral("(Tout sélectionner)"), m_members);
    all->setData(kCodeRole, kSelectAll);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    const QVariantList excluded = slice.filters().value(key);
    // With an unknown key m_field is negative and no member is read; the list then holds row 0
    // alone.
    for (int code = 0; m_field >= 0 && code < data.memberCount(m_field); ++code) {
        auto* item = new QListWidgetItem(data.memberText(m_field, code), m_members);
        item->setData(kCodeRole, code);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(excluded.contains(data.memberValue(m_field, code)) ? Qt::Unchecked : Qt::Checked);
    }
    // The first state is set before itemChanged is connected, so filling the list triggers no
    // handler.
    updateSelectAll();
    connect(m_search, &QLineEdit::textChanged, this, &FilterPopup::applySearch);
    connect(m_members, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_updating)
            return;
        if (item->data(kCodeRole).toInt() == kSelectAll)
            selectAll(item->checkState() == Qt::Checked);
        else
            updateSelectAll();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FilterPopup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FilterPopup::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_members);
    layout->addWidget(buttons);
}

QListWidgetItem* FilterPopup::memberItem(const QString& text) const
{
    for (int row = 1; row < m_members->count(); ++row) {
        if (m_members->item(row)->text() == text)
            return m_members->item(row);
    }
    return nullptr;
}

void FilterPopup::applySearch(const QString& text)
{
    for (int row = 1; row < m_members->count(); ++row) {
        QListWidgetItem* item = m_members->item(row);
        // Hiding leaves the check state alone, so members outside the search keep their choice and
        // still count on acceptance. Row 0 stays visible whatever the text.
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

// Selects or clears the members the search shows.
void FilterPopup::selectAll(bool checked)
{
    m_updating = true;
    for (int row = 1; row < m_members->count(); ++row) {
        if (!m_members->item(row)->isHidden())
            m_members->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
    // The state of row 0 is counted again over all members, hidden ones included. With 10 checked
    // members and 3 shown, clearing leaves 7 checked, and row 0 becomes partially checked.
    updateSelectAll();
}

void FilterPopup::updateSelectAll()
{
    int checked = 0;
    for (int row = 1; row < m_members->count(); ++row)
        checked += m_members->item(row)->checkState() == Qt::Checked ? 1 : 0;
    // Without the guard, setting row 0 to partially checked would reach the handler, be read as
    // not checked, and clear the visible members.
    m_updating = true;
    const int members = m_members->count() - 1;
    // Equality is tested first, so a list without members, 0 of 0, shows as checked.
    m_members->item(0)->setCheckState(checked == members ? Qt::Checked
                                          : checked == 0 ? Qt::Unchecked
                                                         : Qt::PartiallyChecked);
    m_updating = false;
}

void FilterPopup::accept()
{
    if (m_field >= 0) {
        CubeData& data = m_slice.data();
        QVariantList excluded;
        // Values filtered earlier that the data lacks now keep their place in the filter.
        for (const QVariant& value : m_slice.filters().value(m_key)) {
            // A negative code means the data has no such member, hence no row to carry the value.
            // If the filter held B and Z, Z is missing from the data, and the user checks B and
            // unchecks C, the new filter is Z, C.
            if (data.codeOf(m_field, value) < 0)
                excluded << value;
        }
        for (int row = 1; row < m_members->count(); ++row) {
            if (m_members->item(row)->checkState() != Qt::Checked)
                excluded << data.memberValue(m_field, m_members->item(row)->data(kCodeRole).toInt());
        }
        // The new list replaces the field's filter as a whole, so everything to be kept must
        // already be in it.
        m_slice.setFilter(m_key, excluded);
    }
    QDialog::accept();
}

} // namespace cube
