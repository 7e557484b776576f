/*
 * Hands out icons by index through one shared, replaceable provider function, giving a null icon
 * while none is installed.
 */
#include "admintool/common/image_source.h"

namespace wyn::ImageSource {

namespace {

Provider& provider()
{
    static Provider installed;
    return installed;
}

} // namespace

void setProvider(Provider given)
{
    provider() = std::move(given);
}

QIcon icon(int index)
{
    return provider() ? provider()(index) : QIcon();
}

} // namespace wyn::ImageSource
