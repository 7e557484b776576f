#include "admintool/blob/compression_run.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/db/connection_job.h"
#include "platform/ui/job_progress_dialog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>

#include <memory>

namespace wyn {

namespace {

Twnd_wyn_Table* tableWindowOf(QWidget* widget)
{
    for (QWidget* parent = widget; parent; parent = parent->parentWidget())
        if (auto* window = qobject_cast<Twnd_wyn_Table*>(parent))
            return window;
    return nullptr;
}

} // namespace

bool TCompressionRun::run(TTableDataPage& page, const QString& objectName, TColumnCompression::Direction direction,
                          const Target& target)
{
    const bool compressing = direction == TColumnCompression::Direction::Compress;
    Twnd_wyn_Table* window = tableWindowOf(&page);
    // A view's rows cannot be written back: every update of the run would fail.
    if (window && window->ObjectType == otView)
        return false;
    if (!ConfirmDlg(lc(compressing ? "lc_CompressQuery" : "lc_DecompressQuery")))
        return false;
    if (!page.CheckTransaction(window ? window->windowTitle() : QString()))
        return false;
    QPointer<Twnd_wyn_Table> statusWindow(window);
    const auto status = [statusWindow](int panel, const QString& text) {
        if (statusWindow)
            statusWindow->statusBar()->Panels().Items(panel)->setText(text);
    };

    // Nothing bound to the page is touched off this thread: the data set stays closed until the end.
    page.data().close();
    page.setEnabled(false);
    auto compression = std::make_shared<TColumnCompression>(objectName, direction);
    QPointer<TTableDataPage> receiver(&page);
    compression->setFailureSink([receiver, status](const QString& message) {
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [status, message] { status(1, message); }, Qt::QueuedConnection);
    });
    QElapsedTimer timer;
    timer.start();
    db::ConnectionJob work(
        target.databaseName, target.params,
        [compression](db::Database& database, job::Progress& progress) { compression->run(database, progress); });
    QObject::connect(&work, &job::Job::textChanged, &page, [status](const QString& text) { status(0, text); });
    ui::JobProgressDialog::follow(
        &work, compressing ? QStringLiteral("Compress BLOBs") : QStringLiteral("Decompress BLOBs"), page.window());
    QEventLoop loop;
    QObject::connect(&work, &job::Job::finished, &loop, &QEventLoop::quit);
    work.start();
    if (!work.isFinished())
        loop.exec();

    // The window may have been closed while the work ran.
    if (!receiver)
        return true;
    page.setEnabled(true);
    page.openData();
    if (work.status() == job::Job::Status::Failed)
        ErrorDlg(work.errorMessage());
    const TColumnCompression::Counters& counters = compression->counters();
    if (!counters.isView && !counters.columns.isEmpty())
        InfoDlg(compression->finishText(double(timer.elapsed()) / 1000.0));
    return true;
}

} // namespace wyn
