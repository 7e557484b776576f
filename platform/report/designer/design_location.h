#pragma once
// Where an object of the edited template sits: its page, its band (or the
// page itself) and its place there, among the known objects or among the
// kept elements of kinds the engine does not know.

namespace report {

struct DesignContainer {
    int page = 0;
    int band = -1; // -1: the page's own objects

    bool operator==(const DesignContainer&) const = default;
};

struct DesignLocation {
    DesignContainer container;
    int index = 0;
    bool opaque = false; // an element kept as XML

    bool operator==(const DesignLocation&) const = default;
};

} // namespace report
