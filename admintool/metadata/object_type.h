#pragma once
// The tool's object kinds, in the order every window relies on (ordinals 0 to
// 23), with the caption and the image each kind shows.

#include <QString>

namespace wyn {

enum TObjectType : int {
    otDatabase,
    otDomain,
    otTable,
    otView,
    otProcedure,
    otTrigger,
    otGenerator,
    otException,
    otFunction,
    otRole,
    otField,
    otIndex,
    otPrimary,
    otForeign,
    otCheck,
    otUnique,
    otShadow,
    otDataFile,
    otGrant,
    otStorage,
    otDependant,
    otDependency,
    otData,
    otUser
};

constexpr int ObjectTypeCount = otUser + 1;

// The group caption of a kind from the message table; empty for the inner kinds.
QString GetObjectTypeCaption(TObjectType type);
// Index into the object image list.
int GetObjectImageIndex(TObjectType type);

} // namespace wyn
