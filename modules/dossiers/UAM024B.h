#pragma once
// "Echéances": the deadlines of every follow-up on four tabs (reached,
// coming, done, all), read-only, with the type filter of the lists; a row
// opens its follow-up.

#include "core/framework/UMainLstData.h"

class QTabBar;

class TFAM024B : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM024B(QWidget* parent = nullptr);
    ~TFAM024B() override;

    static QString viewOfTab(int tab);
    static QStringList statement(const QString& view);
    // The tab's view in place of the current one, searched at once with the
    // text of the box and the chosen type.
    void TabEchChange(int tab);
    void btDetailClick() override;

    QString mCurrentView;
    QTabBar* TabEch;

protected:
    void FormShow() override;
};
