#pragma once
// The editors of the report's own settings, behind the designer's "Etat"
// menu: its options (two passes, title, description) and its variables
// under their categories. Each applies what it shows as one undo step of
// the document when accepted; cancelled, it changes nothing.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class DesignDocument;

class ReportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportOptionsDialog(DesignDocument& document, QWidget* parent = nullptr);

    QCheckBox* doublePass() const { return m_doublePass; }
    QLineEdit* title() const { return m_title; }
    QPlainTextEdit* description() const { return m_description; }

    // The report element's attributes the options are kept in.
    static QString titleAttribute() { return QStringLiteral("ReportOptions.Name"); }
    static QString descriptionAttribute() { return QStringLiteral("ReportOptions.Description.Text"); }

    void accept() override;

private:
    DesignDocument& m_document;
    QCheckBox* m_doublePass;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
};

// Categories are the top-level items, their variables under them (name,
// expression); a variable outside any category is a top-level item too.
class VariablesEditor : public QDialog {
    Q_OBJECT
public:
    explicit VariablesEditor(DesignDocument& document, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    QLabel* error() const { return m_error; }
    QTreeWidgetItem* addCategory(const QString& name);
    // Under the current category (or the current variable's), else at the top.
    QTreeWidgetItem* addVariable(const QString& name, const QString& expression);
    void removeCurrent();
    // The message of what stops the variables being applied, empty when none.
    QString problem() const;

    void accept() override;

private:
    QTreeWidgetItem* currentCategory() const;

    DesignDocument& m_document;
    QTreeWidget* m_tree;
    QPushButton* m_remove;
    QLabel* m_error;
};

} // namespace report
