#pragma once
// The designer's tool bars "Standard", "Text", "Frame" and "Alignment
// Palette". A change made on "Text" or "Frame" applies to every selected
// object in one undo step, and their controls show the values of the first
// selected object.

#include "platform/report/report_object.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QFontComboBox;
class QMainWindow;
class QToolBar;

namespace report {

class Designer;
class DesignerActions;

class DesignerToolBars : public QObject {
    Q_OBJECT
public:
    // The colour chosen for what the title names; std::nullopt: none chosen.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current, const QString& title)>;

    DesignerToolBars(Designer& designer, DesignerActions& actions, QMainWindow& window);

    // By their object names: "Standard", "Text", "Frame", "Alignment Palette".
    QToolBar* toolBar(const QString& name) const;
    QList<QToolBar*> all() const { return {m_standard, m_text, m_frame, m_alignment}; }
    // Actions of the tool bars by their object names ("Bold", "Left Line"...).
    QAction* action(const QString& name) const;
    QComboBox* zoomChoice() const { return m_zoom; }
    QFontComboBox* fontName() const { return m_fontName; }
    QComboBox* fontSize() const { return m_fontSize; }
    QComboBox* frameWidth() const { return m_frameWidth; }
    void setColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }

    // The first selected object's values into the controls.
    void showCurrent();

private:
    void buildStandard(DesignerActions& actions);
    void buildText();
    void buildFrame();
    void buildAlignment();
    QAction* addToggle(QToolBar* bar, const QString& name, const QString& text, const QString& tip);
    QAction* addCommand(QToolBar* bar, const QString& name, const QString& text, const QString& tip);
    // Applies to every selected object in one undo step.
    void change(const std::function<void(ReportObject&)>& change, const QString& text);
    void chooseColor(const QString& title, QColor ReportObject::*member);
    void chooseFontColor();
    void chooseFrameColor();
    const ReportObject* current() const;
    void showZoom(double zoom);

    Designer& m_designer;
    QToolBar* m_standard;
    QToolBar* m_text;
    QToolBar* m_frame;
    QToolBar* m_alignment;
    QComboBox* m_zoom = nullptr;
    QFontComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    QComboBox* m_frameWidth = nullptr;
    ColorChooser m_colorChooser;
    bool m_showing = false;
};

} // namespace report
