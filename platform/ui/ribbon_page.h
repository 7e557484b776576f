#pragma once
// One page of a ribbon: its tab's caption and image, and its groups from
// left to right.

#include <QIcon>
#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace ui {

class RibbonGroup;

class RibbonPage : public QWidget {
    Q_OBJECT
public:
    RibbonPage(const QString& name, const QString& caption, const QIcon& icon, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    QIcon icon() const { return m_icon; }
    RibbonGroup* addGroup(const QString& name, const QString& caption);
    QList<RibbonGroup*> groups() const { return m_groups; }

signals:
    void commandRun();

private:
    QString m_caption;
    QIcon m_icon;
    QHBoxLayout* m_row;
    QList<RibbonGroup*> m_groups;
};

} // namespace ui
