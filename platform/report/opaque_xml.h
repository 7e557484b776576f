#pragma once
// The parts of a template that the engine does not read, kept as they were
// read so that saving a template gives them back: attributes it does not
// understand on an element it knows, and whole elements (an object of an
// add-on, a child element of an object) as XML text in their place.

#include <QString>

#include <vector>

namespace report {

struct OpaqueAttribute {
    QString name;
    QString value;

    bool operator==(const OpaqueAttribute&) const = default;
};

struct OpaqueElement {
    QString element; // "TfrxChartView"
    QString name; // its Name attribute
    // How many of the known children of the same parent come before it.
    int position = 0;
    // Its place as read; the designer moves and resizes it, the writer puts
    // the new values back into its XML.
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    QString xml; // the element itself, children included

    bool operator==(const OpaqueElement&) const = default;
};

struct OpaqueParts {
    std::vector<OpaqueAttribute> attributes;
    std::vector<OpaqueElement> elements;

    bool isEmpty() const { return attributes.empty() && elements.empty(); }
    QString attribute(const QString& name) const
    {
        for (const OpaqueAttribute& attribute : attributes)
            if (attribute.name == name)
                return attribute.value;
        return {};
    }
    void setAttribute(const QString& name, const QString& value)
    {
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            if (it->name == name) {
                if (value.isEmpty())
                    attributes.erase(it);
                else
                    it->value = value;
                return;
            }
        if (!value.isEmpty())
            attributes.push_back({name, value});
    }
    bool operator==(const OpaqueParts&) const = default;
};

} // namespace report
