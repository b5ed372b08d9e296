// On Windows a console edits its lines itself, with echo (io/platform.h):
// no console is one this editor serves, and every console is read as it
// comes.
#include "io/line_editor.h"

namespace io {

bool LineEditor::suitsTheConsole() { return false; }

LineEditor::LineEditor() : view_(false) {}

LineEditor::Typed LineEditor::nextLine(std::string_view /*prompt*/, std::string_view& /*line*/) {
  return Typed::kFailed;
}

}  // namespace io
