#pragma once
// The main window's tab of every MDI window: its text (cut from 18
// characters), tool tip and image, removed when the window goes; a click on a
// tab brings its window to the front. The MDI base form adds its tab here, and
// the form factory's tab operations forward here, so that the windows and the
// factory do not need each other for their tabs.

#include <QHash>
#include <QObject>
#include <QString>

class QWidget;

class TFormTabs : public QObject {
    Q_OBJECT
public:
    static TFormTabs& instance();

    // Adds the window's tab, or renews its text when it has one.
    void CreateTabForm(QWidget* Sender, const QString& mCaption, int mImg);
    // The tab's image (the history copy changes it).
    void SetTabImage(QWidget* form, int mImg);
    // Gives the tab of form a new caption (a new record saved under its name).
    void SetTabCaption(QWidget* form, const QString& mCaption);
    int TabImage(const QWidget* form) const { return m_tabImages.value(quintptr(form), -1); }
    int TabIndex(const QWidget* form) const;

    // A caption of fewer than 18 characters whole, otherwise 17 and "...".
    static QString TabText(const QString& mCaption);

private:
    TFormTabs() = default;
    void wireTabBar();

    QHash<quintptr, int> m_tabImages; // by window address
};
