#pragma once
// Hands the outside-data layer to the windows of this module that read an
// outside table (the intercommunalities' quick import): the data-source
// dialog, the source's tables and a table's rows. Installed once at start
// by the module's registration.

class OutsideDataAccess {
public:
    static void install();
};
