#pragma once
// The preview's page setup: paper (A4, A3, A5, Letter or a custom size),
// orientation and margins in millimetres. Margins that leave no printable
// room are refused with their reason.

#include "platform/report/page_settings.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QGroupBox;
class QSpinBox;

namespace report {

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSettings& settings, QWidget* parent = nullptr);

    PageSettings settings() const;
    void setSettings(const PageSettings& settings);
    // The designer's page settings edit the page's columns too; the
    // preview's do not show them.
    void showColumns(int columns);
    int columns() const;
    // Empty when the settings can be applied, else why not.
    QString problem() const;

    void accept() override;

private:
    void paperChosen();
    void orientationChosen();
    QDoubleSpinBox* millimetres(const char* name, double minimum, double maximum);

    QComboBox* m_paper;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QDoubleSpinBox* m_left;
    QDoubleSpinBox* m_top;
    QDoubleSpinBox* m_right;
    QDoubleSpinBox* m_bottom;
    QGroupBox* m_columnBox;
    QSpinBox* m_columns;
    QLabel* m_error;
};

} // namespace report
