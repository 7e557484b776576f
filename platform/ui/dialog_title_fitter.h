#pragma once
// Widens every dialog, as it is shown, to the width its title needs in the
// window's frame: a small dialog ("Export des données", a selection box)
// otherwise shows its title cut short ("Export des d... es").

#include <QObject>

class QDialog;

namespace ui {

class DialogTitleFitter : public QObject {
    Q_OBJECT
public:
    // Installs one fitter on the application; later calls do nothing.
    static void install();
    // The width a dialog needs for its whole title.
    static int titleWidth(const QDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace ui
