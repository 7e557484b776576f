/*
 * Publishes a farm record to calculation scripts and fills it from a dataset row. One table of
 * names and member pointers drives both jobs for the floating-point figures:
 * addPublishedProperties turns each entry into a script property, and LoadFromDataset reads the
 * column of the same name into the same member. create declares the class in the unit through
 * scriptClass before it builds the object, so the record has its type from the start. A script can
 * then call LoadFromDataset itself, with database errors translated into script exceptions.
 */
#include "core/framework/UClassIndiv.h"

#include "platform/db/database_error.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/script/classinfo.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/unit.h"

TExploitation::TExploitation(const script::ClassInfo* classInfo) : script::Object(classInfo) {}

TExploitation::~TExploitation() = default;

const std::array<TExploitation::FloatProperty, 15>& TExploitation::floatProperties()
{
    // Each name serves as both script property and column name, so renaming an entry changes what
    // scripts write and what a query must return. A new figure needs its member, an entry here and
    // the array size raised in both files.
    static const std::array<FloatProperty, 15> properties = {{
        {"UTAF_EXP", &TExploitation::UTAF_EXP},
        {"UMO_EXP", &TExploitation::UMO_EXP},
        {"STH_EXP", &TExploitation::STH_EXP},
        {"SCOP_EXP", &TExploitation::SCOP_EXP},
        {"QUOTA_EXP", &TExploitation::QUOTA_EXP},
        {"REF_LAIT_EXP", &TExploitation::REF_LAIT_EXP},
        {"TERRES_LAB_EXP", &TExploitation::TERRES_LAB_EXP},
        {"PMTVA_EXP", &TExploitation::PMTVA_EXP},
        {"PBC_EXP", &TExploitation::PBC_EXP},
        {"CHEF_EXP", &TExploitation::CHEF_EXP},
        {"CONJOINT_EXP", &TExploitation::CONJOINT_EXP},
        {"AF_EXP", &TExploitation::AF_EXP},
        {"SAL_EXP", &TExploitation::SAL_EXP},
        {"REVENU_EXT_EXP", &TExploitation::REVENU_EXT_EXP},
        {"POTEX_EXP", &TExploitation::POTEX_EXP},
    }};
    return properties;
}

namespace {

TExploitation& farm(script::Object& instance)
{
    // The reference form of dynamic_cast throws std::bad_cast for an object of another class, so
    // the accessors never work on a wrong type.
    return dynamic_cast<TExploitation&>(instance);
}

void addPublishedProperties(script::ClassInfo& classInfo)
{
    classInfo.addProperty(
        QStringLiteral("NUM_EXP"), QStringLiteral("Integer"),
        [](script::Object& instance, const script::Value*) { return script::Value(farm(instance).NUM_EXP); },
        [](script::Object& instance, const script::Value*, const script::Value& value) {
            farm(instance).NUM_EXP = int(value.toInteger());
        });
    classInfo.addProperty(
        QStringLiteral("NOM_EXP"), QStringLiteral("string"),
        [](script::Object& instance, const script::Value*) { return script::Value(farm(instance).NOM_EXP); },
        [](script::Object& instance, const script::Value*, const script::Value& value) {
            farm(instance).NOM_EXP = value.toString();
        });
    for (const TExploitation::FloatProperty& property : TExploitation::floatProperties()) {
        // The lambdas capture this copy of the member pointer by value, so each accessor stays
        // bound to its own figure after the loop has ended.
        const auto member = property.member;
        classInfo.addProperty(
            QString::fromLatin1(property.name), QStringLiteral("Double"),
            [member](script::Object& instance, const script::Value*) { return script::Value(farm(instance).*member); },
            [member](script::Object& instance, const script::Value*, const script::Value& value) {
                farm(instance).*member = value.toDouble();
            });
    }
    // A calculation script fills the record from a query of its own (TIBQuery, TIBSQL).
    classInfo.addMethod(QStringLiteral("procedure LoadFromDataset(mDataset: TDataSet);"),
                        [](script::Object& instance, const script::ClassInfo&, const QString&,
                           script::CallArguments& arguments, const script::CallContext&) {
                            db::DataSet* dataSet = script::data::DataAccess::dataSetOf(arguments.at(0).objectPointer());
                            // An argument that holds no dataset ends here as a script exception.
                            // raise must not return, since dataSet is dereferenced just below.
                            if (!dataSet)
                                script::data::DataAccess::raise(QStringLiteral("EInvalidCast"),
                                                                QStringLiteral("LoadFromDataset attend une requête"));
                            // Only db::DatabaseError, such as the one for a missing column, is
                            // turned into the EDatabaseError a script can name; other exceptions
                            // pass through unchanged.
                            try {
                                farm(instance).LoadFromDataset(*dataSet);
                            } catch (const db::DatabaseError& error) {
                                script::data::DataAccess::raise(QStringLiteral("EDatabaseError"), error.message());
                            }
                            return script::Value();
                        });
}

} // namespace

script::ClassInfo& TExploitation::scriptClass(script::Unit& unit)
{
    // addClass hands back the unit's first registration, which has its properties already.
    const std::size_t classesBefore = unit.classes().size();
    script::ClassInfo& classInfo = unit.addClass(QStringLiteral("TExploitation"), QStringLiteral("TPersistent"));
    // An unchanged count means the class was already there, and adding its properties again would
    // declare them twice. The count therefore has to be taken before addClass.
    if (unit.classes().size() != classesBefore) {
        // LoadFromDataset names the scripts' datasets.
        script::data::DataAccess::registerClasses(unit);
        addPublishedProperties(classInfo);
    }
    return classInfo;
}

std::shared_ptr<TExploitation> TExploitation::create(script::Unit& unit)
{
    // The object receives the address of the unit's own class entry, so records created for one
    // unit share a single description.
    return std::make_shared<TExploitation>(&scriptClass(unit));
}

// Reads the current row without moving the dataset, so the caller must have opened it and placed
// it on the farm's row. Fields are assigned one by one: when a later column is missing, those read
// before it keep their new values.
void TExploitation::LoadFromDataset(db::DataSet& mDataset)
{
    NUM_EXP = mDataset.fieldByName(QStringLiteral("NUM_EXP"))->asInteger();
    NOM_EXP = mDataset.fieldByName(QStringLiteral("NOM_EXP"))->asString();
    for (const FloatProperty& property : floatProperties())
        this->*property.member = mDataset.fieldByName(QString::fromLatin1(property.name))->asDouble();
}
