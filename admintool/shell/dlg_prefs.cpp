/*
 * Shows the preferences as check boxes, radio buttons and lists that work on a copy of the
 * caller's settings. The constructor fills the widgets from the record, and result() reads them
 * back by the same object names, over that copy. Two things stand apart: a choice in the language
 * list takes effect at once through languageChosen, and the file type ticks are read when the
 * dialog is shown and written back by applyFileTypes. ShowPreferences runs the whole sequence and
 * stores nothing in the caller's record unless OK is pressed.
 */
#include "admintool/shell/dlg_prefs.h"

#include "admintool/common/file_type_association.h"
#include "admintool/common/system_info.h"
#include "admintool/shell/dlg_fcc.h"
#include "admintool/shell/language_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wyn {

namespace {

struct FileTypeSpec {
    const char* extension;
    const char* description;
};

// Both strings become the texts of a row in the list, and applyFileTypes passes these texts on as
// they are, so an extension here has no leading dot.
const FileTypeSpec kFileTypes[] = {{"GDB", "Interbase databases"}, {"FDB", "Firebird databases"}};

} // namespace

// The settings and the program path are copied, while the catalogue and the associations are held
// by reference and have to outlive the dialog.
TdlgPrefs::TdlgPrefs(const TSettings& settings, LanguageCatalogue& languages, FileTypeAssociation& associations,
                     const QString& programPath, QWidget* parent)
    : QDialog(parent),
      m_settings(settings),
      m_languages(languages),
      m_associations(associations),
      m_programPath(programPath)
{
    setObjectName(QStringLiteral("dlgPrefs"));
    setWindowTitle(QStringLiteral("Preferences"));
    // The nested dialog edits this separate copy, so an OK there still counts for nothing until
    // result() is taken after an OK here.
    m_fastConnect.FCC_Username = settings.FCC_Username;
    m_fastConnect.FCC_Password = settings.FCC_Password;
    m_fastConnect.FCC_Charset = settings.FCC_Charset;
    m_fastConnect.FCC_Dialect = settings.FCC_Dialect;

    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);

    auto* editor = new QGroupBox(QStringLiteral(" SQL Editor "), this);
    auto* editorLayout = new QVBoxLayout(editor);
    // Adds one box to the column in call order. The name is the key under which result() looks the
    // box up again, so the names here and there have to stay equal.
    const auto editorOption = [&](const char* name, const char* caption, bool checked, const char* hint) {
        editorLayout->addWidget(addOption(editor, QString::fromLatin1(name), QString::fromLatin1(caption), checked,
                                          QString::fromLatin1(hint)));
    };
    editorOption("cbOnlyErrors", "List only rows with errors", settings.OnlyErrors,
                 "Only rows whose values could not be converted are listed in the Result Buffer.");
    editorOption("cbStopOnError", "Stop executing on error", settings.StopOnError,
                 "A script stops at its first failing statement.");
    editorOption("cbShowPlan", "Show plan in Result Buffer", settings.ShowPlan,
                 "The plan of every query is written to the Result Buffer.");
    // The caption says the opposite of the field, so the value is negated here and once more in
    // result(): SilentMode false shows a ticked box, which reads back as false.
    editorOption("cbSilentMode", "Show results in Result Buffer", !settings.SilentMode,
                 "Rows returned by statements are written to the Result Buffer.");
    editorOption("cbClearBuffer", "Clear Result Buffer on execution", settings.ClearBuffer,
                 "The Result Buffer is emptied before statements are executed.");
    editorOption("cbSmartOutput", "Smart result output", settings.SmartOutput,
                 "Only statements that return data write results.");
    editorOption("cbFormatType", "Column format", settings.FormatType == TFormatType::ftColumn,
                 "Results are written in columns instead of one line per value.");
    editorOption("cbExtendBLOB", "Extend BLOB fields", settings.ExtendBLOB,
                 "More of BLOB values is shown in results and grids.");
    editorOption("cbAutoDDL", "Auto DDL commit", settings.AutoDDL,
                 "Every DDL statement is committed as soon as it has run.");
    auto* parser = new QGroupBox(QStringLiteral(" Parser (for sequentional statement executing)"), editor);
    auto* parserLayout = new QHBoxLayout(parser);
    // Radio buttons with one parent exclude each other, so result() needs to look at the Complex
    // button only.
    m_simpleParser = new QRadioButton(QStringLiteral("Simple"), parser);
    m_simpleParser->setObjectName(QStringLiteral("rbSimple"));
    m_complexParser = new QRadioButton(QStringLiteral("Complex"), parser);
    m_complexParser->setObjectName(QStringLiteral("rbComplex"));
    (settings.ComplexParser ? m_complexParser : m_simpleParser)->setChecked(true);
    parserLayout->addWidget(m_simpleParser);
    parserLayout->addWidget(m_complexParser);
    m_hints.insert(m_simpleParser, QStringLiteral("Scripts are split at their terminators only."));
    m_hints.insert(m_complexParser, QStringLiteral("Scripts are split by a parser that knows the statements."));
    m_simpleParser->installEventFilter(this);
    m_complexParser->installEventFilter(this);
    editorLayout->addWidget(parser);
    columns->addWidget(editor);

    auto* right = new QVBoxLayout;
    columns->addLayout(right);
    auto* general = new QWidget(this);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(0, 0, 0, 0);
    const auto generalOption = [&](const char* name, const char* caption, bool checked, const char* hint) {
        generalLayout->addWidget(addOption(general, QString::fromLatin1(name), QString::fromLatin1(caption), checked,
                                           QString::fromLatin1(hint)));
    };
    generalOption("cbOpenSQLE", "Open SQL Editor after connect", settings.OpenSQLE,
                  "An SQL Editor opens as soon as a database is connected.");
    generalOption("cbExpandObjects", "Expand objects on double-click", settings.ExpandObjects,
                  "A double click on an object in the Object Explorer also expands it.");
    generalOption("cbExpandTables", "Expand tables after connect", settings.ExpandTables,
                  "The tables of the Object Explorer are expanded after connecting.");
    generalOption("cbPersistentGridLayout", "Persistent grid layout", settings.PersistentGridLayout,
                  "Table grids keep their column layout for every table.");
    generalOption("cbAutoRecCount", "Evaluate record count automatically", settings.AutoRecCount,
                  "Records are counted as soon as a table is opened.");
    right->addWidget(general);

    auto* language = new QGroupBox(QStringLiteral(" Language "), this);
    auto* languageLayout = new QVBoxLayout(language);
    m_language = new QComboBox(language);
    m_language->setObjectName(QStringLiteral("cbLanguage"));
    languageLayout->addWidget(m_language);
    right->addWidget(language);
    // Filled before the signal is connected, so that selecting the initial entry does not switch
    // the language.
    fillLanguages();
    connect(m_language, &QComboBox::currentIndexChanged, this, &TdlgPrefs::languageChosen);

    auto* configuration = new QPushButton(QStringLiteral("Configuration..."), this);
    configuration->setObjectName(QStringLiteral("btnFCC"));
    connect(configuration, &QPushButton::clicked, this, [this] { EditFastConnectSettings(m_fastConnect, this); });
    right->addWidget(configuration);

    auto* types = new QGroupBox(QStringLiteral(" Registered file types "), this);
    auto* typesLayout = new QVBoxLayout(types);
    m_fileTypes = new QTreeWidget(types);
    m_fileTypes->setObjectName(QStringLiteral("lvFileTypes"));
    m_fileTypes->setHeaderLabels({QStringLiteral("File Type"), QStringLiteral("Description")});
    m_fileTypes->setRootIsDecorated(false);
    for (const FileTypeSpec& spec : kFileTypes) {
        auto* item = new QTreeWidgetItem(m_fileTypes,
                                         {QString::fromLatin1(spec.extension), QString::fromLatin1(spec.description)});
        // An item shows a check box only once it has a check state; the real state comes from
        // tickFileTypes when the dialog is shown.
        item->setCheckState(0, Qt::Unchecked);
    }
    typesLayout->addWidget(m_fileTypes);
    right->addWidget(types);

    m_description = new QLabel(QString::fromLatin1(kInitialDescription), this);
    m_description->setObjectName(QStringLiteral("lbDescription"));
    m_description->setWordWrap(true);
    m_description->setFrameShape(QFrame::StyledPanel);
    m_description->setMinimumHeight(40);
    layout->addWidget(m_description);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Creates a box and enters it in both tables: m_options finds it by name for option() and
