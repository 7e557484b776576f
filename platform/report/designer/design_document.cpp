/*
 * Holds the template being edited, the selection and the undo stack. An editing method leaves the
 * template alone: it works on copies, records the state before and after as patches in a
 * TemplateChange, and gives that to push(). The apply methods write a state into the template and
 * then signal what differs, so that views follow by object name. Objects are addressed by name
 * from outside and by container and index inside; an index is good only until the next change.
 */
#include "platform/report/designer/design_document.h"

#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report_error.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace report {

namespace {

// Group membership is an attribute among those the object carries along as opaque, so it needs no
// field of its own.
const QString kGroupAttribute = QStringLiteral("GroupIndex");
constexpr double kBandGap = 20; // room for the band's caption above it on the canvas
constexpr double kNewBandHeight = 0.6 * DesignDocument::unitsPerCentimetre;

// Recognises gzip by its two leading bytes. The casts matter because char may be signed, and 0x8b
// would then compare as a negative number. A file that cannot be opened counts as not compressed.
bool isCompressedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(2);
    return start.size() == 2 && quint8(start[0]) == 0x1f && quint8(start[1]) == 0x8b;
}

QStringList namesIn(const ContainerContent& content)
{
    QStringList names;
    for (const ReportObject& object : content.objects)
        names << object.name;
    for (const OpaqueElement& element : content.opaque.elements)
        names << element.name;
    return names;
}

// Every object of a page, bands included, as one content to compare.
ContainerContent flattened(const ReportPage& page)
{
    // The page's own objects come first, then those of its bands in order. Opaque positions still
    // refer to their former containers, so the result serves for names and comparisons and must
    // not be written back.
    ContainerContent content{page.objects, page.opaque};
    for (const ReportBand& band : page.bands) {
        content.objects.insert(content.objects.end(), band.objects.begin(), band.objects.end());
        content.opaque.elements.insert(content.opaque.elements.end(), band.opaque.elements.begin(),
                                       band.opaque.elements.end());
    }
    return content;
}

// Known objects removed before an opaque element move it one place back.
void removeKnown(ContainerContent& content, std::vector<int> indexes)
{
    // Highest index first, so that an erasure does not shift the indexes still to come.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    for (int index : indexes) {
        content.objects.erase(content.objects.begin() + index);
        // An opaque element's position is the number of known objects before it. With index 1
        // removed, position 3 becomes 2, while position 1 stays, as that element came before the
        // removed object.
        for (OpaqueElement& element : content.opaque.elements)
            if (element.position > index)
                --element.position;
    }
}

// Positions count known objects only, so removing opaque elements leaves the others' positions
// right.
void removeOpaque(ContainerContent& content, std::vector<int> indexes)
{
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    for (int index : indexes)
        content.opaque.elements.erase(content.opaque.elements.begin() + index);
}

// The location's index must belong to the content passed, which may be a working copy that already
// differs from the template.
QRectF rectOf(const ContainerContent& content, const DesignLocation& location)
{
    if (location.opaque) {
        const OpaqueElement& element = content.opaque.elements[size_t(location.index)];
        return {element.left, element.top, element.width, element.height};
    }
    const ReportObject& object = content.objects[size_t(location.index)];
    return {object.left, object.top, object.width, object.height};
}

void setRectOf(ContainerContent& content, const DesignLocation& location, const QRectF& rect)
{
    if (location.opaque) {
        OpaqueElement& element = content.opaque.elements[size_t(location.index)];
        element.left = rect.left();
        element.top = rect.top();
        element.width = rect.width();
        element.height = rect.height();
        return;
    }
    ReportObject& object = content.objects[size_t(location.index)];
    object.left = rect.left();
    object.top = rect.top();
    object.width = rect.width();
    object.height = rect.height();
}

} // namespace

DesignDocument::DesignDocument(QObject* parent) : QObject(parent)
{
    // The stack is clean when it stands at the saved state, hence the inversion.
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
    // A document has at least one page from the start; setTemplate() and deletePage() keep it so.
    ReportTemplate blank;
    blank.pages.push_back(ReportPage{});
    blank.pages.back().name = QStringLiteral("Page1");
    m_template = blank;
}

