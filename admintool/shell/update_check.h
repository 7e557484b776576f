#pragma once
// Whether a newer version of the tool is published. The page is read only
// from an https address that the build names (never by default), its version
// is read strictly, and the user may only be taken to the product page:
// nothing is downloaded or run.

#include <QHash>
#include <QString>
#include <QVersionNumber>

#include <functional>
#include <optional>

class QWidget;

namespace wyn {

class UpdateCheck {
public:
    // The tags the page carries, as <WYNVersion>1.2.3</WYNVersion>.
    static const QStringList& tagNames();

    // The build's address, empty when the build names none.
    static QString buildUpdateUrl();
    static QString buildProductUrl();
    // Only an https address with a host is used.
    static bool isUsableUrl(const QString& url);

    // One to four dot-separated numbers, nothing else ("1.2.3", not "1.2.3b" or "v1").
    static std::optional<QVersionNumber> parseVersion(const QString& text);
    static QHash<QString, QString> readTags(const QByteArray& page);
    // The published version when it is newer than the current one.
    static std::optional<QVersionNumber> newerVersion(const QByteArray& page, const QVersionNumber& current);
    // "New version %s is available." and "Do you want to download it now?" on two lines.
    static QString question(const QVersionNumber& version);

    using Fetch = std::function<QByteArray(const QString& url)>;
    // Reads the page off the GUI thread and, on a newer version, asks on the
    // GUI thread; Yes opens the product page. Silent on every failure.
    static void start(QWidget* parent, const QVersionNumber& current, const QString& updateUrl,
                      const QString& productUrl, Fetch fetch = {});
};

} // namespace wyn