// result(), m_hints finds its explanation by pointer for eventFilter.
QCheckBox* TdlgPrefs::addOption(QWidget* parent, const QString& name, const QString& caption, bool checked,
                                const QString& hint)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    box->installEventFilter(this);
    m_options.insert(name, box);
    m_hints.insert(box, hint);
    return box;
}

// Gives null for a name that addOption never received; result() uses the pointer unchecked, so its
// names must match exactly.
QCheckBox* TdlgPrefs::option(const QString& name) const
{
    return m_options.value(name);
}

// Rebuilds the list with the name as the text and the code as the item data, then selects the
// stored language or, failing that, the one in use.
void TdlgPrefs::fillLanguages()
{
    // While this is set languageChosen ignores index changes, as clear() and the first addItem()
    // change the index on their own. Each way out has to reset it.
    m_filling = true;
    m_language->clear();
    const QList<LanguageFile>& languages = m_languages.languages();
    if (languages.isEmpty()) {
        m_language->addItem(QStringLiteral("English"), QString::fromLatin1(LanguageCatalogue::kEnglish));
        // With no language files there is nothing to choose, and the disabled list also tells
        // result() to keep the stored language.
        m_language->setEnabled(false);
        m_filling = false;
        return;
    }
    // English is built in and needs no file.
    if (!m_languages.knows(QString::fromLatin1(LanguageCatalogue::kEnglish)))
        m_language->addItem(QStringLiteral("English"), QString::fromLatin1(LanguageCatalogue::kEnglish));
    for (const LanguageFile& language : languages)
        m_language->addItem(language.name().isEmpty() ? language.code() : language.name(), language.code());
    // The first code that matches wins, the stored one before the current one. With English at 0
    // and a file with code "de" at 1, a stored "DE" sets selected to 1 and the second pass does
    // nothing. If neither matches it stays -1, and no entry is selected.
    int selected = -1;
    for (const QString& code : {m_settings.Language, m_languages.currentCode()}) {
        for (int i = 0; i < m_language->count() && selected < 0; ++i)
            if (m_language->itemData(i).toString().compare(code, Qt::CaseInsensitive) == 0)
                selected = i;
    }
    m_language->setCurrentIndex(selected);
    m_filling = false;
}

