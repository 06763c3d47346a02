// Main window: interpretation of the opened document.
#include "app/ui/Hoofd.h"

namespace kivora {

void TForm1::setupDocuments() {}
void TForm1::ToonUBLGegevens() {}

} // namespace kivora
