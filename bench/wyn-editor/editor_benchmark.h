#pragma once
// The SQL editor window's listing on its worker against the headless core, on one embedded file.

#include <QString>

#include <functional>

namespace wyn {
class Twnd_wyn_Query;
}

class EditorBenchmark {
public:
    // startWatch is called as the listing run starts: the GUI thread's longest event is counted from there.
    EditorBenchmark(const QString& folder, int rows, std::function<void()> startWatch = {});
    int run();

private:
    void createDatabase();
    double headlessSeconds();
    // The run's seconds; longestGap gets the longest pause of the GUI timer in milliseconds.
    double windowSeconds(wyn::Twnd_wyn_Query& editor, qint64& longestGap);
    // Milliseconds from Stop to the end of the run, or -1 when the run ended before Stop.
    qint64 stopMilliseconds(wyn::Twnd_wyn_Query& editor);

    QString m_folder;
    QString m_path;
    int m_rows;
    std::function<void()> m_startWatch;
};
