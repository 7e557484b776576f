#pragma once
// The designer's about box: what it is and what it edits.

#include <QDialog>

namespace report {

class DesignerAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit DesignerAboutDialog(QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("A propos du concepteur d'états..."); }
};

} // namespace report
