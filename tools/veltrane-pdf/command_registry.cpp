#include "command_registry.h"

#include <algorithm>

namespace veltrane::tool {

namespace {

// Function-local so that registrars in other files may run in any order.
std::vector<TCommand>& Table() {
  static std::vector<TCommand> table;
  return table;
}

}  // namespace

void RegisterCommand(TCommand command) {
  auto& table = Table();
  for (char& c : command.name)
    if (c == '_') c = '-';  // set_info registers as set-info
  auto at = std::lower_bound(table.begin(), table.end(), command.name,
                             [](const TCommand& c, const std::string& name) { return c.name < name; });
  table.insert(at, std::move(command));
}

const std::vector<TCommand>& Commands() { return Table(); }

namespace {
bool compactOutput = false;  // one invocation of the tool, one setting
}  // namespace

bool CompactOutput() { return compactOutput; }
void SetCompactOutput(bool compact) { compactOutput = compact; }

}  // namespace veltrane::tool
