#pragma once
// "Styles...": the report's style sheet, its named styles (font, frame,
// fill), loaded from and saved to a style sheet file (".fss"), and applied
// to the selected objects. Accepted, the sheet, the objects that carry one
// of its styles and the selection are changed as one undo step.

#include "platform/report/report_style.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace report {

class DesignDocument;

class StylesEditor : public QDialog {
    Q_OBJECT
public:
    using FontChooser = std::function<std::optional<ReportFont>(const ReportFont& current)>;
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current)>;
    // The file to load from or save to; empty: none chosen.
    using FileChooser = std::function<QString(bool save)>;

    explicit StylesEditor(DesignDocument& document, QWidget* parent = nullptr);

    void setFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }
    void setColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

    QListWidget* list() const { return m_list; }
    QLineEdit* sheetName() const { return m_sheetName; }
    QLabel* error() const { return m_error; }
    const std::vector<ReportStyle>& styles() const { return m_styles; }
    int current() const;
    void setCurrent(int index);

    void addStyle();
    void removeCurrent();
    void chooseFont();
    void chooseFill();
    void setFrame(int sides, double width);
    // Raise ReportError; a loaded sheet replaces the styles shown.
    void loadStyleSheet(const QString& path);
    void saveStyleSheet(const QString& path) const;
    // The current style goes to the selected objects when accepted.
    void applyToSelection();
    QString appliedStyle() const { return m_applied; }
    QString problem() const;

    void accept() override;

private:
    void showCurrent();
    void fileCommand(bool save);

    DesignDocument& m_document;
    std::vector<ReportStyle> m_styles;
    OpaqueParts m_sheetOpaque; // the sheet's own attributes: saved back with it
    QString m_applied;
    QLineEdit* m_sheetName;
    QListWidget* m_list;
    QLabel* m_look;
    QCheckBox* m_sides[4];
    QDoubleSpinBox* m_frameWidth;
    QLabel* m_error;
    FontChooser m_fontChooser;
    ColorChooser m_colorChooser;
    FileChooser m_fileChooser;
    bool m_showing = false;
};

} // namespace report
