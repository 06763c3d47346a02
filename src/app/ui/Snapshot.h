#pragma once
// The JSON snapshot of the main window that `kivora --dump` prints.

#include <QJsonObject>

namespace kivora {

class TForm1;
class ScriptedPrompts;

QJsonObject windowSnapshot(const TForm1& form, const ScriptedPrompts& prompts);

} // namespace kivora
