/*
 * Asks the data module for a modal form and a list under unregistered class names and checks that
 * EClassNotFound leaves both calls.
 */
#include "core/framework/UClassNotFound.h"
#include "core/framework/UGlobalData.h"

#include <gtest/gtest.h>

// The data module hands window requests to the form factory unchanged.
TEST(GlobalDataForms, UnknownClassReachesTheCallerAsClassNotFound)
{
    TGlobalData data;
    // Caught by hand because the message is compared too, with the class name filled in.
    try {
        data.CreateModal(QStringLiteral("TFNoSuchForm"));
        FAIL() << "an unknown class must not open";
    } catch (const EClassNotFound& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Classe TFNoSuchForm non trouvée"));
    }
    EXPECT_THROW(data.CreateLstData(QStringLiteral("TFNoSuchList"), QStringLiteral("FNOSUCH"), QStringLiteral("X:Rien"),
                                    0, false, false, false),
                 EClassNotFound);
}
