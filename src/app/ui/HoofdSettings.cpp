// Main window: settings file, recent list and interface translation.
#include "app/ui/Hoofd.h"

namespace kivora {

void TForm1::setupSettings() {}
std::string TForm1::Vertaal(const std::string& text) { return text; }
void TForm1::VertaalForm() {}
void TForm1::LoadSettings() {}
void TForm1::SaveSettings() {}
void TForm1::Recente_VoegToe(const std::string&) {}
void TForm1::Recente_MaakMenu() {}

} // namespace kivora
