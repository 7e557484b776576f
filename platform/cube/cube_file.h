#pragma once
// A cube saved with its layout, to reopen without the database: a marker
// and a version, the fields with their names, kinds and captions, each
// field's members and row codes, then the layout text. Cube files travel
// between users, so the reader checks every kind, count and size against
// the file's own length and either gives the whole file or raises.

#include "platform/cube/cube_store.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace cube {

class CubeFile {
public:
    static constexpr quint32 version = 1;
    static constexpr int maximumFields = 4096;
    static constexpr int maximumTextBytes = 1 << 20;

    struct Contents {
        CubeStore store;
        QString layoutText;
    };

    // Told after each field is written; may raise to stop the writing.
    using Step = std::function<void(int done, int total)>;
    // Raises CubeFileError when the device refuses the bytes.
    static void write(QIODevice& device, const CubeStore& store, const QString& layoutText, const Step& step = {});
    // Raises CubeFileError on anything but a whole cube file of this version.
    static Contents read(const QByteArray& bytes);
    static QByteArray marker();
};

} // namespace cube
