// On Windows a console edits its lines itself, with echo (platform/platform.h):
// no console is one this editor serves, and every console is read as it
// comes.
#include "editor/line_editor.h"

namespace editor {

bool LineEditor::suitsTheConsole() { return false; }

LineEditor::LineEditor() : port_(nullptr), view_(false, false) {}

LineEditor::Typed LineEditor::nextLine(std::string_view /*prompt*/, std::string_view& /*line*/) {
  return Typed::kFailed;
}

}  // namespace editor
