/*
 * Bridges a template's script to the report engine by registering classes, functions and one
 * handle per named object or band, then rewriting the text the script engine could not read as it
 * stands. Values cross the border through toVariant and toValue. Handles start out pointing at
 * nothing; bind aims them at the template copy in use, so the same compiled script can serve
 * several copies in turn. The main block has to succeed before callHandler accepts a call, and the
 * flag it sets also decides which store AddValue fills. The values of both stores are joined again
 * in crossTabValues.
 */
#include "platform/report/report_script.h"

#include "platform/report/expression.h"
#include "platform/report/fr3_names.h"
#include "platform/report/report_error.h"
#include "platform/report/report_template.h"
#include "platform/report/template_color.h"
#include "platform/report/user_functions.h"
#include "platform/script/arrayobject.h"
#include "platform/script/datetimeformatter.h"
#include "platform/script/engine.h"
#include "platform/script/object.h"
#include "platform/script/unit.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace report {

namespace {

// Both names are used twice, in the declarations of registerFunctions and in the text
// renameSetCalls writes, and the two uses have to agree or the rewritten calls find no function.
const QString setterName = QStringLiteral("ReportSetVariable");
const QString readerName = QStringLiteral("ReportValue");

// Dates travel as the script's floating-point number and come out as a date and time. Kinds
// without a case of their own become text, except an empty value, which becomes a null variant.
QVariant toVariant(const script::Value& value)
{
    switch (value.kind()) {
    case script::ValueKind::Integer: return value.rawInteger();
    case script::ValueKind::Double: return value.rawDouble();
    case script::ValueKind::Boolean: return value.toBoolean();
    case script::ValueKind::String: return value.rawString();
    case script::ValueKind::DateTime: return script::DateTimeFormatter::toDateTime(value.toDouble());
    default: return value.isEmpty() ? QVariant() : QVariant(value.toString());
    }
}

// The inverse of toVariant. A plain date is widened to a date and time first, so it arrives at
// midnight. Types not listed here reach the script as text, and a null one among them as an empty
// value.
script::Value toValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return script::Value(value.toLongLong());
    case QMetaType::Double: return script::Value(value.toDouble());
    case QMetaType::Bool: return script::Value(value.toBool());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return script::Value::dateTime(script::DateTimeFormatter::fromDateTime(value.toDateTime()));
    default: return value.isNull() ? script::Value() : script::Value(value.toString());
    }
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

// A template object or band as the script reaches it; it points into the
// template copy of the pass being run.
class Component : public script::Object {
public:
    using script::Object::Object;
    // Spelled as in the template; the lookups put it in upper case first.
    QString name;
    // Null until bind finds the name in a template copy, and null for a band's handle. Not owned,
    // like the band pointer below.
    ReportObject* object = nullptr;
    ReportBand* band = nullptr;
};

class FontHandle : public script::Object {
public:
    using script::Object::Object;
    ReportFont* font = nullptr;
};

// The cast is unchecked: it holds because the property and method callbacks using it are
// registered on the component class, whose instances addComponent creates as Component.
Component& component(script::Object& instance)
{
    return static_cast<Component&>(instance);
}

// Gate for properties that bands lack, such as Text or Left. It raises the error for a band's
// handle and equally for an object's handle that bind has not filled yet.
ReportObject& objectOf(script::Object& instance)
{
    Component& target = component(instance);
    if (!target.object)
        throw ReportError(QStringLiteral("Cette propriété n'existe que pour les objets de l'état"));
    return *target.object;
}

// An invalid colour stands for no colour and has a number of its own, so the script reads an
// integer in either case.
qint64 colorNumber(const QColor& color)
{
    return color.isValid() ? Fr3Names::color(color).toLongLong() : TemplateColor::noneNumber;
}

} // namespace

// Everything registered with the unit captures this Host by pointer, so it must not move;
// ReportScript keeps it behind a unique_ptr for its whole life.
struct ReportScript::Host {
    Host(const QStringList& lines, Setter setterCallback, Getter getterCallback, const UserFunctions& userFunctions)
        : text(lines.join('\n')),
          setter(std::move(setterCallback)),
          getter(std::move(getterCallback)),
          functions(userFunctions),
          unit(&script::Unit::global()),
          engine(&unit)
    {}

    void registerClasses();
    void registerCrossTab(script::ClassInfo& base);
    void registerFunctions();
    void addComponent(const QString& name);

