// Printing not built yet: F8 beeps.
#include "commands/commands.h"
#include "editor/key_loop.h"

namespace velmo {

void print_command(Popup& p) { refuse_key(p); }

}  // namespace velmo