void DesignDocument::setTemplate(ReportTemplate reportTemplate)
{
    // The commands refer to pages and containers of the old template by index, so they must go
    // before it is replaced.
    m_undoStack.clear();
    m_template = std::move(reportTemplate);
    if (m_template.pages.empty()) {
        m_template.pages.push_back(ReportPage{});
        m_template.pages.back().name = QStringLiteral("Page1");
    }
    m_selection.clear();
    m_undoStack.setClean();
    // Signals come last, when template, selection and stack agree. modifiedChanged is sent
    // explicitly because the stack reports only a change of its clean state, and it may have been
    // clean already.
    emit templateReset();
    emit selectionChanged();
    emit modifiedChanged(false);
}

void DesignDocument::load(const QString& path)
{
    // Read into a local first: if the reader throws, the current document is untouched.
    ReportTemplate loaded = Fr3Reader().readFile(path);
    m_compressed = isCompressedFile(path);
    setTemplate(std::move(loaded));
    m_fileName = path;
}

void DesignDocument::save(const QString& path)
{
    QByteArray bytes = Fr3Writer().write(m_template);
    if (m_compressed && path == m_fileName)
        bytes = Fr3Writer::gzip(bytes);
    // QSaveFile writes beside the target and renames over it on commit, so
    // that a failure midway leaves the old template whole.
    QSaveFile file(path);
    // Opening, a short write and the final rename are checked together. On failure the file name
    // and the saved mark stay as they were.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(
            QStringLiteral("Enregistrement impossible du modèle \"%1\" : %2").arg(path, file.errorString()));
    m_fileName = path;
    markSaved();
}

// A band index below 0 means the page itself. The reference points into the template and is lost
// once pages or bands are inserted or removed; the indexes are not checked.
std::vector<ReportObject>& DesignDocument::objectsOf(const DesignContainer& container)
{
    ReportPage& page = m_template.pages[size_t(container.page)];
    return container.band < 0 ? page.objects : page.bands[size_t(container.band)].objects;
}

OpaqueParts& DesignDocument::opaqueOf(const DesignContainer& container)
{
    ReportPage& page = m_template.pages[size_t(container.page)];
    return container.band < 0 ? page.opaque : page.bands[size_t(container.band)].opaque;
}

// Returns a copy, which callers are free to edit as the state after a change.
ContainerContent DesignDocument::content(const DesignContainer& container) const
{
    const ReportPage& page = m_template.pages[size_t(container.page)];
    if (container.band < 0)
        return {page.objects, page.opaque};
    const ReportBand& band = page.bands[size_t(container.band)];
    return {band.objects, band.opaque};
}

// Searches page by page, the page's own content (band -1) before its bands, and known objects
// before opaque ones. The comparison is exact, case included, and the first match wins. Unnamed
// objects cannot be found, as an empty name gives nothing.
std::optional<DesignLocation> DesignDocument::find(const QString& name) const
{
    if (name.isEmpty())
        return std::nullopt;
    for (int p = 0; p < int(m_template.pages.size()); ++p) {
        const ReportPage& page = m_template.pages[size_t(p)];
        for (int b = -1; b < int(page.bands.size()); ++b) {
            const auto& objects = b < 0 ? page.objects : page.bands[size_t(b)].objects;
            const auto& opaque = b < 0 ? page.opaque : page.bands[size_t(b)].opaque;
            for (int i = 0; i < int(objects.size()); ++i)
                if (objects[size_t(i)].name == name)
                    return DesignLocation{{p, b}, i, false};
            for (int i = 0; i < int(opaque.elements.size()); ++i)
                if (opaque.elements[size_t(i)].name == name)
                    return DesignLocation{{p, b}, i, true};
        }
    }
    return std::nullopt;
}

QRectF DesignDocument::rectOf(const DesignLocation& location) const
{
    return report::rectOf(content(location.container), location);
}

// Null for an unknown name and for an opaque element. The pointer leads into the template and must
// not be kept across an edit.
const ReportObject* DesignDocument::object(const QString& name) const
{
    const auto location = find(name);
    if (!location || location->opaque)
        return nullptr;
    const ReportPage& page = m_template.pages[size_t(location->container.page)];
    const auto& objects =
        location->container.band < 0 ? page.objects : page.bands[size_t(location->container.band)].objects;
    return &objects[size_t(location->index)];
}

