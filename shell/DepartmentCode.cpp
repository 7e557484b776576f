/*
 * Cuts the department from the left of a postal code: "69003" gives "69".
 */
#include "shell/DepartmentCode.h"

QString DepartmentCode::fromPostalCode(const QString& postalCode)
{
    if (postalCode.isEmpty())
        return Unknown;
    return postalCode.left(2);
}
