#pragma once
// "Nouvelle année": the greeting that scripts and plug-ins may open by name.
// The wishes appear one character every 60 ms, as if typed.

#include "core/framework/URuoForm.h"

class QLabel;
class QPushButton;
class QTimer;

class TFSplashNewYear : public TRUOForm {
    Q_OBJECT
public:
    explicit TFSplashNewYear(QWidget* parent = nullptr);

    // The whole greeting for the current year.
    static QString greeting();
    // Shows one more character (the timer's step).
    void typeNextCharacter();

    QLabel* lbVoeux;
    QPushButton* btOk;
    QTimer* tmTyping;

private:
    QString m_text;
    int m_shown = 0;
};
