#pragma once
// The tool's About box: product, version, the maker's addresses, copyright,
// comments, the operating system, the usage statement and the client library.

#include <QDialog>

namespace wyn {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The text panel: the usage statement, a line break and "Client: ..." of the loaded library.
    static QString panelText(const QString& usage, const QString& clientDescription);
    static QString usageStatement();
};

void ShowAboutBox(QWidget* parent);

} // namespace wyn
