#pragma once
// What the main window and the other windows ask of the planning window
// (class TFAM030A): to hold its views still while they set the date, the page
// and the choosers, then to read everything again (also when it was already
// open), and to find its parts to set them or to locate a row afterwards.

#include <QDate>
#include <QString>

class QComboBox;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace db {
class Query;
}
namespace ui {
class DataSetItemSource;
}

class TPlanningRole {
public:
    virtual ~TPlanningRole() = default;

    virtual void RefreshPlan() = 0;
    // The views stop following their data until the next RefreshPlan.
    virtual void SetInactivePlan() {}

    // The one displayed date every view is built from (the day view's).
    virtual QDate planDate() const { return {}; }
    virtual void setPlanDate(QDate date) { (void)date; }

    virtual QTabWidget* pgPlan() const { return nullptr; }
    virtual QWidget* tsRDV() const { return nullptr; }
    virtual QWidget* tsRessources() const { return nullptr; }
    virtual QTabWidget* pgRdv() const { return nullptr; }
    virtual QWidget* tsRDVJour() const { return nullptr; }
    // The adviser chooser (-1 "Tout le monde"), its item data is NUM_CONS.
    virtual QComboBox* lstCons() const { return nullptr; }
    virtual ui::DataSetItemSource* DaySourceIndiv() const { return nullptr; }
    virtual QSpinBox* edJour() const { return nullptr; }
    virtual QSpinBox* edJourRes() const { return nullptr; }
    virtual QComboBox* lkTypeRes() const { return nullptr; }
    virtual QComboBox* lkSite() const { return nullptr; }
    virtual db::Query* QPlanner() const { return nullptr; }
    virtual db::Query* QRessources() const { return nullptr; }
    // The person the next appointment is for, with the day planner's caption
    // shown in bold (an appointment asked for from a contacts list).
    virtual void setNextPerson(int numIndiv, const QString& caption)
    {
        (void)numIndiv;
        (void)caption;
    }
};