    // The script as the template has it; the engine is given the rewritten text instead.
    QString text;
    Setter setter;
    Getter getter;
    // A reference, so the application's functions must outlive the script.
    const UserFunctions& functions;
    // Declared before the engine, which is built on its address and must be destroyed first.
    script::Unit unit;
    script::Engine engine;
    const script::ClassInfo* componentClass = nullptr;
    const script::ClassInfo* fontClass = nullptr;
    // The engine holds these same handles, so bind changes what a script name reaches without
    // registering or compiling anything again.
    QHash<QString, std::shared_ptr<Component>> components; // by upper-case name
    QHash<QString, std::vector<CrossTabValues>> mainBlockValues; // by upper-case object name
    QHash<QString, std::vector<CrossTabValues>> passValues;
    // Set by bind and not owned. While it is null, ReportValue asks the getter instead of
    // evaluating an expression.
    ExpressionContext* context = nullptr;
    // Turns true only once the main block has finished without error, so it is still false while
    // that block runs.
    bool ran = false;
};

// Order matters here: the font class has to exist before the Font property captures it, and
// componentClass has to be set before the first addComponent.
void ReportScript::Host::registerClasses()
{
    script::ClassInfo& font = unit.addClass(QStringLiteral("TFont"), QStringLiteral("TPersistent"));
    auto fontOf = [](script::Object& instance) -> ReportFont& { return *static_cast<FontHandle&>(instance).font; };
    font.addProperty(
        QStringLiteral("Color"), QStringLiteral("Integer"),
        [fontOf](script::Object& i, const script::Value*) { return script::Value(colorNumber(fontOf(i).color)); },
        [fontOf](script::Object& i, const script::Value*, const script::Value& v) {
            // The number goes through its decimal text because Fr3Names::color reads colours in
            // the template's written form.
            fontOf(i).color = Fr3Names::color(QString::number(v.toInteger()));
        });
    font.addProperty(
        QStringLiteral("Size"), QStringLiteral("Double"),
        [fontOf](script::Object& i, const script::Value*) { return script::Value(fontOf(i).size); },
        [fontOf](script::Object& i, const script::Value*, const script::Value& v) { fontOf(i).size = v.toDouble(); });
    font.addProperty(
        QStringLiteral("Name"), QStringLiteral("string"),
        [fontOf](script::Object& i, const script::Value*) { return script::Value(fontOf(i).name); },
        [fontOf](script::Object& i, const script::Value*, const script::Value& v) { fontOf(i).name = v.toString(); });
    font.addProperty(
        QStringLiteral("Bold"), QStringLiteral("Boolean"),
        [fontOf](script::Object& i, const script::Value*) { return script::Value(fontOf(i).bold); },
        [fontOf](script::Object& i, const script::Value*, const script::Value& v) { fontOf(i).bold = v.toBoolean(); });
    fontClass = &font;

    script::ClassInfo& base = unit.addClass(QStringLiteral("TfrxComponent"), QStringLiteral("TPersistent"));
    base.addProperty(
        QStringLiteral("Visible"), QStringLiteral("Boolean"),
        [](script::Object& i, const script::Value*) {
            // A handle bound to a band answers for the band first. Reading Visible on an unbound
            // handle gives false, whereas writing it goes through objectOf and raises an error.
            Component& c = component(i);
            return script::Value(c.band ? c.band->visible : c.object && c.object->visible);
        },
        [](script::Object& i, const script::Value*, const script::Value& v) {
            Component& c = component(i);
            (c.band ? c.band->visible : objectOf(i).visible) = v.toBoolean();
        });
    base.addProperty(
        QStringLiteral("Height"), QStringLiteral("Double"),
        [](script::Object& i, const script::Value*) {
            Component& c = component(i);
            return script::Value(c.band ? c.band->height : objectOf(i).height);
        },
        [](script::Object& i, const script::Value*, const script::Value& v) {
            Component& c = component(i);
            (c.band ? c.band->height : objectOf(i).height) = v.toDouble();
        });
    base.addProperty(
        QStringLiteral("Text"), QStringLiteral("string"),
        [](script::Object& i, const script::Value*) { return script::Value(objectOf(i).text); },
        [](script::Object& i, const script::Value*, const script::Value& v) { objectOf(i).text = v.toString(); });
    base.addProperty(
        QStringLiteral("Left"), QStringLiteral("Double"),
        [](script::Object& i, const script::Value*) { return script::Value(objectOf(i).left); },
        [](script::Object& i, const script::Value*, const script::Value& v) { objectOf(i).left = v.toDouble(); });
    base.addProperty(
        QStringLiteral("Top"), QStringLiteral("Double"),
        [](script::Object& i, const script::Value*) { return script::Value(objectOf(i).top); },
        [](script::Object& i, const script::Value*, const script::Value& v) { objectOf(i).top = v.toDouble(); });
    base.addProperty(
        QStringLiteral("Width"), QStringLiteral("Double"),
        [](script::Object& i, const script::Value*) { return script::Value(objectOf(i).width); },
        [](script::Object& i, const script::Value*, const script::Value& v) { objectOf(i).width = v.toDouble(); });
    base.addProperty(
        QStringLiteral("Color"), QStringLiteral("Integer"),
        [](script::Object& i, const script::Value*) { return script::Value(colorNumber(objectOf(i).fill)); },
        [](script::Object& i, const script::Value*, const script::Value& v) {
            objectOf(i).fill = Fr3Names::color(QString::number(v.toInteger()));
        });
    // Copied to a local so that the lambda captures the class pointer itself, not the Host member.
    const script::ClassInfo* fontType = fontClass;
    base.addProperty(QStringLiteral("Font"), QStringLiteral("TFont"),
                     [fontType](script::Object& i, const script::Value*) {
                         // Each read makes a new handle on the object's own font. There is no
                         // setter, so a script changes the font's properties but cannot assign a
                         // whole font.
                         auto handle = std::make_shared<FontHandle>(fontType);
                         handle->font = &objectOf(i).font;
                         return script::Value(std::shared_ptr<script::Object>(handle));
                     });
    registerCrossTab(base);
    componentClass = &base;
    // These classes add nothing to the base; they let the script use the type names. The handles
    // themselves are created as TfrxComponent, whatever the object's real type.
    for (const char* name : {"TfrxView", "TfrxMemoView", "TfrxPictureView", "TfrxBand"})
        unit.addClass(QLatin1String(name), QStringLiteral("TfrxComponent"));
    // Every colour name of the template format, as its TColor number.
    for (const TemplateColor::Named& color : TemplateColor::names())
        unit.addConstant(QLatin1String(color.name), script::Value(qint64(color.number)), QStringLiteral("Integer"));
}

