/*
 * Turns button clicks into dataset calls and keeps the buttons in step with the dataset's state.
 * click() does not refresh the buttons itself: the change it causes comes back through Link, whose
 * callbacks call updateButtons(). The Button values index the button array and both text tables,
 * so their order ties these together.
 */
#include "platform/ui/db_navigator.h"

#include "platform/db/datasource.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ui {

class DBNavigator::Link : public db::DataLink {
public:
    explicit Link(DBNavigator& owner) : m_owner(owner) {}

protected:
    void activeChanged() override { m_owner.updateButtons(); }
    void editingChanged() override { m_owner.updateButtons(); }
    void dataSetChanged() override { m_owner.updateButtons(); }
    void dataSetScrolled(int) override { m_owner.updateButtons(); }

private:
    // Valid for the link's whole life, because the navigator owns the link.
    DBNavigator& m_owner;
};

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent), m_link(std::make_unique<Link>(*this))
{
    // Both tables follow the order of the Button enum; a new button needs an entry in each, or its
    // pointer would be null.
    static const char* const texts[ButtonCount] = {"|<", "<", ">", ">|", "+", "-", "^", "\u2713", "x", "\u21BB"};
    static const char* const hints[ButtonCount] = {"Premier",   "Précédent", "Suivant",     "Dernier", "Insérer",
                                                   "Supprimer", "Modifier",  "Enregistrer", "Annuler", "Actualiser"};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setText(QString::fromUtf8(texts[i]));
        m_buttons[i]->setToolTip(QString::fromUtf8(hints[i]));
        layout->addWidget(m_buttons[i]);
        // i is captured by value, since the loop variable is gone when a click arrives.
        connect(m_buttons[i], &QToolButton::clicked, this, [this, i] { click(Button(i)); });
    }
    updateButtons();
}

DBNavigator::~DBNavigator() = default;

void DBNavigator::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
    updateButtons();
}

void DBNavigator::click(Button which)
{
    // click() is public and can be called without a button, so a disabled button is not enough to
    // guard against a closed dataset.
    db::DataSet* data = m_link->dataSet();
    if (!data || !data->active())
        return;
    switch (which) {
    case First: data->first(); break;
    case Prior: data->prior(); break;
    case Next: data->next(); break;
    case Last: data->last(); break;
    case Insert: data->insert(); break;
    case Delete:
        // With confirmation switched off, the short-circuit skips the question and deletes
        // directly.
        if (!m_confirmDelete || messages().confirm(QStringLiteral("Supprimer l'enregistrement ?")))
            data->remove();
        break;
    case Edit: data->edit(); break;
    case Post: data->post(); break;
    case Cancel: data->cancel(); break;
    case Refresh: data->refresh(); break;
    default: break;
    }
}

void DBNavigator::updateButtons()
{
    db::DataSet* data = m_link->dataSet();
    const bool active = data && data->active();
    const bool editing = active && data->isEditing();
    // While a record is being edited, only Post and Cancel are enabled. In an empty dataset that
    // can be modified, Insert is enabled but Delete and Edit are not.
    const bool browsing = active && !editing;
    const bool canModify = active && data->canModify() && !m_link->readOnly();
    // browsing implies a non-null dataset, so it has to stay to the left of each use of data.
    m_buttons[First]->setEnabled(browsing && !data->bof());
    m_buttons[Prior]->setEnabled(browsing && !data->bof());
    m_buttons[Next]->setEnabled(browsing && !data->eof());
    m_buttons[Last]->setEnabled(browsing && !data->eof());
    m_buttons[Insert]->setEnabled(browsing && canModify);
    m_buttons[Delete]->setEnabled(browsing && canModify && !data->isEmpty());
    m_buttons[Edit]->setEnabled(browsing && canModify && !data->isEmpty());
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(browsing);
}

} // namespace ui
