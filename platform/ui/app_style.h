#pragma once
// The application-wide look: the current scheme of colours, and a custom mode
// in which a custom look dresses the forms' stylers instead of the scheme.
// Forms and frames link their stylers to it and follow its changes; standard
// widgets take the palette it makes from the scheme. Until a look is set
// nothing is painted, so that windows keep the toolkit's own look.

#include "platform/ui/style_scheme.h"

#include <QObject>
#include <QPalette>

#include <functional>

namespace ui {

class CustomLook;

class AppStyle : public QObject {
    Q_OBJECT
public:
    explicit AppStyle(QObject* parent = nullptr);

    const StyleScheme& scheme() const { return m_scheme; }
    // Sets the look and tells every linked styler.
    void setScheme(const StyleScheme& scheme);
    bool isSet() const { return m_set; }

    bool customMode() const { return m_customMode; }
    void setCustomMode(bool custom);
    // The look of the custom mode, made when first asked for.
    void setCustomLook(std::function<CustomLook&()> provider) { m_customLook = std::move(provider); }
    CustomLook* customLook() const;

    // The palette standard widgets take from the scheme.
    QPalette palette() const;
    // Gives the application the scheme's palette.
    void applyToApplication() const;

signals:
    void changed();

private:
    StyleScheme m_scheme;
    std::function<CustomLook&()> m_customLook;
    bool m_set = false;
    bool m_customMode = false;
};

} // namespace ui
