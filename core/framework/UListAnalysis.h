#pragma once
// The analysis frames a list window shows in place of its grid: a pivot view
// of the list's rows and a chart of that pivot. The framework sits below the
// module that builds them, so the list window reaches them through this
// interface and the factory the analysis module installs at start-up; with
// no factory the analysis tool bar shows but has nothing to switch to.

#include <QFrame>

#include <functional>

namespace db {
class Query;
} // namespace db

class TListCubeFrame : public QFrame {
public:
    using QFrame::QFrame;

    // Binds the cube to the query and computes it from the query's rows.
    virtual void LoadDataCube(db::Query* mQuery) = 0;
    // Where the grid's file dialogs for layouts, cubes and exports open.
    virtual void setDefaultFolders(const QString& folder) = 0;
};

struct TListAnalysisFrames {
    TListCubeFrame* cube = nullptr;
    QWidget* graph = nullptr; // bound to the cube's slice
};

class TListAnalysis {
public:
    // Builds both frames as children of parent (the window's content panel).
    using Factory = std::function<TListAnalysisFrames(QWidget* parent)>;
    static Factory& factory()
    {
        static Factory builder;
        return builder;
    }
};
