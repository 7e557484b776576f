#pragma once
// "Preferences": the SQL editor's and the explorer's options, the interface
// language (switched at once, stored only by OK), the fast connection's
// defaults and which database file types the desktop opens with the tool.

#include "admintool/common/fast_connect_settings.h"
#include "admintool/sql/settings.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTreeWidget;

namespace wyn {

class FileTypeAssociation;
class LanguageCatalogue;

class TdlgPrefs : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kInitialDescription = "Move cursor upon options to see item explanation";

    TdlgPrefs(const TSettings& settings, LanguageCatalogue& languages, FileTypeAssociation& associations,
              const QString& programPath, QWidget* parent = nullptr);

    // The options as the dialog shows them, with the language when the list offers one.
    TSettings result() const;
    // What OK does after the settings: each listed file type registered or unregistered.
    void applyFileTypes();
    // The fast-connect copy the Configuration... button edits.
    FastConnectSettings& fastConnect() { return m_fastConnect; }
    QCheckBox* option(const QString& name) const;
    QComboBox* languageList() const { return m_language; }
    QTreeWidget* fileTypes() const { return m_fileTypes; }
    QLabel* description() const { return m_description; }

    // Called after the language list switched the tool's language.
    std::function<void()> onLanguageSwitched;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* addOption(QWidget* parent, const QString& name, const QString& caption, bool checked,
                         const QString& hint);
    void fillLanguages();
    void tickFileTypes();
    void languageChosen(int index);

    TSettings m_settings;
    FastConnectSettings m_fastConnect;
    LanguageCatalogue& m_languages;
    FileTypeAssociation& m_associations;
    QString m_programPath;
    QHash<QString, QCheckBox*> m_options;
    QHash<QObject*, QString> m_hints;
    QRadioButton* m_simpleParser = nullptr;
    QRadioButton* m_complexParser = nullptr;
    QComboBox* m_language = nullptr;
    QTreeWidget* m_fileTypes = nullptr;
    QLabel* m_description = nullptr;
    bool m_filling = false;
};

// True on OK, after writing the edited values back into the record.
// onLanguageSwitched runs whenever the language list switches the tool's language.
bool ShowPreferences(TSettings& settings, QWidget* parent = nullptr, std::function<void()> onLanguageSwitched = {});

} // namespace wyn