// AddValue([rows], [columns], [cells]) feeds a script cross-tab. Every
// component answers it, so that the main block may call it before the
// objects are bound; the values wait under the component's name.
void ReportScript::Host::registerCrossTab(script::ClassInfo& base)
{
    base.addMethod(QStringLiteral("procedure AddValue(Rows: array of const; Columns: array of const; Cells: array of "
                                  "const);"),
                   [this](script::Object& instance, const script::ClassInfo&, const QString&,
                          script::CallArguments& arguments, const script::CallContext&) {
                       // Accepts a lone value as well as an array: AddValue('A', 2024, [10, 20])
                       // stores rows A, columns 2024 and cells 10 and 20. An empty argument gives
                       // an empty list, but an empty item inside an array keeps its place as a
                       // null.
                       auto listOf = [](const script::Value& value) {
                           QVariantList values;
                           if (const auto array = value.toArray())
                               for (const script::Value& item : array->items())
                                   values << toVariant(item);
                           else if (!value.isEmpty())
                               values << toVariant(value);
                           return values;
                       };
                       // Main block values are kept for every pass, while those given by handlers
                       // are dropped by beginPass. Storing both together would add the handlers'
                       // values again on each pass.
                       auto& store = ran ? passValues : mainBlockValues;
                       store[component(instance).name.toUpper()].push_back(
                           {listOf(arguments.at(0)), listOf(arguments.at(1)), listOf(arguments.at(2))});
                       return script::Value();
                   });
}

void ReportScript::Host::registerFunctions()
{
    // Declared under the replacement name, since the script language reserves the word set.
    unit.addFunction(QStringLiteral("procedure %1(Name: string; Value: Variant);").arg(setterName),
                     [this](script::CallArguments& arguments, const script::CallContext&) {
                         setter(arguments.at(0).toString(), toVariant(arguments.at(1)));
                         return script::Value();
                     });
    unit.addFunction(QStringLiteral("function Get(Name: string): Variant;"),
                     [this](script::CallArguments& arguments, const script::CallContext&) {
                         return toValue(getter(arguments.at(0).toString()));
                     });
    unit.addFunction(QStringLiteral("function %1(Expression: string): Variant;").arg(readerName),
                     [this](script::CallArguments& arguments, const script::CallContext&) {
                         // Without a bound context the whole text is passed to the getter as a
                         // name, so <Total> asks for Total. With one, the text is evaluated as a
                         // report expression, which is what makes dataset fields readable.
                         if (!context)
                             return toValue(getter(arguments.at(0).toString()));
                         return toValue(Expression(arguments.at(0).toString()).evaluate(*context));
                     });
    for (const UserFunctions::Entry& entry : functions.entries()) {
        // The try is inside the loop so that one unreadable declaration does not keep the
        // remaining functions from being registered.
        try {
            unit.addFunction(entry.declaration,
                             [this, name = entry.name](script::CallArguments& arguments, const script::CallContext&) {
                                 // The name is captured by copy, because the lambda runs long
                                 // after the loop variable is gone. A call that yields no result
                                 // gives the script an empty value.
                                 QVariantList values;
                                 for (const script::Value& argument : arguments)
                                     values.append(toVariant(argument));
                                 return toValue(functions.call(name, values).value_or(QVariant()));
                             });
        } catch (const std::exception&) {
            // A declaration the script language cannot read stays usable in expressions only.
        }
    }
}

