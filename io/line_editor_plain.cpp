// The build without libedit (Windows, or a system that lacks it): no
// console is one the editor can serve, so every console is read plainly, and
// a Windows console with its own line editing.
#include "io/line_editor.h"

namespace io {

bool LineEditor::suitsTheConsole() { return false; }

LineEditor::LineEditor() : editor_(nullptr), history_(nullptr) {}

LineEditor::~LineEditor() = default;

LineEditor::Typed LineEditor::nextLine(std::string_view /*prompt*/, std::string_view& /*line*/) {
  return Typed::kFailed;
}

}  // namespace io
