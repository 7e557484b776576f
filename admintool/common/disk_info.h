#pragma once
// Facts about the file system that holds a path.

#include <QString>
#include <cstdint>

namespace wyn {

enum class TMediaType { dtUnknown, dtNotExists, dtRemovable, dtFixed, dtRemote, dtCDROM, dtRAMDisk };

struct TDiskInfo {
    QString Sign;
    TMediaType MediaType = TMediaType::dtUnknown;
    std::uint64_t BytesPerSector = 0;
    std::uint64_t FreeClusters = 0;
    std::uint64_t TotalClusters = 0;
    std::uint64_t Capacity = 0;
    std::uint64_t FreeSpace = 0;
    QString VolumeLabel;
    QString FileSystem;
    // The device that holds the path (/dev/sdb1) and the block device it belongs to (sdb).
    QString Device;
    QString BlockDevice;
};

} // namespace wyn
