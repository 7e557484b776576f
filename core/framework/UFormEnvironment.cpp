/*
 * Holds the one TFormEnvironment, built on first use with both pointers null.
 */
#include "core/framework/UFormEnvironment.h"

TFormEnvironment& TFormEnvironment::current()
{
    static TFormEnvironment environment;
    return environment;
}
