#pragma once
// The JSON snapshot of the main window that `kivora --dump` prints, written as
// it is gathered: the tree, the text lines and the grids go straight to the
// stream, so no copy of the window's contents is built on the way.

#include <string_view>

namespace kivora {

class JsonStream;
class TForm1;
class ScriptedPrompts;

// Writes the snapshot as one object. Its members come sorted by name, the
// order QJsonObject kept when the dump was built from one, so the indented
// layout gives the same bytes as the dumps written before.
void writeWindowSnapshot(const TForm1& form, const ScriptedPrompts& prompts, JsonStream& out);

// Writes UTF-8 text as the window's controls show it: what QString::fromUtf8
// makes of it (a leading byte order mark dropped, invalid bytes as U+FFFD).
void writeShownText(JsonStream& out, std::string_view utf8);

} // namespace kivora
