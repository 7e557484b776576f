#pragma once
// A window whose widgets its reports print (an analysis cube's grid and
// chart): before a report prepares, the active window publishes them under
// the names the templates' cube objects use.

namespace report {
class Report;
}

class TReportPicturePublisher {
public:
    virtual ~TReportPicturePublisher() = default;
    virtual void publishReportPictures(report::Report& report) = 0;

    // Publishes those of the main window's active window, when it is a publisher.
    static void publishActive(report::Report& report);
};
