/*
 * Builds the application object before the main block, and returns its exit code.
 */
#include "core/shell/UMainBlock.h"
#include "core/shell/URuoApplication.h"

int main(int argc, char* argv[])
{
    TRuoApplication application(argc, argv);
    TMainBlock mainBlock;
    return mainBlock.run();
}
