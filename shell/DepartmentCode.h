#pragma once
// The organisation's department code: the first two characters of its postal
// code, "00" when the postal code is empty (the user is then asked to fill it).

#include <QString>

class DepartmentCode {
public:
    static inline const QString Unknown = QStringLiteral("00");
    static inline const QString MissingPostalCodeMessage =
        QStringLiteral("Pour un fonctionnement optimal du logiciel, pensez à renseigner votre code postal\r\n"
                       "sur votre fiche entreprise (module administration)");

    static QString fromPostalCode(const QString& postalCode);
};