void TdlgPrefs::languageChosen(int index)
{
    if (m_filling || index < 0)
        return;
    m_languages.switchTo(m_language->itemData(index).toString());
    if (onLanguageSwitched)
        onLanguageSwitched();
}

// Reads the ticks at show time rather than in the constructor. applyFileTypes acts on every row,
// so on a dialog never shown it would pass each type as unticked unless something else had set it.
void TdlgPrefs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    tickFileTypes();
}

void TdlgPrefs::tickFileTypes()
{
    for (int i = 0; i < m_fileTypes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_fileTypes->topLevelItem(i);
        const bool ours = m_associations.isAssociatedWith(item->text(0), m_programPath);
        item->setCheckState(0, ours ? Qt::Checked : Qt::Unchecked);
    }
}

// Shows the hint of a widget as the mouse enters it. There is no case for leaving, so the text
// stays until another widget is entered.
bool TdlgPrefs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && m_hints.contains(watched))
        m_description->setText(m_hints.value(watched));
    // The event is passed on, not consumed, so the widgets keep their own hover behaviour.
    return QDialog::eventFilter(watched, event);
}

TSettings TdlgPrefs::result() const
{
    // Starting from the original record keeps the values of fields that have no widget here.
    TSettings settings = m_settings;
    const auto ticked = [this](const char* name) { return option(QString::fromLatin1(name))->isChecked(); };
    settings.OnlyErrors = ticked("cbOnlyErrors");
    settings.StopOnError = ticked("cbStopOnError");
    settings.ShowPlan = ticked("cbShowPlan");
    settings.SilentMode = !ticked("cbSilentMode");
    settings.ClearBuffer = ticked("cbClearBuffer");
    settings.SmartOutput = ticked("cbSmartOutput");
    settings.FormatType = ticked("cbFormatType") ? TFormatType::ftColumn : TFormatType::ftLine;
    settings.ExtendBLOB = ticked("cbExtendBLOB");
    settings.AutoDDL = ticked("cbAutoDDL");
    settings.ComplexParser = m_complexParser->isChecked();
    settings.OpenSQLE = ticked("cbOpenSQLE");
    settings.ExpandObjects = ticked("cbExpandObjects");
    settings.ExpandTables = ticked("cbExpandTables");
    settings.PersistentGridLayout = ticked("cbPersistentGridLayout");
    settings.AutoRecCount = ticked("cbAutoRecCount");
    if (m_language->isEnabled() && m_language->currentIndex() >= 0)
        settings.Language = m_language->currentData().toString();
    settings.FCC_Username = m_fastConnect.FCC_Username;
    settings.FCC_Password = m_fastConnect.FCC_Password;
    settings.FCC_Charset = m_fastConnect.FCC_Charset;
    settings.FCC_Dialect = m_fastConnect.FCC_Dialect;
    return settings;
}

void TdlgPrefs::applyFileTypes()
{
    for (int i = 0; i < m_fileTypes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_fileTypes->topLevelItem(i);
        m_associations.applyChoice(item->text(0), item->text(1), m_programPath, item->checkState(0) == Qt::Checked);
    }
}

bool ShowPreferences(TSettings& settings, QWidget* parent, std::function<void()> onLanguageSwitched)
{
    // Declared before the dialog, which keeps a reference to it and is therefore destroyed first.
    FileTypeAssociation associations;
    TdlgPrefs dialog(settings, LanguageCatalogue::instance(), associations, SystemInfo::programPath(), parent);
    dialog.onLanguageSwitched = std::move(onLanguageSwitched);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Both steps run only after OK. Cancel leaves the record and the file types alone, but a
    // language already switched stays switched.
    settings = dialog.result();
    dialog.applyFileTypes();
    return true;
}

} // namespace wyn
