// Main window: party edits, attachment block edits, expert mode and saving.
#include "app/ui/Hoofd.h"

namespace kivora {

void TForm1::setupEditing() {}

} // namespace kivora