// Counterpart of object(): null when the name belongs to a known object.
const OpaqueElement* DesignDocument::opaqueElement(const QString& name) const
{
    const auto location = find(name);
    if (!location || !location->opaque)
        return nullptr;
    const ReportPage& page = m_template.pages[size_t(location->container.page)];
    const auto& opaque =
        location->container.band < 0 ? page.opaque : page.bands[size_t(location->container.band)].opaque;
    return &opaque.elements[size_t(location->index)];
}

QStringList DesignDocument::objectNames(int page) const
{
    return namesIn(flattened(m_template.pages.at(size_t(page))));
}

// Pages, bands, objects and queries share one set of names, compared without regard to case, so
// "memo1" is taken once "Memo1" exists. find() is stricter and would not treat the two as equal.
bool DesignDocument::isNameUsed(const QString& name) const
{
    for (const ReportPage& page : m_template.pages) {
        if (page.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        for (const ReportBand& band : page.bands)
            if (band.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        for (const QString& used : namesIn(flattened(page)))
            if (used.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    }
    for (const ReportQueryDefinition& query : m_template.queries)
        if (query.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Takes the lowest free number: with Memo1 and Memo3 in use, the base "Memo" gives Memo2. The
// reserved names are those already promised but not yet in the template, as when several objects
// are named before being inserted together.
QString DesignDocument::uniqueName(const QString& base, const QStringList& reserved) const
{
    for (int number = 1;; ++number) {
        const QString candidate = base + QString::number(number);
        if (!isNameUsed(candidate) && !reserved.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

// One more than the highest number in the whole template, so groups 2 and 5 give 6 and gaps are
// not reused. It starts at 1 because 0 means no group.
int DesignDocument::nextGroup() const
{
    int next = 1;
    for (const ReportPage& page : m_template.pages)
        for (const ReportObject& object : flattened(page).objects)
            next = qMax(next, groupOf(object) + 1);
    return next;
}

QString DesignDocument::baseName(ObjectKind kind)
{
    // There is no default case, so that a compiler can warn when a new kind is left out; the
    // return after the switch catches values outside the enumeration.
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("Memo");
    case ObjectKind::SystemMemo: return QStringLiteral("SysMemo");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Shape: return QStringLiteral("Shape");
    case ObjectKind::CheckBox: return QStringLiteral("CheckBox");
    case ObjectKind::RichText: return QStringLiteral("Rich");
    case ObjectKind::CrossTab: return QStringLiteral("DBCross");
    case ObjectKind::Chart: return QStringLiteral("Chart");
    case ObjectKind::Barcode: return QStringLiteral("BarCode");
    case ObjectKind::CubeGrid: return QStringLiteral("CubeGrid");
    case ObjectKind::CubeChart: return QStringLiteral("CubeChart");
    }
    return QStringLiteral("Object");
}

QString DesignDocument::baseName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("ReportTitle");
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::Header: return QStringLiteral("Header");
    case BandKind::MasterData: return QStringLiteral("MasterData");
    case BandKind::DetailData: return QStringLiteral("DetailData");
    case BandKind::SubDetailData: return QStringLiteral("SubdetailData");
    case BandKind::GroupHeader: return QStringLiteral("GroupHeader");
    case BandKind::GroupFooter: return QStringLiteral("GroupFooter");
    case BandKind::Footer: return QStringLiteral("Footer");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    case BandKind::ReportSummary: return QStringLiteral("ReportSummary");
    case BandKind::Child: return QStringLiteral("Child");
    case BandKind::ColumnHeader: return QStringLiteral("ColumnHeader");
    case BandKind::ColumnFooter: return QStringLiteral("ColumnFooter");
    case BandKind::Overlay: return QStringLiteral("Overlay");
    }
    return QStringLiteral("Band");
}

// A missing attribute or one that is not a number converts to 0, which stands for no group.
int DesignDocument::groupOf(const ReportObject& object)
{
    return object.opaque.attribute(kGroupAttribute).toInt();
}

// Adds the other members of the groups the named objects belong to. The given names keep their
// order and the added ones follow.
QStringList DesignDocument::withGroups(const QStringList& names) const
{
    // The page is part of the key, so equal numbers on two pages are separate groups.
    QSet<QPair<int, int>> groups; // page, group
    for (const QString& name : names)
        if (const ReportObject* found = object(name); found && groupOf(*found) != 0)
            groups.insert({find(name)->container.page, groupOf(*found)});
    if (groups.isEmpty())
        return names;
    QStringList result = names;
    for (int p = 0; p < int(m_template.pages.size()); ++p)
        for (const ReportObject& candidate : flattened(m_template.pages[size_t(p)]).objects)
            if (groupOf(candidate) != 0 && groups.contains({p, groupOf(candidate)}) && !result.contains(candidate.name))
                result << candidate.name;
    return result;
}

// Completes groups, then drops unknown names and duplicates. An unchanged result emits nothing, so
// a view that answers selectionChanged by setting the same selection does not start a loop.
void DesignDocument::setSelection(const QStringList& names)
{
    QStringList selection;
    for (const QString& name : withGroups(names))
        if (find(name) && !selection.contains(name))
            selection << name;
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

// Takes ownership of the change. An empty one is deleted and leaves no undo step; otherwise the
// stack owns it and runs it at once, so the template is already up to date on return.
void DesignDocument::push(TemplateChange* change)
{
    if (change->isEmpty()) {
        delete change;
        return;
    }
    m_undoStack.push(change);
}

// Common path of the edits on named objects: names are sorted by container, edit runs once per
// container on a copy, and the patches form one undo step. Unknown names are skipped. A name must
// not be given twice, as its location would then be edited, or erased, twice.
void DesignDocument::editContainers(
    const QStringList& names, const QString& text,
    const std::function<void(const DesignContainer&, ContainerContent&, const std::vector<DesignLocation>&)>& edit)
{
    std::vector<std::pair<DesignContainer, std::vector<DesignLocation>>> containers;
    for (const QString& name : names) {
        const auto location = find(name);
        if (!location)
            continue;
        // A linear search keeps the containers in the order in which the names first reach them.
        auto container = std::find_if(containers.begin(), containers.end(),
                                      [&](const auto& entry) { return entry.first == location->container; });
        if (container == containers.end())
            container = containers.insert(containers.end(), {location->container, {}});
        container->second.push_back(*location);
    }
    auto* change = new TemplateChange(*this, text);
    for (const auto& [container, locations] : containers) {
        // The locations hold indexes valid in the state before, and patch.after starts equal to
        // it. An edit that removes objects must therefore use them before they shift.
        ContainerPatch patch{container, content(container), {}};
        patch.after = patch.before;
        edit(container, patch.after, locations);
        change->addPatch(std::move(patch));
    }
    push(change);
}

// A free name given by the caller is kept; an empty or used one is replaced. The name finally used
// is returned, so that the caller can find or select the object.
QString DesignDocument::insertObject(const DesignContainer& container, ReportObject object)
{
    if (object.name.isEmpty() || isNameUsed(object.name))
        object.name = uniqueName(baseName(object.kind));
    // Copied now, because the object is moved away in the next call.
    const QString name = object.name;
    insertObjects(container, {std::move(object)}, {}, tr("Insérer %1").arg(name));
    return name;
}

// Appends the objects on top of the container's content. Names are taken as they are, so the
// caller must have made them unique.
void DesignDocument::insertObjects(const DesignContainer& container, std::vector<ReportObject> objects,
                                   std::vector<OpaqueElement> opaque, const QString& text)
{
    auto* change = new TemplateChange(*this, text);
    ContainerPatch patch{container, content(container), {}};
    patch.after = patch.before;
    for (ReportObject& object : objects)
        patch.after.objects.push_back(std::move(object));
    for (OpaqueElement& element : opaque) {
        // Counted after the known objects were added: four present and two new give position 6,
        // above them all.
        element.position = int(patch.after.objects.size());
        patch.after.opaque.elements.push_back(std::move(element));
    }
    change->addPatch(std::move(patch));
    push(change);
}

void DesignDocument::deleteObjects(const QStringList& names)
{
    editContainers(names, tr("Supprimer"),
                   [](const DesignContainer&, ContainerContent& content, const std::vector<DesignLocation>& locations) {
                       std::vector<int> known;
                       std::vector<int> opaque;
                       for (const DesignLocation& location : locations)
                           (location.opaque ? opaque : known).push_back(location.index);
                       // The indexes were split into two lists because known and opaque objects
                       // are numbered separately; each helper sorts its own.
                       removeOpaque(content, opaque);
                       removeKnown(content, known);
                   });
}

void DesignDocument::setRects(const std::vector<std::pair<QString, QRectF>>& rects, const QString& text)
{
    QStringList names;
    for (const auto& entry : rects)
        names << entry.first;
    editContainers(
        names, text,
        [&](const DesignContainer& container, ContainerContent& content, const std::vector<DesignLocation>& locations) {
            for (const DesignLocation& location : locations) {
                // editContainers() hands the locations over by container, not in the order of the
                // rectangles, so each rectangle is found again by name.
                const QString name = location.opaque ? content.opaque.elements[size_t(location.index)].name
                                                     : content.objects[size_t(location.index)].name;
                for (const auto& [candidate, rect] : rects)
                    if (candidate == name)
                        setRectOf(content, location, rect);
            }
        });
}

// Gives objects new rectangles and, where needed, a new container, as one undo step. Moves add up
// in working copies, one per container touched, while the template stays as it was until push().
void DesignDocument::placeObjects(const std::vector<Placement>& placements, const QString& text)
{
    std::map<std::pair<int, int>, ContainerContent> working;
    const auto contentFor = [&](const DesignContainer& container) -> ContainerContent& {
        const auto key = std::make_pair(container.page, container.band);
        if (!working.count(key))
            working[key] = content(container);
        // References returned here stay valid when the map grows, which matters below, where
        // source is still in use when target may be added. A container that moves its elements
        // would break this.
        return working[key];
    };
    // find() still sees the unchanged template, so its index may be outdated in the working copy:
    // with A, B and C, once A has left, B is at 0 while find() says 1. Hence the search by name.
    const auto indexIn = [](const ContainerContent& content, const QString& name, bool opaque) {
        if (opaque) {
            for (int i = 0; i < int(content.opaque.elements.size()); ++i)
                if (content.opaque.elements[size_t(i)].name == name)
                    return i;
        } else {
            for (int i = 0; i < int(content.objects.size()); ++i)
                if (content.objects[size_t(i)].name == name)
                    return i;
        }
        return -1;
    };
    for (const Placement& placement : placements) {
        const auto location = find(placement.name);
        if (!location)
            continue;
        ContainerContent& source = contentFor(location->container);
        const int index = indexIn(source, placement.name, location->opaque);
        // Not there any more: an earlier placement of the same name has already moved it to
        // another container.
        if (index < 0)
            continue;
        const DesignLocation current{location->container, index, location->opaque};
        // Staying in its container, an object only changes its rectangle and keeps its place in
        // the stacking order.
        if (location->container == placement.container) {
            setRectOf(source, current, placement.rect);
            continue;
        }
        ContainerContent& target = contentFor(placement.container);
        if (location->opaque) {
            // Copied out before the removal, since the reference into the source would no longer
            // point at it.
            OpaqueElement element = source.opaque.elements[size_t(index)];
            removeOpaque(source, {index});
            // In its new container the element comes after the known objects already there.
            element.position = int(target.objects.size());
            target.opaque.elements.push_back(element);
            setRectOf(target, DesignLocation{placement.container, int(target.opaque.elements.size()) - 1, true},
                      placement.rect);
        } else {
            ReportObject object = source.objects[size_t(index)];
            removeKnown(source, {index});
            target.objects.push_back(object);
            // The rectangle is stored as given, so it must be expressed in the target container's
            // coordinates.
            setRectOf(target, DesignLocation{placement.container, int(target.objects.size()) - 1, false},
                      placement.rect);
        }
    }
    auto* change = new TemplateChange(*this, text);
    for (auto& [key, after] : working) {
        const DesignContainer container{key.first, key.second};
        // The template has not changed yet, so content() still supplies the state before.
        change->addPatch(ContainerPatch{container, content(container), std::move(after)});
    }
    push(change);
}

void DesignDocument::moveObjects(const QStringList& names, QPointF delta, const QString& text)
{
    // The free rectOf() is named in full because the member of the same name hides it, and that
    // one reads the template instead of the copy being edited.
    editContainers(
        names, text,
        [&](const DesignContainer&, ContainerContent& content, const std::vector<DesignLocation>& locations) {
            for (const DesignLocation& location : locations)
                setRectOf(content, location, report::rectOf(content, location).translated(delta));
        });
}

void DesignDocument::resizeObjects(const QStringList& names, QSizeF delta)
{
    editContainers(
        names, tr("Redimensionner"),
        [&](const DesignContainer&, ContainerContent& content, const std::vector<DesignLocation>& locations) {
            for (const DesignLocation& location : locations) {
                QRectF rect = report::rectOf(content, location);
                // The top left corner stays. Width and height stop at 0: a width of 10 with a
                // delta of -15 gives 0, not a reversed rectangle.
                rect.setSize(
                    QSizeF(qMax(0.0, rect.width() + delta.width()), qMax(0.0, rect.height() + delta.height())));
                setRectOf(content, location, rect);
            }
        });
}

// Opaque elements among the names are passed over, as there is no ReportObject to give the
// callback. If the callback renames an object, the views are told of one removed and one added.
void DesignDocument::changeObjects(const QStringList& names, const std::function<void(ReportObject&)>& change,
                                   const QString& text)
{
    editContainers(
        names, text,
        [&](const DesignContainer&, ContainerContent& content, const std::vector<DesignLocation>& locations) {
            for (const DesignLocation& location : locations)
                if (!location.opaque)
                    change(content.objects[size_t(location.index)]);
        });
}

// Rectangles and found names are filled side by side, so that the same index means the same object
// in both. Unknown names are left out of both lists and do not influence the alignment.
void DesignDocument::align(Alignment alignment, const QStringList& names)
{
    std::vector<QRectF> rects;
    QStringList found;
    for (const QString& name : names)
        if (const auto location = find(name)) {
            rects.push_back(rectOf(*location));
            found << name;
        }
    const std::vector<QRectF> aligned = ObjectAlignment::apply(alignment, rects);
    std::vector<std::pair<QString, QRectF>> changes;
    for (int i = 0; i < found.size(); ++i)
        changes.emplace_back(found[i], aligned[size_t(i)]);
    setRects(changes, tr("Aligner"));
}

void DesignDocument::group(const QStringList& names)
{
    // Worked out once before the edit, so that the objects share one number. Those already in a
    // group leave it for the new one.
    const QString number = QString::number(nextGroup());
    changeObjects(
        names, [&](ReportObject& object) { object.opaque.setAttribute(kGroupAttribute, number); }, tr("Grouper"));
}

void DesignDocument::ungroup(const QStringList& names)
{
    // Naming one member is enough: withGroups() brings in the rest, so a group is dissolved as a
    // whole.
    changeObjects(
        withGroups(names), [](ReportObject& object) { object.opaque.setAttribute(kGroupAttribute, {}); },
        tr("Dégrouper"));
}

// Later in the list means further to the front, so the objects are taken out and appended again.
void DesignDocument::bringToFront(const QStringList& names)
{
    editContainers(names, tr("Mettre au premier plan"),
                   [](const DesignContainer&, ContainerContent& content, const std::vector<DesignLocation>& locations) {
                       std::vector<int> known;
                       std::vector<int> opaque;
                       std::vector<ReportObject> moved;
                       std::vector<OpaqueElement> movedOpaque;
                       // Copies are made in a pass of their own, before any removal, because the
                       // indexes no longer fit afterwards.
                       for (const DesignLocation& location : locations) {
                           (location.opaque ? opaque : known).push_back(location.index);
                           if (location.opaque)
                               movedOpaque.push_back(content.opaque.elements[size_t(location.index)]);
                           else
                               moved.push_back(content.objects[size_t(location.index)]);
                       }
                       removeOpaque(content, opaque);
                       removeKnown(content, known);
                       content.objects.insert(content.objects.end(), moved.begin(), moved.end());
                       // Their position is counted after the moved known objects are back, so
                       // opaque elements end up in front of those moved with them.
                       for (OpaqueElement& element : movedOpaque) {
                           element.position = int(content.objects.size());
                           content.opaque.elements.push_back(element);
                       }
                   });
}

void DesignDocument::sendToBack(const QStringList& names)
{
    editContainers(names, tr("Mettre à l'arrière-plan"),
                   [](const DesignContainer&, ContainerContent& content, const std::vector<DesignLocation>& locations) {
                       std::vector<int> known;
                       std::vector<int> opaque;
                       std::vector<ReportObject> moved;
                       std::vector<OpaqueElement> movedOpaque;
                       for (const DesignLocation& location : locations) {
                           (location.opaque ? opaque : known).push_back(location.index);
                           if (location.opaque)
                               movedOpaque.push_back(content.opaque.elements[size_t(location.index)]);
                           else
                               moved.push_back(content.objects[size_t(location.index)]);
                       }
                       removeOpaque(content, opaque);
                       removeKnown(content, known);
                       // Room for the objects about to go in at the start; removeKnown() has
                       // already accounted for their leaving. With A B C D and an opaque element
                       // at 3, sending C back first gives 2, then 3 again: C A B, the element, D.
                       for (OpaqueElement& element : content.opaque.elements)
                           element.position += int(moved.size());
                       content.objects.insert(content.objects.begin(), moved.begin(), moved.end());
                       for (OpaqueElement& element : movedOpaque) {
                           // Position 0 lies before the first known object, and so behind
                           // everything known.
                           element.position = 0;
                           content.opaque.elements.insert(content.opaque.elements.begin(), element);
                       }
                   });
}

int DesignDocument::addPage()
{
    ReportPage page;
    page.name = uniqueName(QStringLiteral("Page"));
    // The new page goes to the end, so its index is the present number of pages.
    const int index = int(m_template.pages.size());
    auto* change = new TemplateChange(*this, tr("Nouvelle page"));
    // An absent state before means the page is created, and applyPage() inserts it.
    change->addPatch(PagePatch{index, std::nullopt, page});
    push(change);
    return index;
}

// An index out of range or the last remaining page is refused without a word. The patch holds the
// complete page, so that undo can bring back its bands and objects.
void DesignDocument::deletePage(int index)
{
    if (index < 0 || index >= int(m_template.pages.size()) || m_template.pages.size() < 2)
        return;
    auto* change = new TemplateChange(*this, tr("Supprimer la page"));
    change->addPatch(PagePatch{index, m_template.pages[size_t(index)], std::nullopt});
    push(change);
}

// Adds the band below the lowest one and returns its generated name. The page is edited as a copy,
// and a bad page index throws from at().
QString DesignDocument::insertBand(int pageIndex, BandKind kind, const QString& dataSetName)
{
    ReportPage page = m_template.pages.at(size_t(pageIndex));
    ReportBand band;
    band.kind = kind;
    band.name = uniqueName(baseName(kind));
    band.dataSetName = dataSetName;
    band.height = kNewBandHeight;
    // The first band starts at 20, leaving room for its caption. After a band at 20 that is 50
    // high, the next one starts at 20 + 50 + 20 = 90.
    band.top = kBandGap;
    for (const ReportBand& other : page.bands)
        band.top = qMax(band.top, other.top + other.height + kBandGap);
    page.bands.push_back(band);
    auto* change = new TemplateChange(*this, tr("Insérer %1").arg(band.name));
    change->addPatch(PagePatch{pageIndex, m_template.pages[size_t(pageIndex)], page});
    push(change);
    return band.name;
}

// The bands below follow, so that their objects keep their places on them.
void DesignDocument::setBandHeight(int pageIndex, int bandIndex, double height)
{
    ReportPage page = m_template.pages.at(size_t(pageIndex));
    ReportBand& band = page.bands.at(size_t(bandIndex));
    // The height is held at 0 or more before the difference is taken, so the bands below move by
    // what really changed: from 30 to 50, they go down by 20.
    const double delta = qMax(0.0, height) - band.height;
    const double top = band.top;
    band.height += delta;
    // Compared by top and not by place in the list, since the bands need not be stored from top to
    // bottom.
    for (ReportBand& other : page.bands)
        if (other.top > top)
            other.top += delta;
    auto* change = new TemplateChange(*this, tr("Hauteur de bande"));
    change->addPatch(PagePatch{pageIndex, m_template.pages[size_t(pageIndex)], page});
    push(change);
}

// The callback edits a copy of the band and must not keep the reference, which ends with this
// call. The whole page is recorded, so any property of the band can be undone.
void DesignDocument::changeBand(int pageIndex, int bandIndex, const std::function<void(ReportBand&)>& change,
                                const QString& text)
{
    ReportPage page = m_template.pages.at(size_t(pageIndex));
    change(page.bands.at(size_t(bandIndex)));
    auto* command = new TemplateChange(*this, text);
    command->addPatch(PagePatch{pageIndex, m_template.pages[size_t(pageIndex)], page});
    push(command);
}

void DesignDocument::setScript(const QStringList& lines)
{
    auto* change = new TemplateChange(*this, tr("Modifier le script"));
    // The old lines are recorded with the new ones, so the command can go either way.
    change->setScript(m_template.script, lines);
    push(change);
}

// Lets the callback edit a copy of the whole template, then records the pages that differ and the
// settings as a single undo step.
void DesignDocument::changeReport(const std::function<void(ReportTemplate&)>& change, const QString& text)
{
    ReportTemplate changed = m_template;
    change(changed);
    // Pages are compared index by index below, which needs equal counts. The exception comes
    // before anything is pushed, so the document is unchanged.
    if (changed.pages.size() != m_template.pages.size())
        throw ReportError(tr("Une modification de l'état ne peut ajouter ni supprimer de page."));
    auto* command = new TemplateChange(*this, text);
    for (size_t page = 0; page < changed.pages.size(); ++page)
        if (!(changed.pages[page] == m_template.pages[page]))
            command->addPatch(PagePatch{int(page), m_template.pages[page], changed.pages[page]});
    command->setSettings(ReportSettings::of(m_template), ReportSettings::of(changed));
    push(command);
}

// Writes straight into the template and leaves no undo step; an edit the user can undo goes
// through changeReport(). The signal also makes the data tree rebuild itself.
void DesignDocument::applySettings(const ReportSettings& settings)
{
    settings.applyTo(m_template);
    emit settingsChanged();
}

void DesignDocument::applyScript(const QStringList& lines)
{
    m_template.script = lines;
    emit scriptChanged();
}

// Tells the views what differs between two states, matching objects by name. The template must
// already hold the new state, since listeners and find() below read it. A renamed object counts as
// removed and added, and a mere change of stacking order gives no object signal; the page signal
// sent by the callers covers that.
void DesignDocument::signalDifferences(const ContainerContent& from, const ContainerContent& to)
{
    const QStringList before = namesIn(from);
    const QStringList after = namesIn(to);
    for (const QString& name : before)
        if (!after.contains(name))
            emit objectRemoved(name);
    for (const ReportObject& object : to.objects) {
        const auto old = std::find_if(from.objects.begin(), from.objects.end(),
                                      [&](const ReportObject& candidate) { return candidate.name == object.name; });
        if (old == from.objects.end())
            emit objectAdded(object.name);
        else if (!(*old == object))
            emit objectChanged(object.name);
    }
    for (const OpaqueElement& element : to.opaque.elements) {
        const auto old = std::find_if(from.opaque.elements.begin(), from.opaque.elements.end(),
                                      [&](const OpaqueElement& candidate) { return candidate.name == element.name; });
        if (old == from.opaque.elements.end())
            emit objectAdded(element.name);
        else if (!(*old == element))
            emit objectChanged(element.name);
    }
    // Names that no longer exist leave the selection, with a signal only if something was dropped.
    QStringList selection;
    for (const QString& name : m_selection)
        if (find(name))
            selection << name;
    if (selection != m_selection) {
        m_selection = selection;
        emit selectionChanged();
    }
}

void DesignDocument::applyContainer(const DesignContainer& container, const ContainerContent& from,
                                    const ContainerContent& to)
{
    // Written before the signals, so that a listener reading the document finds the new content.
    // The former state serves for the comparison alone.
    objectsOf(container) = to.objects;
    opaqueOf(container) = to.opaque;
    signalDifferences(from, to);
    emit pageChanged(container.page);
}

// The two optionals choose the case: no page before inserts, none after erases, both replace in
// place, and neither does nothing.
void DesignDocument::applyPage(int index, const std::optional<ReportPage>& from, const std::optional<ReportPage>& to)
{
    // An absent page counts as empty content, so inserting or erasing a page reports its objects
    // one by one as added or removed.
    const ContainerContent before = from ? flattened(*from) : ContainerContent{};
    const ContainerContent after = to ? flattened(*to) : ContainerContent{};
    if (!from && to) {
        m_template.pages.insert(m_template.pages.begin() + index, *to);
        // The object signals come before the page's own, so a listener may hear of an object on a
        // page not yet announced.
        signalDifferences(before, after);
        emit pageAdded(index);
    } else if (from && !to) {
        m_template.pages.erase(m_template.pages.begin() + index);
        signalDifferences(before, after);
        emit pageRemoved(index);
    } else if (to) {
        m_template.pages[size_t(index)] = *to;
        signalDifferences(before, after);
        emit pageChanged(index);
    }
}

} // namespace report
