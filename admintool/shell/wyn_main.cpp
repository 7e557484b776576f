// WYN: the administration tool for InterBase and Firebird databases.
#include "admintool/shell/wyn_start.h"

int main(int argc, char** argv)
{
    return wyn::WynStart::run(argc, argv);
}
