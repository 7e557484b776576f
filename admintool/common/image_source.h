#pragma once
// The tool's image list as the windows below the shell reach it: the shell
// gives its list when it installs those windows; until then (and in tests
// that give none) every image is empty.

#include <QIcon>

#include <functional>

namespace wyn::ImageSource {

using Provider = std::function<QIcon(int index)>;

void setProvider(Provider provider);
QIcon icon(int index);

} // namespace wyn::ImageSource
