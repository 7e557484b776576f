#pragma once
// The find and replace box of a code editor or of any other target: stays
// open beside it, searches from the current place and replaces one match or
// all of them.

#include "platform/ui/find_replace_target.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class CodeEditor;

class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Find, Replace };

    explicit FindReplaceDialog(CodeEditor* editor);
    // The target is not owned; it outlives the dialog.
    FindReplaceDialog(FindReplaceTarget* target, QWidget* parent);
    ~FindReplaceDialog() override;

    void showFor(Mode mode, const QString& initialText);
    Mode mode() const { return m_mode; }
    QLineEdit* searchEdit() const { return m_search; }
    QLineEdit* replacementEdit() const { return m_replacement; }
    QLabel* statusLabel() const { return m_status; }

    // What the dialog says when the text is not found; a %1 takes the searched text.
    void setNotFoundText(const QString& text) { m_notFoundText = text; }
    QString notFoundText() const { return m_notFoundText; }

    void findNext();
    void replaceOne();
    void replaceEverything();

private:
    void applyMode();
    bool startOrContinue();
    FindReplaceTarget::Options options() const;

    std::unique_ptr<FindReplaceTarget> m_editorTarget;
    FindReplaceTarget* m_target;
    Mode m_mode = Mode::Find;
    QLineEdit* m_search;
    QLineEdit* m_replacement;
    QLabel* m_replacementLabel;
    QCheckBox* m_caseSensitive;
    QCheckBox* m_wholeWord;
    QCheckBox* m_regularExpression;
    QCheckBox* m_backwards;
    QPushButton* m_findButton;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
    QLabel* m_status;
    QString m_searchStarted;
    QString m_notFoundText;
};

} // namespace ui
