#pragma once
// The waiting window of Muskat: the import starts when it is shown, and the
// window closes when the import is done. The boxes of the import show on
// the window's thread while the import waits for them.

#include "tools/common/run_on_show_dialog.h"
#include "tools/muskat/MuskatMessageSink.h"

class TFMainMuskat : public TRunOnShowDialog, public TMuskatMessageSink {
    Q_OBJECT
public:
    static const QString kApplicationTitle;

    TFMainMuskat(std::function<void(TMuskatMessageSink& sink)> work, QWidget* parent = nullptr);

    void error(const QString& text) override;
    void warning(const QString& text) override;

private:
    void showBox(bool isError, const QString& text);
};
