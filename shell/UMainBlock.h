#pragma once
// The program's main block: the data modules, the main window, the splash and
// the progress window, created in this order and alive until the end.

#include <memory>

class TFMainRUO;
class TFSplash;
class TGlobalData;
class TGlobalFunction;
class TMainData;
class QProgressDialog;

class TMainBlock {
public:
    TMainBlock();
    ~TMainBlock();

    // Shows the main window and runs the message loop.
    int run();

    // The whole application writes and reads numbers with a point (French
    // otherwise), as its stored scripts expect: FloatToStr(3.5) gives "3.5".
    static void setProcessFormats();

    TFMainRUO* mainWindow() const { return mMainWindow.get(); }

private:
    std::unique_ptr<TGlobalFunction> mGlobalFunction;
    std::unique_ptr<TGlobalData> mGlobalData;
    std::unique_ptr<TFMainRUO> mMainWindow;
    std::unique_ptr<TMainData> mMainData;
    std::unique_ptr<TFSplash> mSplash;
    std::unique_ptr<QProgressDialog> mProgress;
};
