#include "modules/admin/UAM011A.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UMainWindowInterface.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* namedPage(QWidget* parent, const QString& name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

bool paramExists(const QString& key)
{
    return GlobalData->GetSQLIntResult(QStringLiteral("select count(*) from APP_PARAM where ID_PARAM = :ID_PARAM"),
                                       QVariantMap{{QStringLiteral("ID_PARAM"), key}})
        > 0;
}

} // namespace

TFAM011A::TFAM011A(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM011A"));
    setWindowTitle(QStringLiteral("AM011-A : Gestion des référentiels du logiciel"));
    const TFormKit kit(this);
    lbHeader = kit.label(this, QStringLiteral("lbHeader"), HeaderText);

    pgRef = own(new QTabWidget(this));
    pgRef->setObjectName(QStringLiteral("pgRef"));
    pgRef->setTabPosition(QTabWidget::West);
    tsModules = namedPage(pgRef, QStringLiteral("tsModules"));
    tsRef = namedPage(pgRef, QStringLiteral("tsRef"));
    tsOptions = namedPage(pgRef, QStringLiteral("tsOptions"));
    tsPlanning = namedPage(pgRef, QStringLiteral("tsPlanning"));
    pgRef->addTab(tsModules, QStringLiteral("Modules"));
    pgRef->addTab(tsRef, QStringLiteral("Référentiels"));
    pgRef->addTab(tsOptions, QStringLiteral("Options "));
    pgRef->addTab(tsPlanning, QStringLiteral("Planning"));
    buildOptionsPage();

    btFermer = kit.button(this, QStringLiteral("btFermer"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&Ok"), 120);
    btEnregForm = kit.button(this, QStringLiteral("btEnregForm"), QStringLiteral("&Enregistrer"), 51);
    connect(btFermer, &QPushButton::clicked, this, [this] { btFermerClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btEnregForm, &QPushButton::clicked, this, [this] { btEnregFormClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader);
    layout->addWidget(pgRef, 1);
    layout->addLayout(TFormKit::buttonRow({btFermer, btOK, btEnregForm}));
    resize(760, 560);
}

TFAM011A::~TFAM011A() = default;

void TFAM011A::buildOptionsPage()
{
    using K = OptionKind;
    const QList<OptionPanel> panels = {
        {"Editeur de texte RTF",
         nullptr,
         {{"FONT_NAME", K::Text, "Police par défaut de l'éditeur : "},
          {"FONT_SIZE", K::RightAligned, "Taille de police par défaut : "}}},
        {"Réseau & Communications",
         "( Nécessite une installation sur serveur )",
         {{"ETH_PROXY_HOST", K::DigitsAndDots, "Adresse du proxy de connexion à internet : "},
          {"ETH_ALERT_MAIL", K::YesNo, "Activer la transmission des alertes par mails : "},
          {"ETH_SMTP_HOST", K::Text, "Adresse du serveur SMTP : "},
          {"ETH_SMTP_PORT", K::DigitsAndDots, "Port : "},
          {"ETH_SMTP_USER", K::Text, "Nom d'utilisateur : "},
          {"ETH_SMTP_PASS", K::Masked, "Mot de passe : "}}},
        {"Performances du système",
         nullptr,
         {{"ENV_CITRIX", K::YesNo, "Environnement CITRIX / TSE : "},
          {"OPT_ENREG_REG", K::YesNo, "Enregistrer le logiciel sur le poste client : "},
          {"OPT_RECH_FRAPPE", K::YesNo, "Recherches sur liste au cours de la frappe : "},
          {"OPT_TIME_FRAPPE", K::RightAligned, "Temps de latence recherche à la frappe (ms) : "},
          {"OPT_REFRESH_LISTE", K::YesNo, "Rafraichissement automatique des listes : "}}},
        {"Validation des individus",
         nullptr,
         {{"VALIDATION_INDIV", K::YesNo, "La création d'individus est soumise à validation : "}}},
        {"Stockage des fichiers",
         nullptr,
         {{"FTP_ACTIF", K::YesNo, "Activer le stockage via un serveur ftp : "},
          {"FTP_HOST", K::Text, "Host du serveur ftp :"},
          {"FTP_BASE", K::Text, "Chemin de base sur le serveur :"},
          {"FTP_USER", K::Text, " Nom d'utilisateur :"},
          {"FTP_PASS", K::Masked, "Mot de passe :"}}},
        {"Mises à jour du logiciel",
         nullptr,
         {{"OPT_MAJ_AUTO", K::YesNo, "Rechercher automatiquement les mises à jours : "}}},
    };

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(
        new QLabel(QStringLiteral("Déployez un panneau pour accèder au détail de sa configuration"), content));
    for (const OptionPanel& panel : panels)
        addOptionPanel(layout, panel);
    layout->addStretch(1);

    auto* scroll = new QScrollArea(tsOptions);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* pageLayout = new QVBoxLayout(tsOptions);
    pageLayout->addWidget(scroll);
}

void TFAM011A::addOptionPanel(QVBoxLayout* layout, const OptionPanel& panel)
{
    auto* header = new QToolButton(layout->parentWidget());
    header->setText(QString::fromUtf8(panel.title));
    header->setCheckable(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::RightArrow);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* body = new QWidget(layout->parentWidget());
    auto* form = new QFormLayout(body);
    if (panel.note)
        form->addRow(new QLabel(QString::fromUtf8(panel.note), body));
    for (const OptionRow& row : panel.rows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), body);
        QWidget* control = makeOptionControl(body, row);
        form->addRow(label, control);
        mOptionControls.append({control, label});
    }
    connect(header, &QToolButton::toggled, body, [header, body](bool open) {
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
    });
    body->setVisible(false);
    layout->addWidget(header);
    layout->addWidget(body);
    mPanelHeaders.append(header);
}

QWidget* TFAM011A::makeOptionControl(QWidget* parent, const OptionRow& row)
{
    QWidget* control = nullptr;
    if (row.kind == OptionKind::YesNo) {
        auto* combo = new QComboBox(parent);
        combo->addItems({QStringLiteral("OUI"), QStringLiteral("NON")});
        control = combo;
    } else {
        auto* edit = new QLineEdit(parent);
        if (row.kind == OptionKind::RightAligned)
            edit->setAlignment(Qt::AlignRight);
        if (row.kind == OptionKind::DigitsAndDots)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
        if (row.kind == OptionKind::Masked)
            edit->setEchoMode(QLineEdit::Password);
        control = edit;
    }
    control->setObjectName(QLatin1String(row.key));
    return control;
}

QWidget* TFAM011A::optionControl(const QString& key) const
{
    for (const auto& [control, label] : mOptionControls)
        if (control->objectName() == key)
            return control;
    return nullptr;
}

void TFAM011A::FormShow()
{
    loadOptions();
    collapseOptionPanels();
}

void TFAM011A::loadOptions()
{
    if (!GlobalData)
        return;
    for (const auto& [control, label] : mOptionControls) {
        const bool exists = paramExists(control->objectName());
        control->setHidden(!exists);
        label->setHidden(!exists);
    }
    GlobalData->LoadParams(this);
}

void TFAM011A::collapseOptionPanels()
{
    for (QToolButton* header : mPanelHeaders)
        header->setChecked(false);
}

void TFAM011A::SaveAll()
{
    // The parameter saver writes only existing keys, so a hidden control is never written.
    if (GlobalData)
        GlobalData->SaveParams(this);
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow) {
        main->HideMenus();
        main->AlterAttrib();
    }
}

void TFAM011A::btOKClick()
{
    SaveAll();
    accept();
}

void TFAM011A::btFermerClick()
{
    reject();
}

void TFAM011A::btEnregFormClick()
{
    SaveAll();
    FormShow();
}
