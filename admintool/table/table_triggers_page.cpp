#include "admintool/table/table_triggers_page.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/editors/sql_editor_style.h"
#include "admintool/extract/trigger_types.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/shell/object_images.h"
#include "admintool/table/count_delegate.h"
#include "platform/ui/code_editor.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wyn {

namespace {

constexpr int kDdlRole = Qt::UserRole + 1;
constexpr int kTriggerRole = Qt::UserRole + 2;
constexpr int kSetImage = 41;
constexpr int kClearedImage = 40;

const char* const kTriggersSql =
    "select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_TYPE, "
    "T.RDB$TRIGGER_INACTIVE %1 from RDB$TRIGGERS T left join RDB$CHECK_CONSTRAINTS C ON C.RDB$TRIGGER_NAME = "
    "T.RDB$TRIGGER_NAME where ((T.RDB$SYSTEM_FLAG = 0) or (T.RDB$SYSTEM_FLAG is null)) and (c.rdb$trigger_name is "
    "null) and (not (T.RDB$TRIGGER_SOURCE is NULL)) and (T.RDB$RELATION_NAME = ?) order by T.RDB$TRIGGER_SEQUENCE, "
    "T.RDB$TRIGGER_NAME";

struct TriggerRow {
    QString name;
    int sequence = 0;
    qint64 type = 0;
    bool active = true;
    QString description;
};

} // namespace

TTableTriggersPage::TTableTriggersPage(TTablePageServices services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_tree(new QTreeWidget),
      m_panel(new QWidget),
      m_caption(new QLabel),
      m_source(new ui::CodeEditor)
{
    setObjectName(QStringLiteral("tsTriggers"));
    m_tree->setObjectName(QStringLiteral("tvTriggers"));
    m_tree->setHeaderLabels({QStringLiteral("Trigger"), QStringLiteral("Position"), QStringLiteral("Active"),
                             QStringLiteral("Description")});
    m_tree->setItemDelegate(new TCountDelegate(m_tree));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmTriggers"));
    QAction* properties = m_popup->addAction(QStringLiteral("Properties"));
    properties->setObjectName(QStringLiteral("mmProperties"));
    connect(properties, &QAction::triggered, this, [this] { openFocused(); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this, properties](const QPoint& at) {
        QTreeWidgetItem* item = m_tree->currentItem();
        properties->setEnabled(item && item->data(0, kTriggerRole).toBool());
        m_popup->popup(m_tree->viewport()->mapToGlobal(at));
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { openFocused(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { focusChanged(); });

    m_panel->setObjectName(QStringLiteral("pnlTriggerSource"));
    m_caption->setObjectName(QStringLiteral("lbTriggerSource"));
    m_caption->setText(QStringLiteral("Trigger Source"));
    m_source->setObjectName(QStringLiteral("edTriggerSource"));
    SqlEditorStyle::apply(*m_source);
    m_source->setLineNumbering(0);
    m_source->setActiveLineColour(Qt::yellow);
    m_source->setReadOnly(true);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_caption);
    panelLayout->addWidget(m_source, 1);
    m_panel->hide();

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_panel);
    splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

bool TTableTriggersPage::openFocused()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->data(0, kTriggerRole).toBool() || !m_services.showObjectProps)
        return false;
    m_services.showObjectProps(otTrigger, item->text(0));
    return true;
}

void TTableTriggersPage::focusChanged()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    m_panel->hide();
    if (!item || !item->data(0, kTriggerRole).toBool())
        return;
    m_caption->setText(item->text(0));
    m_source->setText(item->data(0, kDdlRole).toString());
    m_panel->show();
}

void TTableTriggersPage::fill(const QString& objectName)
{
    m_tree->clear();
    m_count = 0;
    Tdm_wyn_Main& module = *m_services.dataModule;
    QList<TriggerRow> rows;
    {
        db::Statement& statement = module.ibsqlSystem();
        db::Transaction* transaction = statement.transaction();
        if (transaction && !transaction->active())
            transaction->start();
        const auto end = qScopeGuard([&] {
            if (statement.isOpen())
                statement.close();
            if (transaction && transaction->active())
                transaction->commit();
        });
        statement.prepare(QString::fromLatin1(kTriggersSql).arg(DescriptionColumn));
        statement.setParam(0, objectName);
        statement.execute();
        const int description = statement.columnIndex(QStringLiteral("RDB$DESCRIPTION"));
        while (statement.fetch()) {
            TriggerRow row;
            row.name = statement.value(0).toString().trimmed();
            row.sequence = statement.isNull(2) ? 0 : statement.value(2).toInt();
            row.type = statement.isNull(3) ? 0 : statement.value(3).toLongLong();
            row.active = statement.isNull(4) || statement.value(4).toInt() == 0;
            if (description >= 0 && !statement.isNull(description))
                row.description = statement.value(description).toString().trimmed();
            rows << row;
        }
    }
    const QIcon triggerImage = ObjectImages::instance().icon(GetObjectImageIndex(otTrigger));
    for (const TriggerRow& row : rows) {
        QStringList ddl;
        module.ExtractObject(row.name, otTrigger, false, ddl);
        TTriggerTypeFlags flags;
        TriggerTypes::DecodeTriggerType(row.type, flags);
        const bool actions[] = {flags.BeforeInsert, flags.AfterInsert,  flags.BeforeUpdate,
                                flags.AfterUpdate,  flags.BeforeDelete, flags.AfterDelete};
        for (int code = 1; code <= 6; ++code) {
            if (!actions[code - 1])
                continue;
            const QString groupText = TriggerTypes::GetTriggerTypeText(code);
            QTreeWidgetItem* group = nullptr;
            for (int index = 0; index < m_tree->topLevelItemCount() && !group; ++index)
                if (m_tree->topLevelItem(index)->text(0) == groupText)
                    group = m_tree->topLevelItem(index);
            if (!group) {
                group = new QTreeWidgetItem(m_tree, {groupText});
                QFont bold = group->font(0);
                bold.setBold(true);
                group->setFont(0, bold);
                group->setIcon(0, triggerImage);
            }
            auto* node =
                new QTreeWidgetItem(group, {row.name, QString::number(row.sequence), QString(), row.description});
            node->setIcon(0, triggerImage);
            node->setIcon(2, ObjectImages::instance().icon(row.active ? kSetImage : kClearedImage));
            node->setData(0, kDdlRole, ddl.join(QStringLiteral("\r\n")));
            node->setData(0, kTriggerRole, true);
            node->setToolTip(0, TriggerTypes::GetTriggerTypeText(row.type));
            group->setData(0, TCountDelegate::CountRole, group->childCount());
            ++m_count;
        }
    }
    m_tree->expandAll();
    if (m_services.status)
        m_services.status(0, formatMessage(lc("lc_Count"), m_count));
}

} // namespace wyn
