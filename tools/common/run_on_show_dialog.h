#pragma once
// The small window of a tool that does all its work once it is first shown
// and then ends with the work's answer as its result (the program's exit code).

#include <QDialog>

#include <functional>

class TRunOnShowDialog : public QDialog {
    Q_OBJECT
public:
    TRunOnShowDialog(const QString& objectName, const QString& caption, std::function<int()> work,
                     QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<int()> mWork;
    bool mStarted = false;
};
