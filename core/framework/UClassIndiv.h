#pragma once
// A farm's figures as the calculation scripts see them under the name
// Exploitation: the number and name of the farm and its floating-point
// figures, each published under its column name and loaded from a dataset row.

#include "platform/script/object.h"

#include <QString>
#include <array>
#include <memory>

namespace db {
class DataSet;
}

namespace script {
class ClassInfo;
class Unit;
} // namespace script

class TExploitation : public script::Object {
public:
    explicit TExploitation(const script::ClassInfo* classInfo = nullptr);
    ~TExploitation() override;

    // A farm record typed for scripts of the unit (its class is declared there when missing).
    static std::shared_ptr<TExploitation> create(script::Unit& unit);
    // Declares the class (ancestor TPersistent) with its published properties; once per unit.
    static script::ClassInfo& scriptClass(script::Unit& unit);

    // Every property from the field of the same name of the current row;
    // a missing field raises the dataset's error.
    void LoadFromDataset(db::DataSet& mDataset);

    int NUM_EXP = 0;
    QString NOM_EXP;
    double UTAF_EXP = 0;
    double UMO_EXP = 0;
    double STH_EXP = 0;
    double SCOP_EXP = 0;
    double QUOTA_EXP = 0;
    double REF_LAIT_EXP = 0;
    double TERRES_LAB_EXP = 0;
    double PMTVA_EXP = 0;
    double PBC_EXP = 0;
    double CHEF_EXP = 0;
    double CONJOINT_EXP = 0;
    double AF_EXP = 0;
    double SAL_EXP = 0;
    double REVENU_EXT_EXP = 0;
    double POTEX_EXP = 0;

    struct FloatProperty {
        const char* name;
        double TExploitation::*member;
    };
    // The floating-point figures in published order.
    static const std::array<FloatProperty, 15>& floatProperties();
};
