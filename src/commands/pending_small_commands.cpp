// Commands not built yet: the key beeps and nothing changes.
#include "commands/commands.h"
#include "editor/key_loop.h"

namespace velmo {

void help_command(Popup& p) { refuse_key(p); }
void time_command(Popup& p) { refuse_key(p); }
void total_time_command(Popup& p) { refuse_key(p); }
void sort_command(Popup& p) { refuse_key(p); }
void clear_command(Popup& p) { refuse_key(p); }
void sort_task_order(Popup&, int) {}

}  // namespace velmo
