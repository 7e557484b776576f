/*
 * Keeps two checkable actions and the binding's settings in step, in both directions. A toggle by
 * the user calls the binding's setter, and chartChanged brings the checks back in line with the
 * settings, whoever changed them. Copying asks the binding for a fresh picture.
 */
#include "platform/cube/widgets/chart_tool_bar.h"

#include "platform/cube/widgets/chart_binding.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

namespace cube {

ChartToolBar::ChartToolBar(ChartBinding& chart, QWidget* parent) : QToolBar(parent), m_chart(chart)
{
    setObjectName(QStringLiteral("chartToolBar"));
    m_marks = addAction(QStringLiteral("Marques"));
    m_marks->setCheckable(true);
    connect(m_marks, &QAction::toggled, &m_chart, &ChartBinding::setMarksVisible);
    m_legend = addAction(QStringLiteral("Légende"));
    m_legend->setCheckable(true);
    connect(m_legend, &QAction::toggled, &m_chart, &ChartBinding::setLegendVisible);
    addSeparator();
    m_copy = addAction(QStringLiteral("Copier le graphique"), this, &ChartToolBar::copyPicture);
    syncChecks();
    connect(&m_chart, &ChartBinding::chartChanged, this, &ChartToolBar::syncChecks);
}

void ChartToolBar::syncChecks()
{
    // Without the blockers, setChecked would emit toggled and send the value just read back to the
    // binding's setters.
    const QSignalBlocker marks(m_marks);
    const QSignalBlocker legend(m_legend);
    m_marks->setChecked(m_chart.settings().marks);
    m_legend->setChecked(m_chart.settings().legend);
}

void ChartToolBar::copyPicture()
{
    QApplication::clipboard()->setImage(m_chart.picture(m_pictureSize));
}

} // namespace cube
