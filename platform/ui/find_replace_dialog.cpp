#include "platform/ui/find_replace_dialog.h"

#include "platform/ui/code_editor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

FindReplaceDialog::FindReplaceDialog(CodeEditor* editor)
    : QDialog(editor),
      m_editor(editor),
      m_search(new QLineEdit(this)),
      m_replacement(new QLineEdit(this)),
      m_replacementLabel(new QLabel(tr("Remplacer par :"), this)),
      m_caseSensitive(new QCheckBox(tr("Respecter la casse"), this)),
      m_wholeWord(new QCheckBox(tr("Mot entier"), this)),
      m_regularExpression(new QCheckBox(tr("Expression régulière"), this)),
      m_backwards(new QCheckBox(tr("Vers le haut"), this)),
      m_findButton(new QPushButton(tr("&Suivant"), this)),
      m_replaceButton(new QPushButton(tr("&Remplacer"), this)),
      m_replaceAllButton(new QPushButton(tr("Remplacer &tout"), this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("FindReplaceDialog"));
    auto* form = new QFormLayout;
    form->addRow(tr("Rechercher :"), m_search);
    form->addRow(m_replacementLabel, m_replacement);
    auto* options = new QHBoxLayout;
    for (QCheckBox* box : {m_caseSensitive, m_wholeWord, m_regularExpression, m_backwards})
        options->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_findButton, QDialogButtonBox::ActionRole);
    buttons->addButton(m_replaceButton, QDialogButtonBox::ActionRole);
    buttons->addButton(m_replaceAllButton, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    m_findButton->setDefault(true);
    connect(m_findButton, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceOne);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceEverything);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    // Any change of what is searched starts a new search from the caret.
    for (QCheckBox* box : {m_caseSensitive, m_wholeWord, m_regularExpression, m_backwards})
        connect(box, &QCheckBox::toggled, this, [this] { m_searchStarted.clear(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_searchStarted.clear(); });
}

void FindReplaceDialog::showFor(Mode mode, const QString& initialText)
{
    m_mode = mode;
    if (!initialText.isEmpty() && !initialText.contains(QLatin1Char('\n')))
        m_search->setText(initialText);
    applyMode();
    m_status->clear();
    show();
    raise();
    m_search->setFocus();
    m_search->selectAll();
}

void FindReplaceDialog::applyMode()
{
    const bool replacing = m_mode == Mode::Replace;
    setWindowTitle(replacing ? tr("Remplacer") : tr("Rechercher"));
    m_replacement->setVisible(replacing);
    m_replacementLabel->setVisible(replacing);
    m_replaceButton->setVisible(replacing);
    m_replaceAllButton->setVisible(replacing);
}

bool FindReplaceDialog::startOrContinue()
{
    if (m_search->text().isEmpty())
        return false;
    if (m_searchStarted == m_search->text() && m_editor->lastSearchText() == m_search->text())
        return m_editor->findNextMatch();
    m_searchStarted = m_search->text();
    CodeEditor::SearchOptions options;
    options.caseSensitive = m_caseSensitive->isChecked();
    options.wholeWord = m_wholeWord->isChecked();
    options.regularExpression = m_regularExpression->isChecked();
    options.forward = !m_backwards->isChecked();
    return m_editor->find(m_search->text(), options);
}

void FindReplaceDialog::findNext()
{
    const bool found = startOrContinue();
    const QString notFound = m_notFoundText.isEmpty() ? tr("« %1 » introuvable") : m_notFoundText;
    m_status->setText(found                                        ? QString()
                          : notFound.contains(QLatin1String("%1")) ? notFound.arg(m_search->text())
                                                                   : notFound);
}

void FindReplaceDialog::replaceOne()
{
    if (!m_editor->hasSelectedText() || m_searchStarted != m_search->text()) {
        findNext();
        return;
    }
    const bool more = m_editor->replaceCurrent(m_replacement->text());
    m_status->setText(more ? QString() : tr("Plus d'occurrence de « %1 »").arg(m_search->text()));
}

void FindReplaceDialog::replaceEverything()
{
    CodeEditor::SearchOptions options;
    options.caseSensitive = m_caseSensitive->isChecked();
    options.wholeWord = m_wholeWord->isChecked();
    options.regularExpression = m_regularExpression->isChecked();
    const int count = m_editor->replaceAll(m_search->text(), m_replacement->text(), options);
    m_searchStarted.clear();
    m_status->setText(tr("%n remplacement(s)", nullptr, count));
}

} // namespace ui