// Unnamed objects cannot be reached and are skipped. Names differing only in case share one
// handle: after Memo1, a MEMO1 adds nothing.
void ReportScript::Host::addComponent(const QString& name)
{
    if (name.isEmpty() || components.contains(name.toUpper()))
        return;
    auto handle = std::make_shared<Component>(componentClass);
    handle->name = name;
    components.insert(name.toUpper(), handle);
    engine.addObject(name, handle);
}

// A blank script registers nothing and hands the engine no text. Otherwise classes come first,
// then functions and component names, and the text last, once the names it may use are known. Only
// names are taken from the template here, so the handles stay unbound.
ReportScript::ReportScript(const QStringList& lines, const ReportTemplate& reportTemplate, Setter setter, Getter getter,
                           const UserFunctions& functions)
    : m_host(std::make_unique<Host>(lines, std::move(setter), std::move(getter), functions))
{
    if (isEmpty())
        return;
    m_host->registerClasses();
    m_host->registerFunctions();
    for (const ReportPage& page : reportTemplate.pages) {
        for (const ReportObject& object : page.objects)
            m_host->addComponent(object.name);
        for (const ReportBand& band : page.bands) {
            m_host->addComponent(band.name);
            for (const ReportObject& object : band.objects)
                m_host->addComponent(object.name);
        }
    }
    m_host->engine.setText(renameSetCalls(m_host->text));
}

ReportScript::~ReportScript() = default;

// Looks at the original text, so it can be asked before the engine has been given anything. Lines
// holding only blanks count as no script.
bool ReportScript::isEmpty() const
{
    return m_host->text.trimmed().isEmpty();
}

// Failure arrives in two ways, a false result from execute and a RuntimeError thrown while
// running, and both leave as ReportError with a position. A blank script returns early and leaves
// ran false, so callHandler refuses handlers afterwards.
void ReportScript::runMainBlock()
{
    if (isEmpty())
        return;
    try {
        if (!m_host->engine.execute())
            throw ReportError(QStringLiteral("Erreur dans le script de l'état (%1) : %2")
                                  .arg(m_host->engine.errorPosition(), m_host->engine.errorMessage()));
    } catch (const script::RuntimeError& error) {
        throw ReportError(QStringLiteral("Erreur à l'exécution du script de l'état (%1:%2) : %3")
                              .arg(error.line())
                              .arg(error.column())
                              .arg(error.message()));
    }
    m_host->ran = true;
}

// A blank script counts as correct. Since nothing runs, ran does not change and handlers stay
// unavailable.
std::optional<script::CompileError> ReportScript::compileOnly()
{
    if (isEmpty() || m_host->engine.compile())
        return std::nullopt;
    return m_host->engine.compileError();
}

// Keeps raw pointers into the given template, so its pages, bands and objects must stay in place
// until the next bind or the last script call. Names the constructor did not see are passed over.
void ReportScript::bind(ReportTemplate& working, ExpressionContext* context)
{
    m_host->context = context;
    // Cleared first so that a name absent from the new copy does not keep pointing into the
    // previous one.
    for (const auto& handle : std::as_const(m_host->components)) {
        handle->object = nullptr;
        handle->band = nullptr;
    }
    auto find = [this](const QString& name) { return m_host->components.value(name.toUpper()); };
    for (ReportPage& page : working.pages) {
        for (ReportObject& object : page.objects)
            if (auto handle = find(object.name))
                handle->object = &object;
        for (ReportBand& band : page.bands) {
            if (auto handle = find(band.name))
                handle->band = &band;
            for (ReportObject& object : band.objects)
                if (auto handle = find(object.name))
                    handle->object = &object;
        }
    }
}

