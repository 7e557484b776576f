/*
 * Runs a search and replace box over an abstract target, so the same buttons serve a code editor
 * or anything else that can be searched. The target holds the match and does the replacing, while
 * the dialog remembers in m_searchStarted only the text of the search it began. Finding goes
 * through startOrContinue, which chooses between a new search and the next match of the running
 * one. When the dialog is built from an editor, a small adapter owned by the dialog plays the
 * target.
 */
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

namespace {

// The code editor's own search behind the dialog's interface.
class CodeEditorTarget : public FindReplaceTarget {
public:
    explicit CodeEditorTarget(CodeEditor* editor) : m_editor(editor) {}

    bool find(const QString& text, const Options& options) override { return m_editor->find(text, convert(options)); }
    bool findNextMatch() override { return m_editor->findNextMatch(); }
    QString lastSearchText() const override { return m_editor->lastSearchText(); }
    // The editor's selection stands for the current match, so selected text is what allows a
    // replace.
    bool hasCurrentMatch() const override { return m_editor->hasSelectedText(); }
    bool replaceCurrent(const QString& replacement) override { return m_editor->replaceCurrent(replacement); }
    int replaceAll(const QString& text, const QString& replacement, const Options& options) override
    {
        return m_editor->replaceAll(text, replacement, convert(options));
    }

private:
    // Copies the options one by one because the two structs are unrelated types; an option added
    // to the target's struct has no effect on the editor until it is copied here too.
    static CodeEditor::SearchOptions convert(const Options& options)
    {
        CodeEditor::SearchOptions converted;
        converted.caseSensitive = options.caseSensitive;
        converted.wholeWord = options.wholeWord;
        converted.regularExpression = options.regularExpression;
        converted.forward = options.forward;
        return converted;
    }

    CodeEditor* m_editor;
};

} // namespace

// The delegated constructor gets a null target, since the adapter is a member and can only be
// filled once delegation is over. This works because building the widgets and connections never
// calls the target. The editor is passed as parent, so it also deletes the dialog.
FindReplaceDialog::FindReplaceDialog(CodeEditor* editor) : FindReplaceDialog(nullptr, editor)
{
    m_editorTarget = std::make_unique<CodeEditorTarget>(editor);
    m_target = m_editorTarget.get();
}

FindReplaceDialog::~FindReplaceDialog() = default;

FindReplaceDialog::FindReplaceDialog(FindReplaceTarget* target, QWidget* parent)
    : QDialog(parent),
      m_target(target),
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
    // ActionRole buttons neither accept nor reject the dialog, so it stays open after a search or
    // a replacement.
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
    // Close only hides the dialog, so the texts and options are still there at the next showFor.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    // Any change of what is searched starts a new search from the caret.
    for (QCheckBox* box : {m_caseSensitive, m_wholeWord, m_regularExpression, m_backwards})
        connect(box, &QCheckBox::toggled, this, [this] { m_searchStarted.clear(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_searchStarted.clear(); });
}

// Reopens the box in either mode, ready for typing over the searched text. An empty initial text,
// or one that spans several lines, is ignored because the search field holds a single line; the
// previous search text then stays.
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

// Continues only if the field, the dialog's last search and the target's last search all agree.
// After "abc" was searched, another search made directly on the target changes lastSearchText(),
// so the next click starts "abc" afresh with the present options. An empty field counts as not
// found without asking the target.
bool FindReplaceDialog::startOrContinue()
{
    if (m_search->text().isEmpty())
        return false;
    if (m_searchStarted == m_search->text() && m_target->lastSearchText() == m_search->text())
        return m_target->findNextMatch();
    m_searchStarted = m_search->text();
    return m_target->find(m_search->text(), options());
}

FindReplaceTarget::Options FindReplaceDialog::options() const
{
    FindReplaceTarget::Options chosen;
    chosen.caseSensitive = m_caseSensitive->isChecked();
    chosen.wholeWord = m_wholeWord->isChecked();
    chosen.regularExpression = m_regularExpression->isChecked();
    chosen.forward = !m_backwards->isChecked();
    return chosen;
}

void FindReplaceDialog::findNext()
{
    const bool found = startOrContinue();
    const QString notFound = m_notFoundText.isEmpty() ? tr("« %1 » introuvable") : m_notFoundText;
    // arg() is applied only when the text has a %1 to fill, since Qt warns about an argument with
    // no place marker.
    m_status->setText(found                                        ? QString()
                          : notFound.contains(QLatin1String("%1")) ? notFound.arg(m_search->text())
                                                                   : notFound);
}

// Replaces only a match of the present search. With "abc" just typed, the first click merely finds
// and shows it, and the second replaces it and moves on, so the user sees what is about to change.
void FindReplaceDialog::replaceOne()
{
    if (!m_target->hasCurrentMatch() || m_searchStarted != m_search->text()) {
        findNext();
        return;
    }
    const bool more = m_target->replaceCurrent(m_replacement->text());
    m_status->setText(more ? QString() : tr("Plus d'occurrence de « %1 »").arg(m_search->text()));
}

void FindReplaceDialog::replaceEverything()
{
    FindReplaceTarget::Options chosen = options();
    // The direction box is for stepping through matches; replacing all of them runs forward
    // whatever it says.
    chosen.forward = true;
    const int count = m_target->replaceAll(m_search->text(), m_replacement->text(), chosen);
    // The matches have been replaced, so the next find must begin a new search rather than
    // continue the old one.
    m_searchStarted.clear();
    // Qt puts the count in place of %n: 3 replacements give "3 remplacement(s)" when no
    // translation is loaded.
    m_status->setText(tr("%n remplacement(s)", nullptr, count));
}

} // namespace ui
