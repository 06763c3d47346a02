// Main window: the update check.
#include "app/ui/Hoofd.h"

namespace kivora {

void TForm1::setupUpdates() {}

} // namespace kivora