// An unknown sender name does not prevent the call: the handler then receives nil as Sender.
void ReportScript::callHandler(const QString& handler, const QString& senderName)
{
    if (!m_host->ran)
        throw ReportError(
            QStringLiteral("Le gestionnaire %1 appartient à un script qui n'a pas été exécuté").arg(handler));
    const auto sender = m_host->components.value(senderName.toUpper());
    try {
        m_host->engine.callFunction(
            handler, {sender ? script::Value(std::shared_ptr<script::Object>(sender)) : script::Value::nil()});
    } catch (const script::RuntimeError& error) {
        throw ReportError(QStringLiteral("Erreur dans le gestionnaire %1 de l'état (%2:%3) : %4")
                              .arg(handler)
                              .arg(error.line())
                              .arg(error.column())
                              .arg(error.message()));
    }
}

// Works on copies, so the result stays valid when beginPass empties the store. A name the script
// never fed gives an empty list.
std::vector<CrossTabValues> ReportScript::crossTabValues(const QString& objectName) const
{
    std::vector<CrossTabValues> values = m_host->mainBlockValues.value(objectName.toUpper());
    const std::vector<CrossTabValues> pass = m_host->passValues.value(objectName.toUpper());
    values.insert(values.end(), pass.begin(), pass.end());
    return values;
}

// Has to come before the pass's first handler, as values added earlier would be lost with the old
// ones.
void ReportScript::beginPass()
{
    m_host->passValues.clear();
}

// Copies the text from left to right, rewriting only outside quoted strings and the comments it
// recognises. No line break is added or removed, so line numbers in script errors still match the
// template's script.
QString ReportScript::renameSetCalls(const QString& text)
{
    QString result;
    result.reserve(text.size());
    int position = 0;
    while (position < text.size()) {
        const QChar c = text[position];
        // A doubled quote needs no special case: 'it''s' is read as two strings side by side, both
        // copied unchanged. If the closing mark is missing, the rest of the text is copied as it
        // is.
        if (c == '\'' || c == '{') { // strings and comments stay as they are
            const int end = text.indexOf(c == '{' ? QChar('}') : QChar('\''), position + 1);
            const int stop = end < 0 ? int(text.size()) : end + 1;
            result += text.mid(position, stop - position);
            position = stop;
            continue;
        }
        if (c == '/' && position + 1 < text.size() && text[position + 1] == '/') {
            const int end = text.indexOf('\n', position);
            // Stops before the line break, which the next turn copies like any other character.
            const int stop = end < 0 ? int(text.size()) : end;
            result += text.mid(position, stop - position);
            position = stop;
            continue;
        }
        // For example, <Total> becomes ReportValue('Total') and <Clients."NOM"> becomes
        // ReportValue('Clients."NOM"'). A comparison such as a < b does not match the pattern and
        // falls through to the plain copy below.
        if (c == '<') { // a reference as templates write them: <Name>, <Dataset."FIELD">
            static const QRegularExpression reference(
                QStringLiteral("^<([A-Za-z_][A-Za-z0-9_#]*(\\.\"[^\"\\r\\n]*\")?)>"));
            const auto match = reference.match(QStringView(text).mid(position));
            if (match.hasMatch()) {
                // A single quote within a field name is doubled, or it would end the string
                // literal being written: <D."L'AN"> gives ReportValue('D."L''AN"').
                result += readerName + QStringLiteral("('") + match.captured(1).replace('\'', QLatin1String("''"))
                    + QStringLiteral("')");
                position += int(match.capturedLength(0));
                continue;
            }
        }
        // Tests the original text, not the result, so that the end of a longer word such as
        // Offset( is left alone. The check after the three letters does the same for words like
        // Settle(.
        const bool wordStart = position == 0 || !isWordCharacter(text[position - 1]);
        if (wordStart && text.mid(position, 3).compare(QLatin1String("set"), Qt::CaseInsensitive) == 0
            && (position + 3 >= text.size() || !isWordCharacter(text[position + 3]))) {
            int after = position + 3;
            while (after < text.size() && text[after].isSpace())
                ++after;
            // The parenthesis tells a call from a set type: "set of" is kept, while SET ('N', 1)
            // becomes ReportSetVariable ('N', 1). Only the three letters are skipped, so the
            // blanks before the parenthesis are copied by the following turns.
            if (after < text.size() && text[after] == '(') {
                result += setterName;
                position += 3;
                continue;
            }
        }
        result += c;
        ++position;
    }
    return result;
}

} // namespace report
